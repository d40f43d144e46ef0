# Table CRC-32 of 16 KiB, 2000 passes (compiled from crc32.c).
# The buffer and the table lie in the data area.
    .machine ppc64
    .text
    .include "crc32_image.inc"

test_crc32:
    #_ REGISTER_IN r3 0x10001000
    #_ REGISTER_IN r4 0x10005000
    #_ REGISTER_IN r5 16384
    #_ REGISTER_IN r6 2000
    stwu r1, -16(r1)
    mflr r0
    stw r0, 8(r1)
    bl crc32_run
    lwz r0, 8(r1)
    addi r1, r1, 16
    mtlr r0
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF21EE772D
