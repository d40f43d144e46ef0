# Condition-register logic and moves between the CR and GPRs.
# CR bit b is bit 31-b of the mfcr word.
    .machine ppc64
    .text

test_mtcrf_mfcr_round_trip:
    #_ REGISTER_IN r4 0x12345678
    mtcrf 0xFF, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x12345678

test_mtcrf_field_mask:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN r5 0x00000000
    mtcrf 0xFF, r4
    mtcrf 0x81, r5              # clears fields 0 and 7 only
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x0FFFFFF0

test_mtcrf_high_word_ignored:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    mtcrf 0xFF, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0

test_mtocrf_one_field:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN r5 0x00A00000
    mtcrf 0xFF, r4
    mtocrf 0x20, r5             # field 2 only
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0xFFAFFFFF

test_mfocrf_one_field:
    #_ REGISTER_IN r4 0x12345678
    mtcrf 0xFF, r4
    mfocrf r3, 0x08             # field 4; the other bits are not defined
    rlwinm r3, r3, 0, 16, 19
    blr
    #_ REGISTER_OUT r3 0x5000

test_crand_cror:
    #_ REGISTER_IN r4 0xC0000000    # bits 0 and 1 set
    mtcrf 0xFF, r4
    crand 4, 0, 1               # 1 & 1
    crand 5, 0, 2               # 1 & 0
    cror 6, 2, 3                # 0 | 0
    cror 7, 1, 2                # 1 | 0
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0xC9000000

test_crxor_creqv:
    #_ REGISTER_IN r4 0xA0000000    # bits 0 and 2 set
    mtcrf 0xFF, r4
    crxor 8, 0, 2               # 1 ^ 1 = 0
    crxor 9, 0, 1               # 1 ^ 0 = 1
    creqv 10, 0, 2              # 1
    creqv 11, 1, 2              # 0
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0xA0600000

test_crnand_crnor:
    #_ REGISTER_IN r4 0x80000000    # bit 0 set
    mtcrf 0xFF, r4
    crnand 12, 0, 0             # !(1 & 1) = 0
    crnand 13, 0, 1             # !(1 & 0) = 1
    crnor 14, 1, 2              # !(0 | 0) = 1
    crnor 15, 0, 1              # !(1 | 0) = 0
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x80060000

test_crandc_crorc:
    #_ REGISTER_IN r4 0x80000000    # bit 0 set
    mtcrf 0xFF, r4
    crandc 16, 0, 1             # 1 & !0 = 1
    crandc 17, 0, 0             # 1 & !1 = 0
    crorc 18, 1, 0              # 0 | !1 = 0
    crorc 19, 1, 2              # 0 | !0 = 1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x80009000

test_cr_extended_mnemonics:
    #_ REGISTER_IN r4 0x00000000
    mtcrf 0xFF, r4
    crset 31                    # creqv 31,31,31
    crnot 30, 31                # crnor 30,31,31
    crmove 29, 31               # cror 29,31,31
    crset 28
    crclr 28                    # crxor 28,28,28
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000005

test_crnor_self:
    #_ REGISTER_IN r4 0x80000000
    mtcrf 0xFF, r4
    crnor 0, 0, 0               # bit 0 was 1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0

test_cr_logic_on_compares:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 10
    cmpwi cr1, r4, 0            # GT
    cmpwi cr2, r5, 10           # EQ
    crand 0, 5, 10              # cr1.gt & cr2.eq
    cror 1, 4, 8                # cr1.lt | cr2.lt
    mfcr r3
    rlwinm r3, r3, 0, 0, 1      # bits 0 and 1 only
    blr
    #_ REGISTER_OUT r3 0x80000000
