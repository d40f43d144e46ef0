# Results that depend on the whole 64-bit register in 64-bit mode: the
# carry out of bit 0, CR0 from the doubleword result, the doubleword
# product of mullw, the high word that rlwinm fills from the rotated word
# when its mask wraps, and CA of srad for a count of 64 or more.
    .machine ppc64
    .text

test_addc_carry_is_64_bit:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 1
    li r7, 0
    addc r3, r4, r5             # no carry out of the doubleword
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0x0000000100000000
    #_ REGISTER_OUT r7 0

test_addic_carry_is_64_bit:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    li r7, 0
    addic r3, r4, -1            # carries out of the doubleword, not the word
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFEFFFFFFFF
    #_ REGISTER_OUT r7 1

test_subfc_borrow_is_64_bit:
    #_ REGISTER_IN r4 0x0000000100000000
    #_ REGISTER_IN r5 0x0000000000000001
    li r7, 0
    subfc r3, r4, r5            # 1 - 2^32 borrows
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF00000001
    #_ REGISTER_OUT r7 0

test_record_uses_doubleword:
    #_ REGISTER_IN r4 0x7FFFFFFF
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r8 0xFFFFFFFF00000000
    add. r3, r4, r5             # 0x80000000 is positive as a doubleword
    mfcr r6
    and. r9, r8, r8             # low word zero, doubleword negative
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ REGISTER_OUT r6 0x40000000
    #_ REGISTER_OUT r7 0x80000000

test_mullw_full_product:
    #_ REGISTER_IN r4 0x10000
    #_ REGISTER_IN r5 0x10000
    #_ REGISTER_IN r6 -0x10000
    mullw r3, r4, r5
    mullw r7, r4, r6
    blr
    #_ REGISTER_OUT r3 0x0000000100000000
    #_ REGISTER_OUT r7 0xFFFFFFFF00000000

test_rlwinm_wrapping_mask_high_word:
    #_ REGISTER_IN r4 0x12345678
    rlwinm r3, r4, 0, 28, 3     # the mask covers the whole high word
    blr
    #_ REGISTER_OUT r3 0x1234567810000008

test_srad_64_of_most_negative:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 64
    li r7, 0
    srad r3, r4, r5             # the 1 bit is shifted out: CA = 1
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 1
