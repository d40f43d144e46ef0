# Vector loads and stores: whole aligned blocks (the low four address bits
# are ignored), single elements, and the lvsl/vperm idiom for an unaligned
# vector. Element loads define only the loaded element, so those cases
# splat it before checking.
    .machine ppc64
    .text

test_lvx_aligned:
    #_ MEMORY_IN 10001000 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF
    #_ REGISTER_IN r4 0x10001000
    lvx v1, 0, r4
    blr
    #_ REGISTER_OUT v1 [00112233, 44556677, 8899AABB, CCDDEEFF]

test_lvx_ignores_low_bits:
    #_ MEMORY_IN 10001010 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x17
    lvx v1, r4, r5              # 0x10001017 is rounded down to 0x10001010
    li r6, 0x1F
    lvxl v2, r4, r6
    blr
    #_ REGISTER_OUT v1 [01020304, 05060708, 090A0B0C, 0D0E0F10]
    #_ REGISTER_OUT v2 [01020304, 05060708, 090A0B0C, 0D0E0F10]

test_stvx:
    #_ REGISTER_IN v1 [DEADBEEF, 01234567, 89ABCDEF, CAFEF00D]
    #_ REGISTER_IN r4 0x10001020
    #_ REGISTER_IN r5 0x10001039
    stvx v1, 0, r4
    stvxl v1, 0, r5             # stored at 0x10001030
    blr
    #_ MEMORY_OUT 10001020 DE AD BE EF 01 23 45 67 89 AB CD EF CA FE F0 0D
    #_ MEMORY_OUT 10001030 DE AD BE EF 01 23 45 67 89 AB CD EF CA FE F0 0D

test_stvx_leaves_neighbours:
    #_ MEMORY_IN 1000103C 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55 55
    #_ REGISTER_IN v1 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_IN r4 0x10001040
    stvx v1, 0, r4
    blr
    #_ MEMORY_OUT 1000103C 55 55 55 55 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 55 55 55 55

test_vector_copy_loop:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x10001800
    li r6, 2
    mtctr r6
    li r7, 0
1:
    lvx v1, r4, r7
    stvx v1, r5, r7
    addi r7, r7, 16
    bdnz 1b
    blr
    #_ MEMORY_OUT 10001800 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F

test_stvebx:
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x10001045
    #_ REGISTER_IN r6 0x1000104F
    stvebx v1, 0, r5            # element 5 to 0x10001045
    stvebx v1, 0, r6            # element 15
    blr
    #_ MEMORY_OUT 10001044 00 05 00 00 00 00 00 00 00 00 00 0F

test_stvehx_stvewx:
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x53
    #_ REGISTER_IN r6 0x5A
    stvehx v1, r4, r5           # halfword 1 to 0x10001052
    stvewx v1, r4, r6           # word 2 to 0x10001058
    blr
    #_ MEMORY_OUT 10001050 00 00 02 03 00 00 00 00 08 09 0A 0B 00 00 00 00

test_lvebx:
    #_ MEMORY_IN 10001060 00 00 00 00 00 00 00 00 00 00 00 AB 00 00 00 00
    #_ REGISTER_IN r4 0x1000106B
    lvebx v1, 0, r4             # element 11
    vspltb v2, v1, 11
    blr
    #_ REGISTER_OUT v2 [ABABABAB, ABABABAB, ABABABAB, ABABABAB]

test_lvehx_lvewx:
    #_ MEMORY_IN 10001070 00 00 00 00 00 00 12 34 00 00 00 00 9A BC DE F0
    #_ REGISTER_IN r4 0x10001070
    #_ REGISTER_IN r5 7
    #_ REGISTER_IN r6 0xE
    lvehx v1, r4, r5            # 0x10001076: halfword 3
    vsplth v2, v1, 3
    lvewx v3, r4, r6            # 0x1000107C: word 3
    vspltw v4, v3, 3
    blr
    #_ REGISTER_OUT v2 [12341234, 12341234, 12341234, 12341234]
    #_ REGISTER_OUT v4 [9ABCDEF0, 9ABCDEF0, 9ABCDEF0, 9ABCDEF0]

test_unaligned_load_idiom:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN r4 0x10001005
    li r5, 15
    lvx v1, 0, r4               # the block holding the first byte
    lvx v2, r4, r5              # the block holding the last byte
    lvsl v3, 0, r4
    vperm v4, v1, v2, v3
    blr
    #_ REGISTER_OUT v4 [05060708, 090A0B0C, 0D0E0F10, 11121314]

test_unaligned_store_idiom:
    #_ MEMORY_IN 10001100 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x1000110C
    # Store v1 at 0x1000110C: rotate it right by 12 bytes and merge it
    # under a mask into the two blocks it touches.
    li r5, 16
    lvx v2, 0, r4
    lvx v3, r4, r5
    lvsr v4, 0, r4              # rotate control
    vperm v5, v1, v1, v4        # v1 rotated right by 12 bytes
    vspltisb v6, -1
    vspltisb v7, 0
    vperm v8, v7, v6, v4        # mask: 1s where v1's bytes go in the first block
    vsel v9, v2, v5, v8
    vsel v10, v5, v3, v8
    stvx v9, 0, r4
    stvx v10, r4, r5
    blr
    #_ MEMORY_OUT 10001100 AA AA AA AA AA AA AA AA AA AA AA AA 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F AA AA AA AA
