# Logical operations, sign extension and leading-zero counts.
    .machine ppc64
    .text

test_and_or_xor:
    #_ REGISTER_IN r4 0xFF00FF00F0F0F0F0
    #_ REGISTER_IN r5 0x0FF00FF0FFFF0000
    and r3, r4, r5
    or r6, r4, r5
    xor r7, r4, r5
    blr
    #_ REGISTER_OUT r3 0x0F000F00F0F00000
    #_ REGISTER_OUT r6 0xFFF0FFF0FFFFF0F0
    #_ REGISTER_OUT r7 0xF0F0F0F00F0FF0F0

test_andc_orc:
    #_ REGISTER_IN r4 0x00000000FFFF0000
    #_ REGISTER_IN r5 0x00000000FF00FF00
    andc r3, r4, r5
    orc r6, r4, r5
    blr
    #_ REGISTER_OUT r3 0x0000000000FF0000
    #_ REGISTER_OUT r6 0xFFFFFFFFFFFF00FF

test_nand_nor_eqv:
    #_ REGISTER_IN r4 0xF0F0F0F0F0F0F0F0
    #_ REGISTER_IN r5 0xFF00FF00FF00FF00
    nand r3, r4, r5
    nor r6, r4, r5
    eqv r7, r4, r5
    blr
    #_ REGISTER_OUT r3 0x0FFF0FFF0FFF0FFF
    #_ REGISTER_OUT r6 0x000F000F000F000F
    #_ REGISTER_OUT r7 0xF00FF00FF00FF00F

test_not_and_mr:
    #_ REGISTER_IN r4 0x123456789ABCDEF0
    not r3, r4
    mr r5, r4
    or r4, r4, r4               # no-op form
    blr
    #_ REGISTER_OUT r3 0xEDCBA9876543210F
    #_ REGISTER_OUT r5 0x123456789ABCDEF0
    #_ REGISTER_OUT r4 0x123456789ABCDEF0

test_nor_self_is_not:
    #_ REGISTER_IN r4 0
    nor r3, r4, r4
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFF

test_and_record:
    #_ REGISTER_IN r4 0xF0
    #_ REGISTER_IN r5 0x0F
    and. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000

test_or_record_negative:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    #_ REGISTER_IN r5 1
    or. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF80000001
    #_ REGISTER_OUT r6 0x80000000

test_mr_record:
    #_ REGISTER_IN r4 0x7F
    mr. r3, r4
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x7F
    #_ REGISTER_OUT r6 0x40000000

test_xor_self_record:
    #_ REGISTER_IN r4 0x5A5A
    xor. r4, r4, r4
    mfcr r6
    blr
    #_ REGISTER_OUT r4 0
    #_ REGISTER_OUT r6 0x20000000

test_ori_oris:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    ori r3, r4, 0xFFFF
    oris r5, r4, 0xFFFF         # unsigned immediate: no sign extension
    ori r6, r4, 0
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF0000FFFF
    #_ REGISTER_OUT r5 0xFFFFFFFFFFFF0000
    #_ REGISTER_OUT r6 0xFFFFFFFF00000000

test_xori_xoris:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    xori r3, r4, 0x00FF
    xoris r5, r4, 0x8000
    blr
    #_ REGISTER_OUT r3 0x00000000FFFFFF00
    #_ REGISTER_OUT r5 0x000000007FFFFFFF

test_andi_record:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFF8421
    andi. r3, r4, 0x8001        # zero-extended immediate
    mfcr r6
    andi. r5, r4, 0x0002
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0x8001
    #_ REGISTER_OUT r6 0x40000000
    #_ REGISTER_OUT r5 0
    #_ REGISTER_OUT r7 0x20000000

test_andis_record:
    #_ REGISTER_IN r4 0xFFFFFFFF12345678
    andis. r3, r4, 0xFFFF
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x12340000
    #_ REGISTER_OUT r6 0x40000000

test_andis_high_bit:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    andis. r3, r4, 0x8000       # immediate not sign-extended (CR0 differs by mode: int_mode32)
    blr
    #_ REGISTER_OUT r3 0x80000000

test_extsb:
    #_ REGISTER_IN r4 0x1234567890ABCD80
    #_ REGISTER_IN r5 0xFFFFFFFFFFFFFF7F
    extsb r3, r4
    extsb r6, r5
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFF80
    #_ REGISTER_OUT r6 0x7F

test_extsh:
    #_ REGISTER_IN r4 0x0000000000018000
    #_ REGISTER_IN r5 0xFFFFFFFFFFFF7FFF
    extsh r3, r4
    extsh r6, r5
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFF8000
    #_ REGISTER_OUT r6 0x7FFF

test_extsw:
    #_ REGISTER_IN r4 0x0000000080000000
    #_ REGISTER_IN r5 0xFFFFFFFF7FFFFFFF
    extsw r3, r4
    extsw r6, r5
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF80000000
    #_ REGISTER_OUT r6 0x7FFFFFFF

test_extsb_record:
    #_ REGISTER_IN r4 0xFF
    extsb. r3, r4
    mfcr r6
    extsh. r5, r4
    mfcr r7
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r6 0x80000000
    #_ REGISTER_OUT r5 0xFF
    #_ REGISTER_OUT r7 0x40000000

test_cntlzw:
    #_ REGISTER_IN r4 0
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 0xFFFFFFFF80000000
    #_ REGISTER_IN r7 0x0000FFFF00010000
    cntlzw r3, r4
    cntlzw r8, r5
    cntlzw r9, r6
    cntlzw r10, r7              # only the low word counts
    blr
    #_ REGISTER_OUT r3 32
    #_ REGISTER_OUT r8 31
    #_ REGISTER_OUT r9 0
    #_ REGISTER_OUT r10 15

test_cntlzd:
    #_ REGISTER_IN r4 0
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 0x8000000000000000
    #_ REGISTER_IN r7 0x00000000FFFFFFFF
    cntlzd r3, r4
    cntlzd r8, r5
    cntlzd r9, r6
    cntlzd r10, r7
    blr
    #_ REGISTER_OUT r3 64
    #_ REGISTER_OUT r8 63
    #_ REGISTER_OUT r9 0
    #_ REGISTER_OUT r10 32

test_cntlzw_record:
    #_ REGISTER_IN r4 0x00008000
    cntlzw. r3, r4
    mfcr r6
    blr
    #_ REGISTER_OUT r3 16
    #_ REGISTER_OUT r6 0x40000000
