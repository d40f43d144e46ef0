# Random int_logic cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_logic_000_nand:
    #_ REGISTER_IN r19 0x88F297B8571124F9
    #_ REGISTER_IN r27 0xFEDCBA9876543210
    nand r18, r19, r27
    blr
    #_ REGISTER_OUT r18 0x772F6D67A9EFDFEF

test_int_logic_001_ori:
    #_ REGISTER_IN r8 0x000000007E75363A
    ori r11, r8, 47959
    blr
    #_ REGISTER_OUT r11 0x000000007E75BF7F

test_int_logic_002_extsh:
    #_ REGISTER_IN r20 0xFFFFFFFF92BCEB17
    extsh r12, r20
    blr
    #_ REGISTER_OUT r12 0xFFFFFFFFFFFFEB17

test_int_logic_003_eqv:
    #_ REGISTER_IN r9 0x000000007E015687
    #_ REGISTER_IN r11 0x2B44816054F97A09
    eqv r20, r9, r11
    blr
    #_ REGISTER_OUT r20 0xD4BB7E9FD507D371

test_int_logic_004_xori:
    #_ REGISTER_IN r20 0x5555555555555555
    xori r22, r20, 34791
    blr
    #_ REGISTER_OUT r22 0x555555555555D2B2

test_int_logic_005_andc:
    #_ REGISTER_IN r16 0x60834A279A145243
    #_ REGISTER_IN r20 0x0000000000008000
    andc r9, r16, r20
    blr
    #_ REGISTER_OUT r9 0x60834A279A145243

test_int_logic_006_cntlzd:
    #_ REGISTER_IN r3 0xFFFFFFFFFFFFFF27
    cntlzd r6, r3
    blr
    #_ REGISTER_OUT r6 0x0000000000000000

test_int_logic_007_nor:
    #_ REGISTER_IN r23 0x00000000FFFF0000
    #_ REGISTER_IN r12 0x000000000000007B
    nor r27, r23, r12
    blr
    #_ REGISTER_OUT r27 0xFFFFFFFF0000FF84

test_int_logic_008_cntlzw_rc:
    #_ REGISTER_IN r4 0x0000000000000001
    cntlzw. r3, r4
    mfcr r20
    blr
    #_ REGISTER_OUT r3 0x000000000000001F
    #_ REGISTER_OUT r20 0x0000000040000000

test_int_logic_009_xoris:
    #_ REGISTER_IN r18 0x000000006805ECFF
    xoris r18, r18, 60213
    blr
    #_ REGISTER_OUT r18 0x000000008330ECFF

test_int_logic_010_andi_rc:
    #_ REGISTER_IN r12 0xFFFFFFFF80000000
    andi. r30, r12, 0
    mfcr r18
    blr
    #_ REGISTER_OUT r30 0x0000000000000000
    #_ REGISTER_OUT r18 0x0000000020000000

test_int_logic_011_xor:
    #_ REGISTER_IN r28 0x4609382EC368F790
    #_ REGISTER_IN r17 0x0000000100000000
    xor r28, r28, r17
    blr
    #_ REGISTER_OUT r28 0x4609382FC368F790

test_int_logic_012_orc_rc:
    #_ REGISTER_IN r9 0xFFFFFFFFFFFFFF13
    #_ REGISTER_IN r15 0x0DA45752C92ADD9C
    orc. r25, r9, r15
    mfcr r16
    blr
    #_ REGISTER_OUT r25 0xFFFFFFFFFFFFFF73
    #_ REGISTER_OUT r16 0x0000000080000000

test_int_logic_013_or_rc:
    #_ REGISTER_IN r6 0x0000000000000002
    #_ REGISTER_IN r29 0xFFFFFFFFFFFFFF07
    or. r12, r6, r29
    mfcr r11
    blr
    #_ REGISTER_OUT r12 0xFFFFFFFFFFFFFF07
    #_ REGISTER_OUT r11 0x0000000080000000

test_int_logic_014_and:
    #_ REGISTER_IN r5 0x000000000000002A
    #_ REGISTER_IN r6 268
    and r6, r5, r6
    blr
    #_ REGISTER_OUT r6 0x0000000000000008

test_int_logic_015_oris:
    #_ REGISTER_IN r30 0x3870B94F4182BA05
    oris r17, r30, 12549
    blr
    #_ REGISTER_OUT r17 0x3870B94F7187BA05

test_int_logic_016_extsb:
    #_ REGISTER_IN r14 0x633CE75C53B65E91
    extsb r16, r14
    blr
    #_ REGISTER_OUT r16 0xFFFFFFFFFFFFFF91

test_int_logic_017_andis_rc:
    #_ REGISTER_IN r25 0x000000000000FFFF
    andis. r25, r25, 54712
    mfcr r12
    blr
    #_ REGISTER_OUT r25 0x0000000000000000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_logic_018_extsw:
    #_ REGISTER_IN r8 0x000000006CB64D86
    extsw r7, r8
    blr
    #_ REGISTER_OUT r7 0x000000006CB64D86

test_int_logic_019_andi_rc:
    #_ REGISTER_IN r5 0xFEDCBA9876543210
    andi. r19, r5, 10190
    mfcr r22
    blr
    #_ REGISTER_OUT r19 0x0000000000002200
    #_ REGISTER_OUT r22 0x0000000040000000

test_int_logic_021_xori:
    #_ REGISTER_IN r31 0xE506E436A1EC7624
    xori r31, r31, 36073
    blr
    #_ REGISTER_OUT r31 0xE506E436A1ECFACD

test_int_logic_022_extsh_rc:
    #_ REGISTER_IN r22 0x5A03AD0A8E72E05F
    extsh. r22, r22
    mfcr r6
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFFFFFE05F
    #_ REGISTER_OUT r6 0x0000000080000000

test_int_logic_023_xoris:
    #_ REGISTER_IN r17 0x000000008E6C387C
    xoris r3, r17, 65280
    blr
    #_ REGISTER_OUT r3 0x00000000716C387C

test_int_logic_024_cntlzw_rc:
    #_ REGISTER_IN r28 0xFFFFFFFF00000000
    cntlzw. r10, r28
    mfcr r7
    blr
    #_ REGISTER_OUT r10 0x0000000000000020
    #_ REGISTER_OUT r7 0x0000000040000000

