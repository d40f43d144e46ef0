# A guest recursion with no end: every guest call is a host call, so the
# host stack runs out long before the guest's, and the case fails naming
# that; the next case runs on a stack as deep as ever.
    .machine ppc64
    .text

test_recursion_with_no_end:
1:  bl 1b
    blr

test_calls_after_a_recursion_with_no_end:
    #_ REGISTER_IN r4 3
    mflr r5
    bl 2f
    mtlr r5
    addi r3, r3, 1
    blr
2:  mflr r0
    stwu r1, -16(r1)
    addi r3, r4, 1
    addi r1, r1, 16
    mtlr r0
    blr
    #_ REGISTER_OUT r3 5

test_recursion_with_frames_and_no_end:
3:  mflr r0
    stwu r1, -16(r1)
    stw r0, 20(r1)
    bl 3b
    blr

test_runs_after_a_recursion_with_frames:
    li r3, 1
    blr
    #_ REGISTER_OUT r3 1
