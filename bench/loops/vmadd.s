# Vector multiply-add: lvx, vmaddfp over 1024 vectors, 100001 passes
# (compiled from vmadd.c). The arrays lie in the data area.
    .machine ppc64
    .text
    .include "vmadd_image.inc"

test_vmadd:
    #_ REGISTER_IN r3 0x10001000
    #_ REGISTER_IN r4 0x10005000
    #_ REGISTER_IN r5 0x10009000
    #_ REGISTER_IN r6 1024
    #_ REGISTER_IN r7 100001
    stwu r1, -16(r1)
    mflr r0
    stw r0, 8(r1)
    bl vmadd_run
    lwz r0, 8(r1)
    addi r1, r1, 16
    mtlr r0
    blr
    #_ REGISTER_OUT f1 704.0
