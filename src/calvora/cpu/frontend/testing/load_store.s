# Integer loads and stores: every size, the displacement, indexed, update
# and update-indexed forms, sign extension and the byte-reversed forms.
# Data lives at 0x10001000; stack stores stay below r1.
    .machine power7             # ldbrx/stdbrx; everything else is plain ppc64
    .text

test_lbz_lhz_lwz_ld:
    #_ MEMORY_IN 10001000 81 82 83 84 85 86 87 88
    #_ REGISTER_IN r4 0x10001000
    lbz r3, 0(r4)
    lhz r5, 0(r4)
    lwz r6, 0(r4)
    ld r7, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x81
    #_ REGISTER_OUT r5 0x8182
    #_ REGISTER_OUT r6 0x81828384
    #_ REGISTER_OUT r7 0x8182838485868788

test_load_displacements:
    #_ MEMORY_IN 10001010 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
    #_ REGISTER_IN r4 0x10001018
    lbz r3, -8(r4)
    lhz r5, -6(r4)
    lwz r6, 4(r4)
    ld r7, -8(r4)
    lbz r8, 7(r4)
    blr
    #_ REGISTER_OUT r3 0x01
    #_ REGISTER_OUT r5 0x0304
    #_ REGISTER_OUT r6 0x0D0E0F10
    #_ REGISTER_OUT r7 0x0102030405060708
    #_ REGISTER_OUT r8 0x10

test_unaligned_loads:
    #_ MEMORY_IN 10001020 00 11 22 33 44 55 66 77 88 99
    #_ REGISTER_IN r4 0x10001020
    li r7, 1
    lhz r3, 1(r4)
    lwz r5, 3(r4)
    ldx r6, r4, r7              # DS-form offsets must be multiples of 4
    blr
    #_ REGISTER_OUT r3 0x1122
    #_ REGISTER_OUT r5 0x33445566
    #_ REGISTER_OUT r6 0x1122334455667788

test_lha_lwa_sign_extend:
    #_ MEMORY_IN 10001000 80 01 7F FF FF FF FF FE 7F FF FF FF
    #_ REGISTER_IN r4 0x10001000
    lha r3, 0(r4)
    lha r5, 2(r4)
    lwa r6, 4(r4)
    lwa r7, 8(r4)
    lwz r8, 4(r4)               # the same word, zero-extended
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFF8001
    #_ REGISTER_OUT r5 0x7FFF
    #_ REGISTER_OUT r6 -2
    #_ REGISTER_OUT r7 0x7FFFFFFF
    #_ REGISTER_OUT r8 0xFFFFFFFE

test_indexed_loads:
    #_ MEMORY_IN 10001100 DE AD BE EF CA FE BA BE
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x100
    lbzx r3, r4, r5
    lhzx r6, r4, r5
    lwzx r7, r4, r5
    ldx r8, r4, r5
    lhax r9, r4, r5
    lwax r10, r4, r5
    blr
    #_ REGISTER_OUT r3 0xDE
    #_ REGISTER_OUT r6 0xDEAD
    #_ REGISTER_OUT r7 0xDEADBEEF
    #_ REGISTER_OUT r8 0xDEADBEEFCAFEBABE
    #_ REGISTER_OUT r9 0xFFFFFFFFFFFFDEAD
    #_ REGISTER_OUT r10 0xFFFFFFFFDEADBEEF

test_indexed_ra_zero:
    #_ MEMORY_IN 10001040 12 34 56 78
    #_ REGISTER_IN r0 0x5000
    #_ REGISTER_IN r5 0x10001040
    lwzx r3, 0, r5              # RA=0: the address is rB alone, not r0 + rB
    lbzx r4, 0, r5
    blr
    #_ REGISTER_OUT r3 0x12345678
    #_ REGISTER_OUT r4 0x12

test_update_loads:
    #_ MEMORY_IN 10001000 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00
    #_ REGISTER_IN r4 0x10000FFF
    lbzu r3, 1(r4)              # r4 = 0x10001000
    lhzu r5, 2(r4)              # r4 = 0x10001002
    lwzu r6, 2(r4)              # r4 = 0x10001004
    ldu r7, 4(r4)               # r4 = 0x10001008
    blr
    #_ REGISTER_OUT r3 0x11
    #_ REGISTER_OUT r5 0x3344
    #_ REGISTER_OUT r6 0x55667788
    #_ REGISTER_OUT r7 0x99AABBCCDDEEFF00
    #_ REGISTER_OUT r4 0x10001008

test_lhau:
    #_ MEMORY_IN 10001010 FF 80
    #_ REGISTER_IN r4 0x10001000
    lhau r3, 0x10(r4)
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFF80
    #_ REGISTER_OUT r4 0x10001010

test_update_indexed_loads:
    #_ MEMORY_IN 10001000 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 F1 F2 F3 F4
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 4
    lbzux r3, r4, r5            # 0x10001004
    lhzux r6, r4, r5            # 0x10001008
    lwzux r7, r4, r5            # 0x1000100C
    lhaux r8, r4, r5            # 0x10001010
    blr
    #_ REGISTER_OUT r3 0x05
    #_ REGISTER_OUT r6 0x090A
    #_ REGISTER_OUT r7 0x0D0E0F10
    #_ REGISTER_OUT r8 0xFFFFFFFFFFFFF1F2
    #_ REGISTER_OUT r4 0x10001010

test_ldux_lwaux:
    #_ MEMORY_IN 10001008 80 00 00 00 00 00 00 01 80 00 00 00
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 8
    ldux r3, r4, r5             # 0x10001008
    lwaux r6, r4, r5            # 0x10001010
    blr
    #_ REGISTER_OUT r3 0x8000000000000001
    #_ REGISTER_OUT r6 0xFFFFFFFF80000000
    #_ REGISTER_OUT r4 0x10001010

test_stores_big_endian:
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x0102030405060708
    stb r5, 0(r4)
    sth r5, 2(r4)
    stw r5, 4(r4)
    std r5, 8(r4)
    blr
    #_ MEMORY_OUT 10001000 08 00 07 08 05 06 07 08 01 02 03 04 05 06 07 08

test_store_displacements:
    #_ REGISTER_IN r4 0x10001020
    #_ REGISTER_IN r5 0xAABBCCDD
    stw r5, -4(r4)
    sth r5, 6(r4)
    stb r5, 1(r4)
    blr
    #_ MEMORY_OUT 1000101C AA BB CC DD 00 DD 00 00 00 00 CC DD

test_store_partial_overwrite:
    #_ MEMORY_IN 10001000 11 11 11 11 11 11 11 11
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x99
    stb r5, 3(r4)
    sth r5, 6(r4)
    blr
    #_ MEMORY_OUT 10001000 11 11 11 99 11 11 00 99

test_indexed_stores:
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x40
    #_ REGISTER_IN r6 0x1122334455667788
    stbx r6, r4, r5
    addi r5, r5, 2
    sthx r6, r4, r5
    addi r5, r5, 2
    stwx r6, r4, r5
    addi r5, r5, 4
    stdx r6, r4, r5
    blr
    #_ MEMORY_OUT 10001040 88 00 77 88 55 66 77 88 11 22 33 44 55 66 77 88

test_update_stores:
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0xCAFEF00D12345678
    stbu r5, 1(r4)              # 0x10001001
    sthu r5, 1(r4)              # 0x10001002
    stwu r5, 2(r4)              # 0x10001004
    stdu r5, 4(r4)              # 0x10001008
    blr
    #_ MEMORY_OUT 10001000 00 78 56 78 12 34 56 78 CA FE F0 0D 12 34 56 78
    #_ REGISTER_OUT r4 0x10001008

test_update_indexed_stores:
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 8
    #_ REGISTER_IN r6 0x0123456789ABCDEF
    stbux r6, r4, r5            # 0x10001008
    sthux r6, r4, r5            # 0x10001010
    stwux r6, r4, r5            # 0x10001018
    stdux r6, r4, r5            # 0x10001020
    blr
    #_ MEMORY_OUT 10001008 EF 00 00 00 00 00 00 00 CD EF 00 00 00 00 00 00 89 AB CD EF 00 00 00 00 01 23 45 67 89 AB CD EF
    #_ REGISTER_OUT r4 0x10001020

test_byte_reversed_loads:
    #_ MEMORY_IN 10001000 11 22 33 44 55 66 77 88
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0
    lhbrx r3, r4, r5
    lwbrx r6, r4, r5
    ldbrx r7, r4, r5
    lhz r8, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x2211
    #_ REGISTER_OUT r6 0x44332211
    #_ REGISTER_OUT r7 0x8877665544332211
    #_ REGISTER_OUT r8 0x1122

test_byte_reversed_load_no_sign:
    #_ MEMORY_IN 10001000 00 80 00 00 00 80
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 2
    lhbrx r3, 0, r4             # 0x8000 is zero-extended
    lwbrx r6, r4, r5            # 0x80000000 too
    blr
    #_ REGISTER_OUT r3 0x8000
    #_ REGISTER_OUT r6 0x80000000

test_byte_reversed_stores:
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x1122334455667788
    #_ REGISTER_IN r6 2
    #_ REGISTER_IN r7 6
    #_ REGISTER_IN r8 10
    sthbrx r5, 0, r4
    stwbrx r5, r4, r6
    stdbrx r5, r4, r8
    blr
    #_ MEMORY_OUT 10001000 88 77 88 77 66 55 00 00 00 00 88 77 66 55 44 33 22 11

test_update_ra_equals_rd:
    #_ MEMORY_IN 10001010 AB CD EF 01
    #_ REGISTER_IN r4 0x10001000
    lwzu r5, 0x10(r4)
    mr r3, r4
    blr
    #_ REGISTER_OUT r5 0xABCDEF01
    #_ REGISTER_OUT r3 0x10001010

test_stack_round_trip:
    #_ REGISTER_IN r5 0xFEDCBA9876543210
    std r5, -16(r1)
    lwz r3, -16(r1)             # high word first in memory
    lwz r6, -12(r1)
    lbz r7, -9(r1)
    lha r8, -16(r1)
    blr
    #_ REGISTER_OUT r3 0xFEDCBA98
    #_ REGISTER_OUT r6 0x76543210
    #_ REGISTER_OUT r7 0x10
    #_ REGISTER_OUT r8 0xFFFFFFFFFFFFFEDC
    #_ MEMORY_OUT 7FFFFFF0 FE DC BA 98 76 54 32 10

test_stwu_stack_frame:
    #_ REGISTER_IN r5 0x13579BDF
    stwu r5, -32(r1)            # writes at the new r1
    lwz r3, 0(r1)
    addi r1, r1, 32
    blr
    #_ REGISTER_OUT r3 0x13579BDF
    #_ REGISTER_OUT r1 0x80000000
    #_ MEMORY_OUT 7FFFFFE0 13 57 9B DF

test_copy_loop:
    #_ MEMORY_IN 10001000 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
    #_ REGISTER_IN r4 0x10000FFC
    #_ REGISTER_IN r5 0x10000FFC
    li r6, 4
    mtctr r6
    addi r5, r5, 0x100          # destination 0x100 bytes further on
1:
    lwzu r7, 4(r4)
    stwu r7, 4(r5)
    bdnz 1b
    blr
    #_ MEMORY_OUT 10001100 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10

test_dcbz_clears_block:
    #_ MEMORY_IN 10001080 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF
    #_ REGISTER_IN r4 0x10001080
    #_ REGISTER_IN r5 0x14
    dcbz r4, r5                 # zeroes at least the aligned 32 bytes
    blr
    #_ MEMORY_OUT 10001080 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00

test_cache_and_sync_have_no_effect:
    #_ MEMORY_IN 10001000 55 66 77 88
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0
    dcbt r4, r5
    dcbtst r4, r5
    dcbst r4, r5
    dcbf r4, r5
    sync
    eieio
    icbi r4, r5
    isync
    lwz r3, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x55667788
    #_ MEMORY_OUT 10001000 55 66 77 88
