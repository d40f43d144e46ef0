# Results of a 64-bit processor in 32-bit mode, derived by hand from the
# architecture: CA from the carry out of the low word, CR0 from the low word
# of a result, and the branch on CTR from its low word, while the registers
# keep all 64 bits. The oracle runs in 64-bit mode, so its check skips this
# suite; int_mode64 holds the 64-bit-mode answers of the same inputs.
    .machine ppc64
    .text

test_addc_carry_from_word:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 1
    li r7, 0
    addc r3, r4, r5             # the word carries; the high word is not its sign
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0x0000000100000000
    #_ REGISTER_OUT r7 1

test_addic_carry_from_word:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    li r7, 0
    addic r3, r4, -1            # low word 0 + 0xFFFFFFFF: no carry out of it
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFEFFFFFFFF
    #_ REGISTER_OUT r7 0

test_subfc_borrow_from_word:
    #_ REGISTER_IN r4 0x0000000100000000
    #_ REGISTER_IN r5 0x0000000000000001
    li r7, 0
    subfc r3, r4, r5            # low words 1 - 0: no borrow
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF00000001
    #_ REGISTER_OUT r7 1

test_record_uses_word:
    #_ REGISTER_IN r4 0x7FFFFFFF
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r8 0xFFFFFFFF00000000
    add. r3, r4, r5             # 0x80000000 is negative as a word
    mfcr r6
    and. r9, r8, r8             # low word zero
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ REGISTER_OUT r6 0x80000000
    #_ REGISTER_OUT r7 0x20000000

test_andis_record_word:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    andis. r3, r4, 0x8000       # not sign-extended, but the word is negative
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ REGISTER_OUT r6 0x80000000

test_bdnz_high_ctr_bits:
    #_ REGISTER_IN r4 0x0000000100000001
    mtctr r4
    li r3, 0
1:
    addi r3, r3, 1
    bdnz 1b                     # CTR 0x100000000: its low word is 0
    mfctr r5
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r5 0x0000000100000000

test_update_forms_write_32_bit_address:
    #_ REGISTER_IN r4 0xFFFFFFFF10001000
    #_ REGISTER_IN r5 0x0000000100001000
    #_ REGISTER_IN r6 0x10000010
    #_ MEMORY_IN 10001004 12 34 56 78
    lwzu r3, 4(r4)              # EA 0x10001004: rA gets it without the high word
    stwu r3, 4(r4)
    lwzux r7, r5, r6            # 0x100001000 + 0x10000010: EA 0x10001010
    stdu r3, 8(r4)              # EA 0x10001010
    blr
    #_ REGISTER_OUT r3 0x12345678
    #_ REGISTER_OUT r4 0x0000000010001010
    #_ REGISTER_OUT r5 0x0000000010001010
    #_ REGISTER_OUT r7 0
    #_ MEMORY_OUT 10001008 12 34 56 78 00 00 00 00 00 00 00 00 12 34 56 78

test_addresses_ignore_high_register_bits:
    #_ REGISTER_IN r4 0xFFFFFFFF10001000
    #_ REGISTER_IN r5 0x0000000800000020
    #_ REGISTER_IN r6 0x0102030405060708
    #_ MEMORY_IN 10001020 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
    #_ MEMORY_IN 10001040 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF
    #_ MEMORY_IN 10001050 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF
    lwz r3, 0x20(r4)
    ldx r7, r4, r5
    lvx v1, r4, r5
    addi r8, r5, 0x20
    dcbz r4, r8                 # the 32-byte block at 0x10001040
    addi r8, r5, 0x30
    stvx v1, r4, r8             # 0x10001050
    stw r6, 0x60(r4)
    blr
    #_ REGISTER_OUT r3 0x01020304
    #_ REGISTER_OUT r7 0x0102030405060708
    #_ REGISTER_OUT v1 [01020304, 05060708, 090A0B0C, 0D0E0F10]
    #_ MEMORY_OUT 10001040 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
    #_ MEMORY_OUT 10001050 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10
    #_ MEMORY_OUT 10001060 05 06 07 08
