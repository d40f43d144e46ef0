# Integer add and subtract, with and without carry.
# Carry cases use sign-extended 32-bit inputs, where the carry out of the
# low word and out of the whole register agree.
    .machine ppc64
    .text

test_add_simple:
    #_ REGISTER_IN r4 2
    #_ REGISTER_IN r5 3
    add r3, r4, r5
    blr
    #_ REGISTER_OUT r3 5

test_add_wraps_64:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 2
    add r3, r4, r5
    blr
    #_ REGISTER_OUT r3 1

test_add_keeps_high_word:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 1
    add r3, r4, r5
    blr
    #_ REGISTER_OUT r3 0x0000000100000000

test_add_most_negative:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 0x8000000000000000
    add r3, r4, r5
    blr
    #_ REGISTER_OUT r3 0

test_add_same_register:
    #_ REGISTER_IN r4 0x1234
    add r4, r4, r4
    blr
    #_ REGISTER_OUT r4 0x2468

test_add_record_negative:
    #_ REGISTER_IN r4 -5
    #_ REGISTER_IN r5 2
    add. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFD
    #_ REGISTER_OUT r6 0x80000000

test_add_record_zero:
    #_ REGISTER_IN r4 -7
    #_ REGISTER_IN r5 7
    add. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000

test_add_record_positive:
    #_ REGISTER_IN r4 100
    #_ REGISTER_IN r5 23
    add. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 123
    #_ REGISTER_OUT r6 0x40000000

test_addi_forms:
    #_ REGISTER_IN r0 0x5555
    #_ REGISTER_IN r4 0x1000
    addi r3, r4, -1
    addi r5, 0, -32768          # RA=0 reads as the value 0
    li r6, 32767
    addi r7, r4, 0x7FFF
    blr
    #_ REGISTER_OUT r3 0xFFF
    #_ REGISTER_OUT r5 0xFFFFFFFFFFFF8000
    #_ REGISTER_OUT r6 0x7FFF
    #_ REGISTER_OUT r7 0x8FFF

test_addis_forms:
    #_ REGISTER_IN r0 0x5555
    #_ REGISTER_IN r4 0x1234
    addis r3, r4, 1
    addis r5, 0, 0x8000         # sign-extended shifted immediate
    lis r6, 0x7FFF
    addis r7, r4, -1
    blr
    #_ REGISTER_OUT r3 0x11234
    #_ REGISTER_OUT r5 0xFFFFFFFF80000000
    #_ REGISTER_OUT r6 0x7FFF0000
    #_ REGISTER_OUT r7 0xFFFFFFFFFFFF1234

test_li_lis_ori_constant:
    lis r3, 0x1234
    ori r3, r3, 0x5678
    lis r4, 0xDEAD
    ori r4, r4, 0xBEEF
    blr
    #_ REGISTER_OUT r3 0x12345678
    #_ REGISTER_OUT r4 0xFFFFFFFFDEADBEEF

test_addc_no_carry:
    #_ REGISTER_IN r4 0x7FFFFFFF
    #_ REGISTER_IN r5 1
    li r7, 0
    addc r3, r4, r5
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ REGISTER_OUT r7 0

test_addc_carry:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 1
    li r7, 0
    addc r3, r4, r5
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 1

test_addc_two_negatives:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    #_ REGISTER_IN r5 0xFFFFFFFF80000000
    li r7, 0
    addc r3, r4, r5
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF00000000
    #_ REGISTER_OUT r7 1

test_addc_record:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 -1
    addc. r3, r4, r5
    mfcr r6
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 -2
    #_ REGISTER_OUT r6 0x80000000
    #_ REGISTER_OUT r7 1

test_adde_carry_in:
    #_ REGISTER_IN r4 10
    #_ REGISTER_IN r5 20
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # sets CA
    adde r3, r4, r5             # 10 + 20 + 1, no carry out
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 31
    #_ REGISTER_OUT r7 0

test_adde_carry_through:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 0
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # CA = 1
    adde r3, r4, r5             # -1 + 0 + 1 = 0 with carry out
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 1

test_adde_128_bit_sum:
    # Two-register sum (5:-1) + (7:1): the low halves carry into the high.
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 5
    #_ REGISTER_IN r7 7
    addc r3, r4, r5
    adde r8, r6, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r8 13

test_addic_and_record:
    #_ REGISTER_IN r4 -3
    addic r3, r4, 3
    li r7, 0
    addze r7, r7
    addic. r5, r4, 1
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r5 -2
    #_ REGISTER_OUT r6 0x80000000

test_addic_negative_immediate:
    #_ REGISTER_IN r4 5
    addic r3, r4, -1            # 5 + 0xFF..FF carries
    li r7, 0
    addze r7, r7
    addic r8, r4, -6            # 5 - 6 does not
    li r9, 0
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 4
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 -1
    #_ REGISTER_OUT r9 0

test_addme:
    #_ REGISTER_IN r4 0
    #_ REGISTER_IN r5 1
    addme r3, r4                # CA = 0: 0 - 1, no carry
    li r7, 0
    addze r7, r7
    addme r6, r5                # 1 + -1 + 0 carries
    li r8, 0
    addze r8, r8
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r6 0
    #_ REGISTER_OUT r8 1

test_addze_chain:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # CA = 1
    addze r3, r4                # -1 + 1 = 0, carries again
    addze r5, r4                # -1 + 1 again
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r5 0
    #_ REGISTER_OUT r7 1

test_subf:
    #_ REGISTER_IN r4 10
    #_ REGISTER_IN r5 3
    subf r3, r4, r5             # r5 - r4
    sub r6, r4, r5              # r4 - r5
    blr
    #_ REGISTER_OUT r3 -7
    #_ REGISTER_OUT r6 7

test_subf_record:
    #_ REGISTER_IN r4 9
    #_ REGISTER_IN r5 9
    subf. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000

test_subfc_equal_sets_carry:
    #_ REGISTER_IN r4 0x1234
    li r7, 0
    subfc r3, r4, r4
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 1

test_subfc_borrow:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 3
    li r7, 0
    subfc r3, r4, r5            # 3 - 5 borrows: CA = 0
    addze r7, r7
    li r9, 0
    subfc r8, r5, r4            # 5 - 3: CA = 1
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 -2
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r8 2
    #_ REGISTER_OUT r9 1

test_subfc_from_zero:
    #_ REGISTER_IN r5 0xFFFFFFFF80000000
    li r4, 0
    li r7, 0
    subfc r3, r4, r5            # rA = 0 always carries
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF80000000
    #_ REGISTER_OUT r7 1

test_subfe:
    #_ REGISTER_IN r4 3
    #_ REGISTER_IN r5 10
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # CA = 1: plain subtraction
    subfe r3, r4, r5            # 10 - 3
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 7
    #_ REGISTER_OUT r7 1

test_subfe_borrow_in:
    #_ REGISTER_IN r4 3
    #_ REGISTER_IN r5 10
    subfe r3, r4, r5            # CA = 0: 10 - 3 - 1
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 6
    #_ REGISTER_OUT r7 1

test_subfic:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 -1
    subfic r3, r4, 12           # 12 - 5
    li r7, 0
    addze r7, r7
    subfic r6, r4, 0            # 0 - 5 borrows
    li r8, 0
    addze r8, r8
    subfic r9, r5, -1           # -1 - -1 = 0, CA = 1
    li r10, 0
    addze r10, r10
    blr
    #_ REGISTER_OUT r3 7
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r6 -5
    #_ REGISTER_OUT r8 0
    #_ REGISTER_OUT r9 0
    #_ REGISTER_OUT r10 1

test_subfme_subfze:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 0
    subfme r3, r4               # ~5 + -1 + CA(0) = -7, carries: CA = 1
    subfze r6, r5               # ~0 + CA(1) = 0
    blr
    #_ REGISTER_OUT r3 -7
    #_ REGISTER_OUT r6 0

test_neg:
    #_ REGISTER_IN r4 1
    #_ REGISTER_IN r5 0x8000000000000000
    #_ REGISTER_IN r6 0
    neg r3, r4
    neg r7, r5                  # most negative stays
    neg r8, r6
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 0x8000000000000000
    #_ REGISTER_OUT r8 0

test_neg_record:
    #_ REGISTER_IN r4 -20
    neg. r3, r4
    mfcr r5
    blr
    #_ REGISTER_OUT r3 20
    #_ REGISTER_OUT r5 0x40000000
