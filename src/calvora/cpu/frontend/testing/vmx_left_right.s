# The left/right vector loads and stores (lvlx, lvrx, stvlx, stvrx and
# their l forms): each touches only the aligned 16-byte block that holds
# EA, and a left and a right access together move one unaligned vector.
# QEMU lacks them, so the answers here are worked out by hand:
#   lvlx:  bytes EA..end of EA's block, then zeros
#   lvrx:  zeros, then bytes start of EA's block..EA-1 (all zeros if aligned)
#   stvlx: the first 16-(EA&15) bytes of vS to EA..end of the block
#   stvrx: the last EA&15 bytes of vS to the start of the block..EA-1
    .text

# The assembler accepts these mnemonics only for one processor family, so
# each is emitted here as its X-form word: primary opcode 31, the extended
# opcode in bits 1-10. Operands are plain numbers (vS/vD, rA or 0, rB).
    .macro _vlr_x xo, vd, ra, rb
    .long (31 << 26) | ((\vd) << 21) | ((\ra) << 16) | ((\rb) << 11) | ((\xo) << 1)
    .endm
    .macro lvlx vd, ra, rb
    _vlr_x 519, \vd, \ra, \rb
    .endm
    .macro lvrx vd, ra, rb
    _vlr_x 551, \vd, \ra, \rb
    .endm
    .macro stvlx vd, ra, rb
    _vlr_x 647, \vd, \ra, \rb
    .endm
    .macro stvrx vd, ra, rb
    _vlr_x 679, \vd, \ra, \rb
    .endm
    .macro lvlxl vd, ra, rb
    _vlr_x 775, \vd, \ra, \rb
    .endm
    .macro lvrxl vd, ra, rb
    _vlr_x 807, \vd, \ra, \rb
    .endm
    .macro stvlxl vd, ra, rb
    _vlr_x 903, \vd, \ra, \rb
    .endm
    .macro stvrxl vd, ra, rb
    _vlr_x 935, \vd, \ra, \rb
    .endm

test_lvlx:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 5
    lvlx 1, 4, 5
    blr
    #_ REGISTER_OUT v1 [05060708, 090A0B0C, 0D0E0F00, 00000000]

test_lvlx_aligned:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
    #_ REGISTER_IN r4 0x10001000
    lvlx 1, 0, 4
    blr
    #_ REGISTER_OUT v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]

test_lvlx_last_byte:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
    #_ REGISTER_IN r4 0x1000100F
    lvlx 1, 0, 4
    blr
    #_ REGISTER_OUT v1 [0F000000, 00000000, 00000000, 00000000]

test_lvrx:
    #_ MEMORY_IN 10001010 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN r4 0x10001015
    lvrx 1, 0, 4
    blr
    #_ REGISTER_OUT v1 [00000000, 00000000, 00000010, 11121314]

test_lvrx_aligned_gives_zero:
    #_ MEMORY_IN 10001010 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN v1 [FFFFFFFF, FFFFFFFF, FFFFFFFF, FFFFFFFF]
    #_ REGISTER_IN r4 0x10001010
    lvrx 1, 0, 4
    blr
    #_ REGISTER_OUT v1 [00000000, 00000000, 00000000, 00000000]

test_unaligned_load_pair:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN r4 0x10001005
    li r5, 16
    lvlx 1, 0, 4
    lvrx 2, 4, 5
    vor v3, v1, v2
    blr
    #_ REGISTER_OUT v3 [05060708, 090A0B0C, 0D0E0F10, 11121314]

test_lvlxl_lvrxl:
    #_ MEMORY_IN 10001000 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F
    #_ REGISTER_IN r4 0x1000100C
    li r5, 16
    lvlxl 1, 0, 4
    lvrxl 2, 4, 5
    blr
    #_ REGISTER_OUT v1 [0C0D0E0F, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT v2 [00000000, 10111213, 14151617, 18191A1B]

test_stvlx:
    #_ MEMORY_IN 10001100 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x1000110C
    stvlx 1, 0, 4
    blr
    #_ MEMORY_OUT 10001100 AA AA AA AA AA AA AA AA AA AA AA AA 00 01 02 03

test_stvlx_aligned:
    #_ MEMORY_IN 10001100 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x10001100
    stvlx 1, 0, 4
    blr
    #_ MEMORY_OUT 10001100 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F

test_stvrx:
    #_ MEMORY_IN 10001110 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x1000111C
    stvrx 1, 0, 4
    blr
    #_ MEMORY_OUT 10001110 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F AA AA AA AA

test_stvrx_aligned_stores_nothing:
    #_ MEMORY_IN 10001110 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x10001110
    stvrx 1, 0, 4
    blr
    #_ MEMORY_OUT 10001110 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA

test_unaligned_store_pair:
    #_ MEMORY_IN 10001100 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA
    #_ REGISTER_IN v1 [00010203, 04050607, 08090A0B, 0C0D0E0F]
    #_ REGISTER_IN r4 0x10001103
    li r5, 16
    stvlxl 1, 0, 4
    stvrxl 1, 4, 5
    blr
    #_ MEMORY_OUT 10001100 AA AA AA 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F AA AA AA AA AA AA AA AA AA AA AA AA AA
