# Insertion sort of 2000 integers, 160 passes (compiled from sort.c).
# The array lies in the data area.
    .machine ppc64
    .text
    .include "sort_image.inc"

test_sort:
    #_ REGISTER_IN r3 0x10001000
    #_ REGISTER_IN r4 2000
    #_ REGISTER_IN r5 160
    stwu r1, -16(r1)
    mflr r0
    stw r0, 8(r1)
    bl sort_run
    lwz r0, 8(r1)
    addi r1, r1, 16
    mtlr r0
    blr
    #_ REGISTER_OUT r3 0x0000002A2730845F
