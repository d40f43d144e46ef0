# Float dot product: lfsu, fmuls, fadds over 4096 elements, 25001 passes
# (compiled from dot.c). The arrays lie in the data area.
    .machine ppc64
    .text
    .include "dot_image.inc"

test_dot:
    #_ REGISTER_IN r3 0x10001000
    #_ REGISTER_IN r4 0x10005000
    #_ REGISTER_IN r5 0x10009000
    #_ REGISTER_IN r6 4096
    #_ REGISTER_IN r7 25001
    #_ REGISTER_IN f1 0.0
    stwu r1, -16(r1)
    mflr r0
    stw r0, 8(r1)
    bl dot_run
    lwz r0, 8(r1)
    addi r1, r1, 16
    mtlr r0
    blr
    #_ REGISTER_OUT f1 1872.0
