# The random integer and load/store cases of gen_int_*.s and gen_load_store.s
# with every general-register input built in the code (lis, ori, sldi, oris,
# ori) instead of set before the call, so that the translator folds the
# operations on constants; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text
test_int_add_002_neg:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 0
    ori r17, r17, 0
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 2
    mtxer r17
    neg r17, r29
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_add_003_subfeo_rc:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 0
    ori r10, r10, 0
    lis r11, -1
    ori r11, r11, 65535
    sldi r11, r11, 32
    oris r11, r11, 38138
    ori r11, r11, 14735
    mtxer r28
    subfeo. r26, r10, r11
    mfcr r3
    mfxer r14
    rlwinm r14, r14, 0, 2, 2
    blr
    #_ REGISTER_OUT r26 0xFFFFFFFF94FA398E
    #_ REGISTER_OUT r3 0x0000000080000000
    #_ REGISTER_OUT r14 0x0000000020000000

test_int_add_004_subfzeo_rc:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 0
    ori r19, r19, 0
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 30292
    ori r18, r18, 12816
    mtxer r19
    subfzeo. r25, r18
    mfcr r31
    mfxer r6
    rlwinm r6, r6, 0, 2, 2
    blr
    #_ REGISTER_OUT r25 0xFFFFFFFF89ABCDEF
    #_ REGISTER_OUT r31 0x0000000080000000
    #_ REGISTER_OUT r6 0x0000000000000000

test_int_add_005_subfc:
    lis r4, 0
    ori r4, r4, 0
    sldi r4, r4, 32
    oris r4, r4, 0
    ori r4, r4, 0
    lis r20, -1
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 51485
    ori r20, r20, 32961
    lis r30, 0
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 0
    ori r30, r30, 0
    mtxer r4
    subfc r28, r20, r30
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0x0000000036E27F3F
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_add_006_add:
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 8192
    ori r15, r15, 0
    lis r23, -32768
    ori r23, r23, 0
    sldi r23, r23, 32
    oris r23, r23, 0
    ori r23, r23, 0
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 65535
    ori r18, r18, 0
    mtxer r15
    add r11, r23, r18
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x80000000FFFF0000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_add_007_subfmeo_rc:
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 0
    lis r24, -1
    ori r24, r24, 65535
    sldi r24, r24, 32
    oris r24, r24, 36406
    ori r24, r24, 36463
    mtxer r29
    subfmeo. r24, r24
    mfcr r16
    mfxer r19
    rlwinm r19, r19, 0, 2, 2
    blr
    #_ REGISTER_OUT r24 0x0000000071C9718F
    #_ REGISTER_OUT r16 0x0000000040000000
    #_ REGISTER_OUT r19 0x0000000020000000

test_int_add_008_addi:
    lis r5, 2534
    ori r5, r5, 31499
    sldi r5, r5, 32
    oris r5, r5, 48942
    ori r5, r5, 59382
    addi r5, r5, -28992
    blr
    #_ REGISTER_OUT r5 0x09E67B0BBF2E76B6

test_int_add_010_addic_rc:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8192
    ori r19, r19, 0
    lis r26, -1
    ori r26, r26, 65535
    sldi r26, r26, 32
    oris r26, r26, 65535
    ori r26, r26, 65535
    mtxer r19
    addic. r14, r26, -32768
    mfcr r28
    mfxer r17
    rlwinm r17, r17, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0xFFFFFFFFFFFF7FFF
    #_ REGISTER_OUT r28 0x0000000080000000
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_add_011_subfic:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 8192
    ori r5, r5, 0
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 2293
    ori r14, r14, 45674
    mtxer r5
    subfic r22, r14, -6343
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFF70A34CF
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_add_012_addic:
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 0
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 1334
    ori r20, r20, 33444
    mtxer r29
    addic r27, r20, -32283
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r27 0x0000000005360489
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_add_015_adde:
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 8192
    ori r6, r6, 0
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 1
    lis r9, 0
    ori r9, r9, 0
    sldi r9, r9, 32
    oris r9, r9, 0
    ori r9, r9, 2
    mtxer r6
    adde r9, r3, r9
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r9 0x0000000000000004
    #_ REGISTER_OUT r27 0x0000000000000000

test_int_add_016_addze_rc:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8192
    ori r19, r19, 0
    lis r23, 0
    ori r23, r23, 0
    sldi r23, r23, 32
    oris r23, r23, 0
    ori r23, r23, 0
    mtxer r19
    addze. r22, r23
    mfcr r4
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000001
    #_ REGISTER_OUT r4 0x0000000040000000
    #_ REGISTER_OUT r10 0x0000000000000000

test_int_add_017_addme:
    lis r30, 0
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 8192
    ori r30, r30, 0
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 16015
    ori r18, r18, 21084
    mtxer r30
    addme r6, r18
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x000000003E8F525C
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_add_019_addis:
    lis r5, -3942
    ori r5, r5, 25204
    sldi r5, r5, 32
    oris r5, r5, 15494
    ori r5, r5, 35738
    addis r17, r5, -19588
    blr
    #_ REGISTER_OUT r17 0xF09A6273F0028B9A

test_int_add_020_subfco:
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 0
    ori r6, r6, 0
    lis r25, -1
    ori r25, r25, 65535
    sldi r25, r25, 32
    oris r25, r25, 50307
    ori r25, r25, 4917
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    mtxer r6
    subfco r4, r25, r28
    mfxer r18
    rlwinm r18, r18, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x000000003B7CECCB
    #_ REGISTER_OUT r18 0x0000000000000000

test_int_add_022_subfzeo_rc:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 8192
    ori r25, r25, 0
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 1525
    ori r6, r6, 21784
    mtxer r25
    subfzeo. r9, r6
    mfcr r15
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r9 0xFFFFFFFFFA0AAAE8
    #_ REGISTER_OUT r15 0x0000000080000000
    #_ REGISTER_OUT r5 0x0000000000000000

test_int_add_023_addic:
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 0
    ori r18, r18, 0
    lis r10, -1
    ori r10, r10, 65535
    sldi r10, r10, 32
    oris r10, r10, 65535
    ori r10, r10, 65484
    mtxer r18
    addic r14, r10, -2
    mfxer r17
    rlwinm r17, r17, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0xFFFFFFFFFFFFFFCA
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_add_025_nego:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 8192
    ori r28, r28, 0
    lis r29, 8573
    ori r29, r29, 29001
    sldi r29, r29, 32
    oris r29, r29, 32527
    ori r29, r29, 49628
    mtxer r28
    nego r28, r29
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0xDE828EB680F03E24
    #_ REGISTER_OUT r10 0x0000000020000000

test_int_add_026_addic_rc:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8192
    ori r19, r19, 0
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 0
    ori r24, r24, 2
    mtxer r19
    addic. r24, r24, -4469
    mfcr r28
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r24 0xFFFFFFFFFFFFEE8D
    #_ REGISTER_OUT r28 0x0000000080000000
    #_ REGISTER_OUT r11 0x0000000000000000

test_int_logic_000_nand:
    lis r19, -30478
    ori r19, r19, 38840
    sldi r19, r19, 32
    oris r19, r19, 22289
    ori r19, r19, 9465
    lis r27, -292
    ori r27, r27, 47768
    sldi r27, r27, 32
    oris r27, r27, 30292
    ori r27, r27, 12816
    nand r18, r19, r27
    blr
    #_ REGISTER_OUT r18 0x772F6D67A9EFDFEF

test_int_logic_001_ori:
    lis r8, 0
    ori r8, r8, 0
    sldi r8, r8, 32
    oris r8, r8, 32373
    ori r8, r8, 13882
    ori r11, r8, 47959
    blr
    #_ REGISTER_OUT r11 0x000000007E75BF7F

test_int_logic_002_extsh:
    lis r20, -1
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 37564
    ori r20, r20, 60183
    extsh r12, r20
    blr
    #_ REGISTER_OUT r12 0xFFFFFFFFFFFFEB17

test_int_logic_003_eqv:
    lis r9, 0
    ori r9, r9, 0
    sldi r9, r9, 32
    oris r9, r9, 32257
    ori r9, r9, 22151
    lis r11, 11076
    ori r11, r11, 33120
    sldi r11, r11, 32
    oris r11, r11, 21753
    ori r11, r11, 31241
    eqv r20, r9, r11
    blr
    #_ REGISTER_OUT r20 0xD4BB7E9FD507D371

test_int_logic_004_xori:
    lis r20, 21845
    ori r20, r20, 21845
    sldi r20, r20, 32
    oris r20, r20, 21845
    ori r20, r20, 21845
    xori r22, r20, 34791
    blr
    #_ REGISTER_OUT r22 0x555555555555D2B2

test_int_logic_005_andc:
    lis r16, 24707
    ori r16, r16, 18983
    sldi r16, r16, 32
    oris r16, r16, 39444
    ori r16, r16, 21059
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 0
    ori r20, r20, 32768
    andc r9, r16, r20
    blr
    #_ REGISTER_OUT r9 0x60834A279A145243

test_int_logic_006_cntlzd:
    lis r3, -1
    ori r3, r3, 65535
    sldi r3, r3, 32
    oris r3, r3, 65535
    ori r3, r3, 65319
    cntlzd r6, r3
    blr
    #_ REGISTER_OUT r6 0x0000000000000000

test_int_logic_007_nor:
    lis r23, 0
    ori r23, r23, 0
    sldi r23, r23, 32
    oris r23, r23, 65535
    ori r23, r23, 0
    lis r12, 0
    ori r12, r12, 0
    sldi r12, r12, 32
    oris r12, r12, 0
    ori r12, r12, 123
    nor r27, r23, r12
    blr
    #_ REGISTER_OUT r27 0xFFFFFFFF0000FF84

test_int_logic_008_cntlzw_rc:
    lis r4, 0
    ori r4, r4, 0
    sldi r4, r4, 32
    oris r4, r4, 0
    ori r4, r4, 1
    cntlzw. r3, r4
    mfcr r20
    blr
    #_ REGISTER_OUT r3 0x000000000000001F
    #_ REGISTER_OUT r20 0x0000000040000000

test_int_logic_009_xoris:
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 26629
    ori r18, r18, 60671
    xoris r18, r18, 60213
    blr
    #_ REGISTER_OUT r18 0x000000008330ECFF

test_int_logic_010_andi_rc:
    lis r12, -1
    ori r12, r12, 65535
    sldi r12, r12, 32
    oris r12, r12, 32768
    ori r12, r12, 0
    andi. r30, r12, 0
    mfcr r18
    blr
    #_ REGISTER_OUT r30 0x0000000000000000
    #_ REGISTER_OUT r18 0x0000000020000000

test_int_logic_011_xor:
    lis r28, 17929
    ori r28, r28, 14382
    sldi r28, r28, 32
    oris r28, r28, 50024
    ori r28, r28, 63376
    lis r17, 0
    ori r17, r17, 1
    sldi r17, r17, 32
    oris r17, r17, 0
    ori r17, r17, 0
    xor r28, r28, r17
    blr
    #_ REGISTER_OUT r28 0x4609382FC368F790

test_int_logic_012_orc_rc:
    lis r9, -1
    ori r9, r9, 65535
    sldi r9, r9, 32
    oris r9, r9, 65535
    ori r9, r9, 65299
    lis r15, 3492
    ori r15, r15, 22354
    sldi r15, r15, 32
    oris r15, r15, 51498
    ori r15, r15, 56732
    orc. r25, r9, r15
    mfcr r16
    blr
    #_ REGISTER_OUT r25 0xFFFFFFFFFFFFFF73
    #_ REGISTER_OUT r16 0x0000000080000000

test_int_logic_013_or_rc:
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 0
    ori r6, r6, 2
    lis r29, -1
    ori r29, r29, 65535
    sldi r29, r29, 32
    oris r29, r29, 65535
    ori r29, r29, 65287
    or. r12, r6, r29
    mfcr r11
    blr
    #_ REGISTER_OUT r12 0xFFFFFFFFFFFFFF07
    #_ REGISTER_OUT r11 0x0000000080000000

test_int_logic_014_and:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 0
    ori r5, r5, 42
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 0
    ori r6, r6, 268
    and r6, r5, r6
    blr
    #_ REGISTER_OUT r6 0x0000000000000008

test_int_logic_015_oris:
    lis r30, 14448
    ori r30, r30, 47439
    sldi r30, r30, 32
    oris r30, r30, 16770
    ori r30, r30, 47621
    oris r17, r30, 12549
    blr
    #_ REGISTER_OUT r17 0x3870B94F7187BA05

test_int_logic_016_extsb:
    lis r14, 25404
    ori r14, r14, 59228
    sldi r14, r14, 32
    oris r14, r14, 21430
    ori r14, r14, 24209
    extsb r16, r14
    blr
    #_ REGISTER_OUT r16 0xFFFFFFFFFFFFFF91

test_int_logic_017_andis_rc:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 0
    ori r25, r25, 65535
    andis. r25, r25, 54712
    mfcr r12
    blr
    #_ REGISTER_OUT r25 0x0000000000000000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_logic_018_extsw:
    lis r8, 0
    ori r8, r8, 0
    sldi r8, r8, 32
    oris r8, r8, 27830
    ori r8, r8, 19846
    extsw r7, r8
    blr
    #_ REGISTER_OUT r7 0x000000006CB64D86

test_int_logic_019_andi_rc:
    lis r5, -292
    ori r5, r5, 47768
    sldi r5, r5, 32
    oris r5, r5, 30292
    ori r5, r5, 12816
    andi. r19, r5, 10190
    mfcr r22
    blr
    #_ REGISTER_OUT r19 0x0000000000002200
    #_ REGISTER_OUT r22 0x0000000040000000

test_int_logic_021_xori:
    lis r31, -6906
    ori r31, r31, 58422
    sldi r31, r31, 32
    oris r31, r31, 41452
    ori r31, r31, 30244
    xori r31, r31, 36073
    blr
    #_ REGISTER_OUT r31 0xE506E436A1ECFACD

test_int_logic_022_extsh_rc:
    lis r22, 23043
    ori r22, r22, 44298
    sldi r22, r22, 32
    oris r22, r22, 36466
    ori r22, r22, 57439
    extsh. r22, r22
    mfcr r6
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFFFFFE05F
    #_ REGISTER_OUT r6 0x0000000080000000

test_int_logic_023_xoris:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 36460
    ori r17, r17, 14460
    xoris r3, r17, 65280
    blr
    #_ REGISTER_OUT r3 0x00000000716C387C

test_int_logic_024_cntlzw_rc:
    lis r28, -1
    ori r28, r28, 65535
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    cntlzw. r10, r28
    mfcr r7
    blr
    #_ REGISTER_OUT r10 0x0000000000000020
    #_ REGISTER_OUT r7 0x0000000040000000

test_int_rotate_002_rldicl:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 65535
    ori r25, r25, 65535
    rldicl r3, r25, 30, 31
    blr
    #_ REGISTER_OUT r3 0x00000001C0000000

test_int_rotate_005_rldicr:
    lis r27, 20112
    ori r27, r27, 23303
    sldi r27, r27, 32
    oris r27, r27, 51692
    ori r27, r27, 14843
    rldicr r20, r27, 30, 9
    blr
    #_ REGISTER_OUT r20 0xF240000000000000

test_int_rotate_006_rldimi:
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 0
    ori r16, r16, 96
    lis r23, 25155
    ori r23, r23, 31460
    sldi r23, r23, 32
    oris r23, r23, 16070
    ori r23, r23, 46059
    rldimi r16, r23, 38, 29
    blr
    #_ REGISTER_OUT r16 0xB1ACFAC090DEB90F

test_int_rotate_007_rlwnm:
    lis r26, 23345
    ori r26, r26, 13822
    sldi r26, r26, 32
    oris r26, r26, 13122
    ori r26, r26, 171
    lis r22, 0
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 0
    ori r22, r22, 27
    rlwnm r19, r26, r22, 0, 31
    blr
    #_ REGISTER_OUT r19 0x00000000599A1005

test_int_rotate_011_rldicr:
    lis r19, -1
    ori r19, r19, 65535
    sldi r19, r19, 32
    oris r19, r19, 65535
    ori r19, r19, 65437
    rldicr r20, r19, 55, 23
    blr
    #_ REGISTER_OUT r20 0xCEFFFF0000000000

test_int_rotate_012_rldicl:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 64235
    ori r19, r19, 30831
    rldicl r21, r19, 38, 62
    blr
    #_ REGISTER_OUT r21 0x0000000000000002

test_int_rotate_013_rlwimi:
    lis r29, 8566
    ori r29, r29, 35125
    sldi r29, r29, 32
    oris r29, r29, 63689
    ori r29, r29, 19012
    lis r22, 12807
    ori r22, r22, 50649
    sldi r22, r22, 32
    oris r22, r22, 10227
    ori r22, r22, 20171
    rlwimi r29, r22, 6, 5, 31
    blr
    #_ REGISTER_OUT r29 0x21768935FCD3B2C9

test_int_rotate_015_rldicr:
    lis r15, 22544
    ori r15, r15, 31409
    sldi r15, r15, 32
    oris r15, r15, 63979
    ori r15, r15, 4256
    rldicr r19, r15, 20, 48
    blr
    #_ REGISTER_OUT r19 0xAB1F9EB10A058000

test_int_rotate_016_rlwnm:
    lis r17, -32325
    ori r17, r17, 59430
    sldi r17, r17, 32
    oris r17, r17, 36126
    ori r17, r17, 54966
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 33
    rlwnm r3, r17, r3, 22, 16
    blr
    #_ REGISTER_OUT r3 0x1A3DAD6D1A3D816D

test_int_rotate_017_rlwinm_rc:
    lis r15, 32767
    ori r15, r15, 65535
    sldi r15, r15, 32
    oris r15, r15, 65535
    ori r15, r15, 65535
    rlwinm. r31, r15, 0, 11, 14
    mfcr r9
    blr
    #_ REGISTER_OUT r31 0x00000000001E0000
    #_ REGISTER_OUT r9 0x0000000040000000

test_int_rotate_018_rldicl:
    lis r17, -30120
    ori r17, r17, 34331
    sldi r17, r17, 32
    oris r17, r17, 4096
    ori r17, r17, 0
    rldicl r15, r17, 4, 41
    blr
    #_ REGISTER_OUT r15 0x0000000000000008

test_int_rotate_024_rldicr:
    lis r10, -1726
    ori r10, r10, 50636
    sldi r10, r10, 32
    oris r10, r10, 65232
    ori r10, r10, 15648
    rldicr r10, r10, 57, 8
    blr
    #_ REGISTER_OUT r10 0x4180000000000000

test_int_rotate_026_rlwnm:
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 32260
    ori r31, r31, 53202
    lis r22, -21106
    ori r22, r22, 33341
    sldi r22, r22, 32
    oris r22, r22, 14043
    ori r22, r22, 63692
    rlwnm r31, r31, r22, 6, 0
    blr
    #_ REGISTER_OUT r31 0x4CFD27E000FD27E0

test_int_rotate_028_rldicl:
    lis r21, 27384
    ori r21, r21, 51836
    sldi r21, r21, 32
    oris r21, r21, 38175
    ori r21, r21, 28109
    rldicl r26, r21, 2, 16
    blr
    #_ REGISTER_OUT r26 0x000029F2547DB735

test_int_rotate_031_rldicl_rc:
    lis r24, 4260
    ori r24, r24, 27588
    sldi r24, r24, 32
    oris r24, r24, 37945
    ori r24, r24, 12273
    rldicl. r15, r24, 52, 63
    mfcr r29
    blr
    #_ REGISTER_OUT r15 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_rotate_032_rldicr:
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 65535
    rldicr r29, r29, 13, 62
    blr
    #_ REGISTER_OUT r29 0x000000001FFFE000

test_int_rotate_033_rlwnm:
    lis r30, 7137
    ori r30, r30, 42823
    sldi r30, r30, 32
    oris r30, r30, 58496
    ori r30, r30, 19163
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 0
    ori r16, r16, 31
    rlwnm r16, r30, r16, 28, 26
    blr
    #_ REGISTER_OUT r16 0xF240256DF240256D

test_int_rotate_037_rldimi:
    lis r6, -1
    ori r6, r6, 65535
    sldi r6, r6, 32
    oris r6, r6, 65535
    ori r6, r6, 65534
    lis r12, -21413
    ori r12, r12, 46144
    sldi r12, r12, 32
    oris r12, r12, 0
    ori r12, r12, 0
    rldimi r6, r12, 37, 5
    blr
    #_ REGISTER_OUT r6 0xF800001FFFFFFFFE

test_int_rotate_038_rldicl_rc:
    lis r12, 0
    ori r12, r12, 0
    sldi r12, r12, 32
    oris r12, r12, 0
    ori r12, r12, 283
    rldicl. r8, r12, 41, 62
    mfcr r28
    blr
    #_ REGISTER_OUT r8 0x0000000000000000
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_rotate_039_rldicr:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 0
    ori r25, r25, 0
    rldicr r20, r25, 20, 32
    blr
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_rotate_041_rlwinm:
    lis r16, -18248
    ori r16, r16, 12755
    sldi r16, r16, 32
    oris r16, r16, 21491
    ori r16, r16, 61538
    rlwinm r30, r16, 27, 17, 23
    blr
    #_ REGISTER_OUT r30 0x0000000000001F00

test_int_rotate_043_rldicl:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 27738
    ori r5, r5, 3789
    rldicl r30, r5, 59, 28
    blr
    #_ REGISTER_OUT r30 0x000000000362D076

test_int_rotate_044_rldicr:
    lis r15, 28486
    ori r15, r15, 44629
    sldi r15, r15, 32
    oris r15, r15, 20139
    ori r15, r15, 32941
    rldicr r3, r15, 0, 56
    blr
    #_ REGISTER_OUT r3 0x6F46AE554EAB8080

test_int_rotate_045_rlwnm:
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 0
    ori r24, r24, 1
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 0
    ori r16, r16, 63
    rlwnm r12, r24, r16, 31, 12
    blr
    #_ REGISTER_OUT r12 0x8000000080000000

test_int_shift_000_srawi:
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 8192
    ori r10, r10, 0
    lis r27, -26717
    ori r27, r27, 64926
    sldi r27, r27, 32
    oris r27, r27, 16232
    ori r27, r27, 52043
    mtxer r10
    srawi r6, r27, 14
    mfxer r25
    rlwinm r25, r25, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x000000000000FDA3
    #_ REGISTER_OUT r25 0x0000000000000000

test_int_shift_001_srad_rc:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 8192
    ori r14, r14, 0
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 0
    ori r31, r31, 32768
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 125
    mtxer r14
    srad. r23, r31, r27
    mfcr r12
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r23 0x0000000000000000
    #_ REGISTER_OUT r12 0x0000000020000000
    #_ REGISTER_OUT r26 0x0000000000000000

test_int_shift_002_srw_rc:
    lis r30, -1
    ori r30, r30, 65535
    sldi r30, r30, 32
    oris r30, r30, 0
    ori r30, r30, 0
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 0
    ori r10, r10, 108
    srw. r3, r30, r10
    mfcr r25
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_shift_003_sradi_rc:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 8192
    ori r14, r14, 0
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 0
    ori r17, r17, 66
    mtxer r14
    sradi. r21, r17, 35
    mfcr r3
    mfxer r18
    rlwinm r18, r18, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0x0000000000000000
    #_ REGISTER_OUT r3 0x0000000020000000
    #_ REGISTER_OUT r18 0x0000000000000000

test_int_shift_004_sld:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 0
    ori r25, r25, 1
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 10
    sld r16, r25, r28
    blr
    #_ REGISTER_OUT r16 0x0000000000000400

test_int_shift_005_slw:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 50588
    ori r11, r11, 18530
    lis r20, -31135
    ori r20, r20, 54980
    sldi r20, r20, 32
    oris r20, r20, 22179
    ori r20, r20, 41714
    slw r30, r11, r20
    blr
    #_ REGISTER_OUT r30 0x0000000000000000

test_int_shift_006_srd_rc:
    lis r14, 7696
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 0
    ori r14, r14, 0
    lis r11, 2547
    ori r11, r11, 24273
    sldi r11, r11, 32
    oris r11, r11, 19246
    ori r11, r11, 32083
    srd. r16, r14, r11
    mfcr r25
    blr
    #_ REGISTER_OUT r16 0x0000000000000000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_shift_007_sraw_rc:
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 0
    ori r7, r7, 0
    lis r30, -32768
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 65535
    ori r30, r30, 65535
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 0
    ori r6, r6, 64
    mtxer r7
    sraw. r14, r30, r6
    mfcr r12
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_OUT r12 0x0000000080000000
    #_ REGISTER_OUT r31 0x0000000000000000

test_int_shift_008_sradi:
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 0
    ori r15, r15, 0
    lis r24, -1
    ori r24, r24, 65535
    sldi r24, r24, 32
    oris r24, r24, 65535
    ori r24, r24, 65253
    mtxer r15
    sradi r31, r24, 53
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r31 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_OUT r20 0x0000000020000000

test_int_shift_009_slw:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 34185
    ori r14, r14, 5895
    lis r17, 886
    ori r17, r17, 39747
    sldi r17, r17, 32
    oris r17, r17, 10500
    ori r17, r17, 50971
    slw r22, r14, r17
    blr
    #_ REGISTER_OUT r22 0x0000000038000000

test_int_shift_010_srad:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8192
    ori r19, r19, 0
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 0
    ori r20, r20, 284
    lis r17, -6867
    ori r17, r17, 49875
    sldi r17, r17, 32
    oris r17, r17, 18328
    ori r17, r17, 12538
    mtxer r19
    srad r28, r20, r17
    mfxer r24
    rlwinm r24, r24, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0x0000000000000000
    #_ REGISTER_OUT r24 0x0000000000000000

test_int_shift_011_srawi_rc:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 8192
    ori r14, r14, 0
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 15915
    ori r18, r18, 19399
    mtxer r14
    srawi. r6, r18, 0
    mfcr r29
    mfxer r7
    rlwinm r7, r7, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x000000003E2B4BC7
    #_ REGISTER_OUT r29 0x0000000040000000
    #_ REGISTER_OUT r7 0x0000000000000000

test_int_shift_012_srw_rc:
    lis r22, -32768
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 0
    ori r22, r22, 0
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 0
    ori r26, r26, 2
    srw. r22, r22, r26
    mfcr r12
    blr
    #_ REGISTER_OUT r22 0x0000000000000000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_shift_013_sraw_rc:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 0
    ori r11, r11, 0
    lis r10, 28000
    ori r10, r10, 22511
    sldi r10, r10, 32
    oris r10, r10, 31396
    ori r10, r10, 34585
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 0
    ori r31, r31, 33
    mtxer r11
    sraw. r10, r10, r31
    mfcr r16
    mfxer r25
    rlwinm r25, r25, 0, 2, 2
    blr
    #_ REGISTER_OUT r10 0x0000000000000000
    #_ REGISTER_OUT r16 0x0000000020000000
    #_ REGISTER_OUT r25 0x0000000000000000

test_int_shift_015_sld_rc:
    lis r12, 0
    ori r12, r12, 1
    sldi r12, r12, 32
    oris r12, r12, 0
    ori r12, r12, 0
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 0
    ori r10, r10, 33
    sld. r24, r12, r10
    mfcr r29
    blr
    #_ REGISTER_OUT r24 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_shift_016_slw_rc:
    lis r22, -1
    ori r22, r22, 65535
    sldi r22, r22, 32
    oris r22, r22, 65535
    ori r22, r22, 65357
    lis r18, 16267
    ori r18, r18, 62135
    sldi r18, r18, 32
    oris r18, r18, 58865
    ori r18, r18, 26047
    slw. r3, r22, r18
    mfcr r17
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_shift_017_srawi_rc:
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 0
    lis r15, -12537
    ori r15, r15, 37295
    sldi r15, r15, 32
    oris r15, r15, 6041
    ori r15, r15, 23763
    mtxer r27
    srawi. r27, r15, 31
    mfcr r30
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r27 0x0000000000000000
    #_ REGISTER_OUT r30 0x0000000020000000
    #_ REGISTER_OUT r11 0x0000000000000000

test_int_shift_018_srw:
    lis r22, -25478
    ori r22, r22, 39925
    sldi r22, r22, 32
    oris r22, r22, 30747
    ori r22, r22, 41455
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 0
    ori r14, r14, 28
    srw r17, r22, r14
    blr
    #_ REGISTER_OUT r17 0x0000000000000007

test_int_shift_019_srd_rc:
    lis r22, -1
    ori r22, r22, 65535
    sldi r22, r22, 32
    oris r22, r22, 52061
    ori r22, r22, 61872
    lis r20, 9967
    ori r20, r20, 43668
    sldi r20, r20, 32
    oris r20, r20, 47855
    ori r20, r20, 54956
    srd. r18, r22, r20
    mfcr r21
    blr
    #_ REGISTER_OUT r18 0x00000000000FFFFF
    #_ REGISTER_OUT r21 0x0000000040000000

test_int_shift_020_srad:
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 8192
    ori r15, r15, 0
    lis r17, -32768
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 0
    ori r17, r17, 0
    lis r29, -12909
    ori r29, r29, 1206
    sldi r29, r29, 32
    oris r29, r29, 56134
    ori r29, r29, 3100
    mtxer r15
    srad r16, r17, r29
    mfxer r7
    rlwinm r7, r7, 0, 2, 2
    blr
    #_ REGISTER_OUT r16 0xFFFFFFF800000000
    #_ REGISTER_OUT r7 0x0000000000000000

test_int_shift_021_sraw_rc:
    lis r22, 0
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 0
    ori r22, r22, 0
    lis r29, 19414
    ori r29, r29, 40732
    sldi r29, r29, 32
    oris r29, r29, 33640
    ori r29, r29, 57874
    lis r4, 3083
    ori r4, r4, 64600
    sldi r4, r4, 32
    oris r4, r4, 12408
    ori r4, r4, 55508
    mtxer r22
    sraw. r4, r29, r4
    mfcr r5
    mfxer r15
    rlwinm r15, r15, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0xFFFFFFFFFFFFF836
    #_ REGISTER_OUT r5 0x0000000080000000
    #_ REGISTER_OUT r15 0x0000000020000000

test_int_shift_022_sradi_rc:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 0
    ori r26, r26, 0
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 30644
    ori r15, r15, 56233
    mtxer r26
    sradi. r8, r15, 17
    mfcr r28
    mfxer r12
    rlwinm r12, r12, 0, 2, 2
    blr
    #_ REGISTER_OUT r8 0x0000000000003BDA
    #_ REGISTER_OUT r28 0x0000000040000000
    #_ REGISTER_OUT r12 0x0000000000000000

test_int_shift_023_sld_rc:
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 21277
    ori r7, r7, 32295
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 64
    sld. r29, r7, r29
    mfcr r21
    blr
    #_ REGISTER_OUT r29 0x0000000000000000
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_shift_024_srawi:
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 8192
    ori r15, r15, 0
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 161
    mtxer r15
    srawi r11, r27, 11
    mfxer r22
    rlwinm r22, r22, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000000000
    #_ REGISTER_OUT r22 0x0000000000000000

test_int_mul_000_mulhw:
    lis r21, -1
    ori r21, r21, 65535
    sldi r21, r21, 32
    oris r21, r21, 44712
    ori r21, r21, 28868
    lis r23, -17287
    ori r23, r23, 24863
    sldi r23, r23, 32
    oris r23, r23, 22990
    ori r23, r23, 18046
    mulhw r8, r21, r23
    clrldi r8, r8, 32
    blr
    #_ REGISTER_OUT r8 0x00000000E3770458

test_int_mul_001_mulhwu:
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 21903
    ori r3, r3, 57547
    lis r20, -1
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 65535
    ori r20, r20, 65534
    mulhwu r20, r3, r20
    clrldi r20, r20, 32
    blr
    #_ REGISTER_OUT r20 0x00000000558FE0CA

test_int_mul_002_mulhdu_rc:
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 41442
    ori r10, r10, 36823
    lis r11, -26019
    ori r11, r11, 51548
    sldi r11, r11, 32
    oris r11, r11, 53588
    ori r11, r11, 24500
    mulhdu. r3, r10, r11
    mfcr r28
    blr
    #_ REGISTER_OUT r3 0x00000000619D992B
    #_ REGISTER_OUT r28 0x0000000040000000

test_int_mul_003_mulld:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 8192
    ori r25, r25, 0
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 50927
    ori r14, r14, 60542
    lis r29, 14303
    ori r29, r29, 23623
    sldi r29, r29, 32
    oris r29, r29, 10210
    ori r29, r29, 20357
    mtxer r25
    mulld r10, r14, r29
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r10 0x984849935DDCBF76
    #_ REGISTER_OUT r27 0x0000000020000000

test_int_mul_004_mulhd_rc:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 51132
    ori r11, r11, 56268
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 183
    mulhd. r7, r11, r27
    mfcr r3
    blr
    #_ REGISTER_OUT r7 0x0000000000000000
    #_ REGISTER_OUT r3 0x0000000020000000

test_int_mul_005_mullw:
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 8192
    ori r10, r10, 0
    lis r15, -1
    ori r15, r15, 65535
    sldi r15, r15, 32
    oris r15, r15, 65535
    ori r15, r15, 65535
    lis r27, 32767
    ori r27, r27, 65535
    sldi r27, r27, 32
    oris r27, r27, 65535
    ori r27, r27, 65535
    mtxer r10
    mullw r14, r15, r27
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000000000001
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_mul_006_mulli:
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 2270
    ori r16, r16, 20026
    mulli r16, r16, 2559
    blr
    #_ REGISTER_OUT r16 0x00000058A62FF5C6

test_int_mul_007_mulhwu:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 65535
    ori r14, r14, 0
    lis r9, 0
    ori r9, r9, 0
    sldi r9, r9, 32
    oris r9, r9, 6277
    ori r9, r9, 49740
    mulhwu r14, r14, r9
    clrldi r14, r14, 32
    blr
    #_ REGISTER_OUT r14 0x000000001885A9C6

test_int_mul_009_mullw:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 0
    ori r5, r5, 0
    lis r29, -1
    ori r29, r29, 65535
    sldi r29, r29, 32
    oris r29, r29, 65535
    ori r29, r29, 65348
    lis r7, -1
    ori r7, r7, 65535
    sldi r7, r7, 32
    oris r7, r7, 46824
    ori r7, r7, 53874
    mtxer r5
    mullw r29, r29, r7
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x00000035AD057448
    #_ REGISTER_OUT r27 0x0000000000000000

test_int_mul_010_mulhd:
    lis r8, -8506
    ori r8, r8, 52159
    sldi r8, r8, 32
    oris r8, r8, 4957
    ori r8, r8, 62510
    lis r20, -1
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 65535
    ori r20, r20, 32768
    mulhd r8, r8, r20
    blr
    #_ REGISTER_OUT r8 0x000000000000109C

test_int_mul_011_mulhw:
    lis r23, -1
    ori r23, r23, 65535
    sldi r23, r23, 32
    oris r23, r23, 65535
    ori r23, r23, 65535
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 0
    ori r10, r10, 32768
    mulhw r11, r23, r10
    clrldi r11, r11, 32
    blr
    #_ REGISTER_OUT r11 0x00000000FFFFFFFF

test_int_mul_012_mulhdu_rc:
    lis r19, 32767
    ori r19, r19, 65535
    sldi r19, r19, 32
    oris r19, r19, 32768
    ori r19, r19, 0
    lis r27, 0
    ori r27, r27, 1
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 0
    mulhdu. r27, r19, r27
    mfcr r25
    blr
    #_ REGISTER_OUT r27 0x000000007FFFFFFF
    #_ REGISTER_OUT r25 0x0000000040000000

test_int_mul_013_mulli:
    lis r18, -32088
    ori r18, r18, 1646
    sldi r18, r18, 32
    oris r18, r18, 8629
    ori r18, r18, 23368
    mulli r17, r18, 30959
    blr
    #_ REGISTER_OUT r17 0xBDE1A09E7B19F838

test_int_mul_014_mulhw:
    lis r30, 0
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 0
    ori r30, r30, 65535
    lis r20, 32767
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 32768
    ori r20, r20, 0
    mulhw r28, r30, r20
    clrldi r28, r28, 32
    blr
    #_ REGISTER_OUT r28 0x00000000FFFF8000

test_int_mul_015_mulhwu:
    lis r28, -1
    ori r28, r28, 65535
    sldi r28, r28, 32
    oris r28, r28, 65535
    ori r28, r28, 32768
    lis r30, -31410
    ori r30, r30, 40902
    sldi r30, r30, 32
    oris r30, r30, 12592
    ori r30, r30, 11449
    mulhwu r28, r28, r30
    clrldi r28, r28, 32
    blr
    #_ REGISTER_OUT r28 0x0000000031301420

test_int_mul_017_mulhdu_rc:
    lis r8, 4744
    ori r8, r8, 12664
    sldi r8, r8, 32
    oris r8, r8, 34026
    ori r8, r8, 64843
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8756
    ori r19, r19, 30090
    mulhdu. r25, r8, r19
    mfcr r6
    blr
    #_ REGISTER_OUT r25 0x000000000279E2BE
    #_ REGISTER_OUT r6 0x0000000040000000

test_int_mul_018_mulli:
    lis r24, 7693
    ori r24, r24, 47322
    sldi r24, r24, 32
    oris r24, r24, 18759
    ori r24, r24, 29436
    mulli r9, r24, -16404
    blr
    #_ REGISTER_OUT r9 0x38B6FCA069AC0450

test_int_mul_019_mulhd:
    lis r4, 0
    ori r4, r4, 0
    sldi r4, r4, 32
    oris r4, r4, 0
    ori r4, r4, 0
    lis r10, 32329
    ori r10, r10, 34064
    sldi r10, r10, 32
    oris r10, r10, 14355
    ori r10, r10, 29947
    mulhd r3, r4, r10
    blr
    #_ REGISTER_OUT r3 0x0000000000000000

test_int_mul_020_mulld:
    lis r4, 0
    ori r4, r4, 0
    sldi r4, r4, 32
    oris r4, r4, 8192
    ori r4, r4, 0
    lis r9, 30648
    ori r9, r9, 58622
    sldi r9, r9, 32
    oris r9, r9, 44745
    ori r9, r9, 50179
    lis r23, 0
    ori r23, r23, 1
    sldi r23, r23, 32
    oris r23, r23, 0
    ori r23, r23, 0
    mtxer r4
    mulld r21, r9, r23
    mfxer r3
    rlwinm r3, r3, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0xAEC9C40300000000
    #_ REGISTER_OUT r3 0x0000000020000000

test_int_mul_022_mulli:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 56999
    ori r11, r11, 1824
    mulli r27, r11, -14787
    blr
    #_ REGISTER_OUT r27 0xFFFFCDC3362F72A0

test_int_mul_024_mulhdu_rc:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 15174
    ori r17, r17, 13804
    lis r19, -20266
    ori r19, r19, 45305
    sldi r19, r19, 32
    oris r19, r19, 8590
    ori r19, r19, 28163
    mulhdu. r9, r17, r19
    mfcr r23
    blr
    #_ REGISTER_OUT r9 0x0000000028F1FABD
    #_ REGISTER_OUT r23 0x0000000040000000

test_int_mul_025_mulhd:
    lis r3, 0
    ori r3, r3, 1
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 0
    lis r10, -292
    ori r10, r10, 47768
    sldi r10, r10, 32
    oris r10, r10, 30292
    ori r10, r10, 12816
    mulhd r25, r3, r10
    blr
    #_ REGISTER_OUT r25 0xFFFFFFFFFEDCBA98

test_int_mul_026_mulhw:
    lis r26, 6177
    ori r26, r26, 29880
    sldi r26, r26, 32
    oris r26, r26, 3887
    ori r26, r26, 873
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 32767
    ori r5, r5, 65535
    mulhw r18, r26, r5
    clrldi r18, r18, 32
    blr
    #_ REGISTER_OUT r18 0x00000000079781B4

test_int_mul_027_mulhwu:
    lis r27, -1
    ori r27, r27, 65535
    sldi r27, r27, 32
    oris r27, r27, 65535
    ori r27, r27, 65534
    lis r14, -1
    ori r14, r14, 65535
    sldi r14, r14, 32
    oris r14, r14, 65535
    ori r14, r14, 65333
    mulhwu r19, r27, r14
    clrldi r19, r19, 32
    blr
    #_ REGISTER_OUT r19 0x00000000FFFFFF33

test_int_div_000_divw:
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 0
    lis r30, 32767
    ori r30, r30, 65535
    sldi r30, r30, 32
    oris r30, r30, 32768
    ori r30, r30, 0
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 19211
    ori r24, r24, 26040
    mtxer r3
    divw r4, r30, r24
    clrldi r4, r4, 32
    mfxer r6
    rlwinm r6, r6, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x00000000FFFFFFFF
    #_ REGISTER_OUT r6 0x0000000000000000

test_int_div_001_divdu_rc:
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 0
    ori r31, r31, 0
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 47668
    ori r6, r6, 48266
    lis r8, 24511
    ori r8, r8, 51536
    sldi r8, r8, 32
    oris r8, r8, 33182
    ori r8, r8, 18248
    mtxer r31
    divdu. r31, r6, r8
    mfcr r7
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r31 0x0000000000000000
    #_ REGISTER_OUT r7 0x0000000020000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_div_002_divwu:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 0
    ori r25, r25, 0
    lis r5, -1
    ori r5, r5, 65535
    sldi r5, r5, 32
    oris r5, r5, 65535
    ori r5, r5, 65535
    lis r29, -1
    ori r29, r29, 65535
    sldi r29, r29, 32
    oris r29, r29, 65535
    ori r29, r29, 65337
    mtxer r25
    divwu r29, r5, r29
    clrldi r29, r29, 32
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000001
    #_ REGISTER_OUT r31 0x0000000000000000

test_int_div_003_divd:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 8192
    ori r5, r5, 0
    lis r31, 6767
    ori r31, r31, 51478
    sldi r31, r31, 32
    oris r31, r31, 24882
    ori r31, r31, 25569
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 65535
    ori r20, r20, 65535
    mtxer r5
    divd r20, r31, r20
    mfxer r6
    rlwinm r6, r6, 0, 2, 2
    blr
    #_ REGISTER_OUT r20 0x000000001A6FC916
    #_ REGISTER_OUT r6 0x0000000020000000

test_int_div_004_divd:
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 8192
    ori r7, r7, 0
    lis r4, 291
    ori r4, r4, 17767
    sldi r4, r4, 32
    oris r4, r4, 35243
    ori r4, r4, 52719
    lis r25, -32595
    ori r25, r25, 5222
    sldi r25, r25, 32
    oris r25, r25, 54127
    ori r25, r25, 31870
    mtxer r7
    divd r18, r4, r25
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r18 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_div_005_divwu:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 0
    ori r26, r26, 0
    lis r10, 11312
    ori r10, r10, 63371
    sldi r10, r10, 32
    oris r10, r10, 65050
    ori r10, r10, 23515
    lis r6, 291
    ori r6, r6, 17767
    sldi r6, r6, 32
    oris r6, r6, 35243
    ori r6, r6, 52719
    mtxer r26
    divwu r24, r10, r6
    clrldi r24, r24, 32
    mfxer r15
    rlwinm r15, r15, 0, 2, 2
    blr
    #_ REGISTER_OUT r24 0x0000000000000001
    #_ REGISTER_OUT r15 0x0000000000000000

test_int_div_006_divw:
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 0
    ori r20, r20, 0
    lis r21, 7422
    ori r21, r21, 56574
    sldi r21, r21, 32
    oris r21, r21, 34957
    ori r21, r21, 18197
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 61959
    ori r3, r3, 47548
    mtxer r20
    divw r5, r21, r3
    clrldi r5, r5, 32
    mfxer r14
    rlwinm r14, r14, 0, 2, 2
    blr
    #_ REGISTER_OUT r5 0x0000000000000008
    #_ REGISTER_OUT r14 0x0000000000000000

test_int_div_007_divdu_rc:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    lis r4, 0
    ori r4, r4, 0
    sldi r4, r4, 32
    oris r4, r4, 32768
    ori r4, r4, 0
    lis r22, -1
    ori r22, r22, 65535
    sldi r22, r22, 32
    oris r22, r22, 0
    ori r22, r22, 0
    mtxer r28
    divdu. r16, r4, r22
    mfcr r25
    mfxer r24
    rlwinm r24, r24, 0, 2, 2
    blr
    #_ REGISTER_OUT r16 0x0000000000000000
    #_ REGISTER_OUT r25 0x0000000020000000
    #_ REGISTER_OUT r24 0x0000000000000000

test_int_div_008_divw:
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 0
    ori r24, r24, 0
    lis r8, 22594
    ori r8, r8, 15605
    sldi r8, r8, 32
    oris r8, r8, 59109
    ori r8, r8, 51452
    lis r30, -1
    ori r30, r30, 65535
    sldi r30, r30, 32
    oris r30, r30, 65535
    ori r30, r30, 32768
    mtxer r24
    divw r6, r8, r30
    clrldi r6, r6, 32
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000003234
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_div_009_divdu_rc:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 8192
    ori r14, r14, 0
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 28552
    ori r29, r29, 9668
    lis r9, 12310
    ori r9, r9, 26866
    sldi r9, r9, 32
    oris r9, r9, 56286
    ori r9, r9, 22457
    mtxer r14
    divdu. r27, r29, r9
    mfcr r30
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r27 0x0000000000000000
    #_ REGISTER_OUT r30 0x0000000020000000
    #_ REGISTER_OUT r23 0x0000000020000000

test_int_div_010_divwu:
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 0
    ori r29, r29, 0
    lis r23, 0
    ori r23, r23, 0
    sldi r23, r23, 32
    oris r23, r23, 0
    ori r23, r23, 0
    lis r28, -1
    ori r28, r28, 65535
    sldi r28, r28, 32
    oris r28, r28, 65309
    ori r28, r28, 30298
    mtxer r29
    divwu r6, r23, r28
    clrldi r6, r6, 32
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000000000
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_div_012_divdu_rc:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 0
    ori r26, r26, 0
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 32768
    ori r16, r16, 0
    lis r12, -1
    ori r12, r12, 65535
    sldi r12, r12, 32
    oris r12, r12, 65535
    ori r12, r12, 65265
    mtxer r26
    divdu. r14, r16, r12
    mfcr r7
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000000000000
    #_ REGISTER_OUT r7 0x0000000020000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_div_013_divd_rc:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 0
    ori r26, r26, 0
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 63447
    ori r14, r14, 45724
    lis r4, -26474
    ori r4, r4, 28310
    sldi r4, r4, 32
    oris r4, r4, 34048
    ori r4, r4, 20753
    mtxer r26
    divd. r5, r14, r4
    mfcr r22
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r5 0x0000000000000000
    #_ REGISTER_OUT r22 0x0000000020000000
    #_ REGISTER_OUT r9 0x0000000000000000

test_int_div_014_divwu:
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 0
    ori r16, r16, 0
    lis r19, 16372
    ori r19, r19, 28583
    sldi r19, r19, 32
    oris r19, r19, 31781
    ori r19, r19, 12299
    lis r9, -2332
    ori r9, r9, 49669
    sldi r9, r9, 32
    oris r9, r9, 37396
    ori r9, r9, 47247
    mtxer r16
    divwu r9, r19, r9
    clrldi r9, r9, 32
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r9 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000000000000

test_int_div_015_divw:
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 0
    lis r12, 32767
    ori r12, r12, 65535
    sldi r12, r12, 32
    oris r12, r12, 65535
    ori r12, r12, 65535
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 31404
    ori r6, r6, 65010
    mtxer r3
    divw r3, r12, r6
    clrldi r3, r3, 32
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_div_016_divdu:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    lis r30, -1
    ori r30, r30, 65535
    sldi r30, r30, 32
    oris r30, r30, 65535
    ori r30, r30, 65492
    lis r9, -1
    ori r9, r9, 65535
    sldi r9, r9, 32
    oris r9, r9, 65535
    ori r9, r9, 65535
    mtxer r28
    divdu r15, r30, r9
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r15 0x0000000000000000
    #_ REGISTER_OUT r10 0x0000000000000000

test_int_div_017_divwu:
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 8192
    ori r14, r14, 0
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 27689
    ori r28, r28, 38399
    lis r27, -29805
    ori r27, r27, 12395
    sldi r27, r27, 32
    oris r27, r27, 6650
    ori r27, r27, 28489
    mtxer r14
    divwu r19, r28, r27
    clrldi r19, r19, 32
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000000004
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_div_018_divd_rc:
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 8192
    ori r16, r16, 0
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 47838
    ori r26, r26, 21850
    lis r8, -18583
    ori r8, r8, 58941
    sldi r8, r8, 32
    oris r8, r8, 34872
    ori r8, r8, 42216
    mtxer r16
    divd. r25, r26, r8
    mfcr r30
    mfxer r17
    rlwinm r17, r17, 0, 2, 2
    blr
    #_ REGISTER_OUT r25 0x0000000000000000
    #_ REGISTER_OUT r30 0x0000000020000000
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_div_019_divw:
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 8192
    ori r15, r15, 0
    lis r17, -1
    ori r17, r17, 65535
    sldi r17, r17, 32
    oris r17, r17, 65535
    ori r17, r17, 65534
    lis r22, 0
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 53057
    ori r22, r22, 53918
    mtxer r15
    divw r3, r17, r22
    clrldi r3, r3, 32
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r31 0x0000000020000000

test_int_div_020_divwu:
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 0
    ori r5, r5, 0
    lis r24, 29073
    ori r24, r24, 34119
    sldi r24, r24, 32
    oris r24, r24, 61083
    ori r24, r24, 62678
    lis r14, 23000
    ori r14, r14, 49941
    sldi r14, r14, 32
    oris r14, r14, 56450
    ori r14, r14, 27992
    mtxer r5
    divwu r22, r24, r14
    clrldi r22, r22, 32
    mfxer r3
    rlwinm r3, r3, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000001
    #_ REGISTER_OUT r3 0x0000000000000000

test_int_div_021_divd:
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 8192
    ori r7, r7, 0
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 31517
    ori r24, r24, 53728
    lis r20, 32767
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 32768
    ori r20, r20, 0
    mtxer r7
    divd r29, r24, r20
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000000
    #_ REGISTER_OUT r23 0x0000000020000000

test_int_div_022_divdu:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 0
    ori r17, r17, 0
    lis r27, -292
    ori r27, r27, 47768
    sldi r27, r27, 32
    oris r27, r27, 30292
    ori r27, r27, 12816
    lis r3, -1
    ori r3, r3, 65535
    sldi r3, r3, 32
    oris r3, r3, 65535
    ori r3, r3, 65278
    mtxer r17
    divdu r17, r27, r3
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0x0000000000000000
    #_ REGISTER_OUT r11 0x0000000000000000

test_int_div_023_divw:
    lis r22, 0
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 0
    ori r22, r22, 0
    lis r21, 0
    ori r21, r21, 0
    sldi r21, r21, 32
    oris r21, r21, 65535
    ori r21, r21, 65535
    lis r16, 291
    ori r16, r16, 17767
    sldi r16, r16, 32
    oris r16, r16, 35243
    ori r16, r16, 52719
    mtxer r22
    divw r6, r21, r16
    clrldi r6, r6, 32
    mfxer r7
    rlwinm r7, r7, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000000000
    #_ REGISTER_OUT r7 0x0000000000000000

test_int_div_024_divw:
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 0
    lis r15, -1
    ori r15, r15, 65535
    sldi r15, r15, 32
    oris r15, r15, 65535
    ori r15, r15, 65317
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 25090
    ori r19, r19, 42131
    mtxer r27
    divw r7, r15, r19
    clrldi r7, r7, 32
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r7 0x0000000000000000
    #_ REGISTER_OUT r26 0x0000000000000000

test_int_cmp_000_cmpldi:
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 0
    ori r7, r7, 0
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 40276
    ori r16, r16, 62437
    mtxer r7
    cmpldi 4, r16, 42888
    mfcr r8
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r8 0x0000000000004000
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_cmp_001_cmpld:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 8192
    ori r11, r11, 0
    lis r16, 5483
    ori r16, r16, 49789
    sldi r16, r16, 32
    oris r16, r16, 27588
    ori r16, r16, 43929
    lis r6, -292
    ori r6, r6, 47768
    sldi r6, r6, 32
    oris r6, r6, 30292
    ori r6, r6, 12816
    mtxer r11
    cmpld 2, r16, r6
    mfcr r30
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r30 0x0000000000800000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_cmp_002_cmpdi:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 0
    ori r11, r11, 0
    lis r31, -1
    ori r31, r31, 65535
    sldi r31, r31, 32
    oris r31, r31, 32768
    ori r31, r31, 0
    mtxer r11
    cmpdi 1, r31, 8894
    mfcr r14
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000008000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_cmp_003_cmpw:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 8192
    ori r28, r28, 0
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 45990
    ori r17, r17, 26887
    lis r26, -4046
    ori r26, r26, 24513
    sldi r26, r26, 32
    oris r26, r26, 45990
    ori r26, r26, 26887
    mtxer r28
    cmpw 4, r17, r26
    mfcr r19
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000002000
    #_ REGISTER_OUT r11 0x0000000020000000

test_int_cmp_004_cmplw:
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 8192
    ori r29, r29, 0
    lis r31, 20815
    ori r31, r31, 8507
    sldi r31, r31, 32
    oris r31, r31, 45341
    ori r31, r31, 34251
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 0
    ori r18, r18, 124
    mtxer r29
    cmplw 0, r31, r18
    mfcr r19
    mfxer r28
    rlwinm r28, r28, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000040000000
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_cmp_005_cmpwi:
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 0
    lis r18, 0
    ori r18, r18, 1
    sldi r18, r18, 32
    oris r18, r18, 0
    ori r18, r18, 0
    mtxer r3
    cmpwi 5, r18, -32768
    mfcr r5
    mfxer r30
    rlwinm r30, r30, 0, 2, 2
    blr
    #_ REGISTER_OUT r5 0x0000000000000400
    #_ REGISTER_OUT r30 0x0000000000000000

test_int_cmp_006_cmpd:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 8192
    ori r26, r26, 0
    lis r16, 19981
    ori r16, r16, 61731
    sldi r16, r16, 32
    oris r16, r16, 19770
    ori r16, r16, 10523
    lis r29, -3176
    ori r29, r29, 24814
    sldi r29, r29, 32
    oris r29, r29, 19770
    ori r29, r29, 10523
    mtxer r26
    cmpd 7, r16, r29
    mfcr r22
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000004
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_cmp_007_cmplwi:
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 0
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 0
    ori r19, r19, 23547
    mtxer r3
    cmplwi 7, r19, 23546
    mfcr r22
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000004
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_cmp_008_cmpdi:
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 8192
    ori r10, r10, 0
    lis r9, -19969
    ori r9, r9, 9784
    sldi r9, r9, 32
    oris r9, r9, 55087
    ori r9, r9, 17615
    mtxer r10
    cmpdi 4, r9, 16203
    mfcr r11
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000008000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_cmp_009_cmplwi:
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 8192
    ori r24, r24, 0
    lis r11, -23025
    ori r11, r11, 30717
    sldi r11, r11, 32
    oris r11, r11, 52992
    ori r11, r11, 34526
    mtxer r24
    cmplwi 7, r11, 32768
    mfcr r4
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x0000000000000004
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_cmp_010_cmpw:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 8192
    ori r11, r11, 0
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 0
    ori r20, r20, 157
    lis r12, 0
    ori r12, r12, 0
    sldi r12, r12, 32
    oris r12, r12, 0
    ori r12, r12, 157
    mtxer r11
    cmpw 6, r20, r12
    mfcr r3
    mfxer r28
    rlwinm r28, r28, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000020
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_cmp_011_cmpldi:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 8192
    ori r19, r19, 0
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 44221
    ori r24, r24, 43114
    mtxer r19
    cmpldi 1, r24, 43469
    mfcr r21
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0x0000000004000000
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_cmp_012_cmpld:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 8192
    ori r17, r17, 0
    lis r22, -1
    ori r22, r22, 65535
    sldi r22, r22, 32
    oris r22, r22, 49362
    ori r22, r22, 37620
    lis r4, -1
    ori r4, r4, 65535
    sldi r4, r4, 32
    oris r4, r4, 49362
    ori r4, r4, 37619
    mtxer r17
    cmpld 6, r22, r4
    mfcr r14
    mfxer r18
    rlwinm r18, r18, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000000000040
    #_ REGISTER_OUT r18 0x0000000020000000

test_int_cmp_013_cmplw:
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 8192
    ori r11, r11, 0
    lis r6, -15729
    ori r6, r6, 15838
    sldi r6, r6, 32
    oris r6, r6, 57886
    ori r6, r6, 58703
    lis r3, -12108
    ori r3, r3, 31206
    sldi r3, r3, 32
    oris r3, r3, 43665
    ori r3, r3, 48802
    mtxer r11
    cmplw 2, r6, r3
    mfcr r29
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000400000
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_cmp_014_cmpd:
    lis r19, 0
    ori r19, r19, 0
    sldi r19, r19, 32
    oris r19, r19, 0
    ori r19, r19, 0
    lis r22, 0
    ori r22, r22, 0
    sldi r22, r22, 32
    oris r22, r22, 41845
    ori r22, r22, 61960
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 41845
    ori r28, r28, 61961
    mtxer r19
    cmpd 7, r22, r28
    mfcr r26
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r26 0x0000000000000008
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_cmp_015_cmpwi:
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 8192
    ori r10, r10, 0
    lis r4, 19989
    ori r4, r4, 44729
    sldi r4, r4, 32
    oris r4, r4, 11007
    ori r4, r4, 48452
    mtxer r10
    cmpwi 4, r4, 18517
    mfcr r21
    mfxer r12
    rlwinm r12, r12, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0x0000000000004000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_cmp_016_cmpwi:
    lis r21, 0
    ori r21, r21, 0
    sldi r21, r21, 32
    oris r21, r21, 0
    ori r21, r21, 0
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 0
    ori r18, r18, 28333
    mtxer r21
    cmpwi 6, r18, 28334
    mfcr r29
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000080
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_cmp_017_cmpd:
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 0
    ori r28, r28, 0
    lis r9, 0
    ori r9, r9, 0
    sldi r9, r9, 32
    oris r9, r9, 40015
    ori r9, r9, 17821
    lis r8, -29387
    ori r8, r8, 36974
    sldi r8, r8, 32
    oris r8, r8, 64510
    ori r8, r8, 57145
    mtxer r28
    cmpd 0, r9, r8
    mfcr r20
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r20 0x0000000040000000
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_cmp_018_cmpld:
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 8192
    ori r17, r17, 0
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 0
    ori r5, r5, 202
    lis r18, 22046
    ori r18, r18, 2454
    sldi r18, r18, 32
    oris r18, r18, 0
    ori r18, r18, 202
    mtxer r17
    cmpld 1, r5, r18
    mfcr r14
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000008000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_cmp_019_cmpdi:
    lis r25, 0
    ori r25, r25, 0
    sldi r25, r25, 32
    oris r25, r25, 8192
    ori r25, r25, 0
    lis r15, -1
    ori r15, r15, 65535
    sldi r15, r15, 32
    oris r15, r15, 65535
    ori r15, r15, 32768
    mtxer r25
    cmpdi 4, r15, -32768
    mfcr r18
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r18 0x0000000000002000
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_cmp_020_cmpw:
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 8192
    ori r24, r24, 0
    lis r19, -1
    ori r19, r19, 65535
    sldi r19, r19, 32
    oris r19, r19, 65535
    ori r19, r19, 65339
    lis r7, 30868
    ori r7, r7, 19978
    sldi r7, r7, 32
    oris r7, r7, 42906
    ori r7, r7, 26251
    mtxer r24
    cmpw 1, r19, r7
    mfcr r10
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r10 0x0000000004000000
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_cmp_021_cmplw:
    lis r26, 0
    ori r26, r26, 0
    sldi r26, r26, 32
    oris r26, r26, 8192
    ori r26, r26, 0
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 0
    ori r31, r31, 1
    lis r3, 2341
    ori r3, r3, 39996
    sldi r3, r3, 32
    oris r3, r3, 0
    ori r3, r3, 1
    mtxer r26
    cmplw 3, r31, r3
    mfcr r19
    mfxer r25
    rlwinm r25, r25, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000020000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_cmp_022_cmplwi:
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 0
    ori r24, r24, 0
    lis r3, 9742
    ori r3, r3, 10004
    sldi r3, r3, 32
    oris r3, r3, 65535
    ori r3, r3, 65535
    mtxer r24
    cmplwi 1, r3, 21873
    mfcr r17
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0x0000000004000000
    #_ REGISTER_OUT r10 0x0000000000000000

test_int_cmp_023_cmpldi:
    lis r16, 0
    ori r16, r16, 0
    sldi r16, r16, 32
    oris r16, r16, 8192
    ori r16, r16, 0
    lis r26, -17224
    ori r26, r26, 64354
    sldi r26, r26, 32
    oris r26, r26, 32153
    ori r26, r26, 15379
    mtxer r16
    cmpldi 5, r26, 58697
    mfcr r11
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000000400
    #_ REGISTER_OUT r31 0x0000000020000000

test_load_store_000_stw:
    #_ MEMORY_IN 1000CE60 C0A9C57D 47CBAA0F D251FBBA ADAE9170 6C74C588 BB435C12 07D6E499 8DFEF0B0
    lis r19, 32767
    ori r19, r19, 65535
    sldi r19, r19, 32
    oris r19, r19, 65535
    ori r19, r19, 65535
    lis r23, 0
    ori r23, r23, 0
    sldi r23, r23, 32
    oris r23, r23, 4096
    ori r23, r23, 52871
    stw r19, -34(r23)
    blr
    #_ MEMORY_OUT 1000CE60 C0A9C57D 47FFFFFF FF51FBBA ADAE9170 6C74C588 BB435C12 07D6E499 8DFEF0B0

test_load_store_001_lbzu:
    #_ MEMORY_IN 1000F500 0821ADCA AD3002D4 71EECE07 D6BC1BC0 2DD1EDB8 68560E79 B4C1B105 94C642CD
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 4096
    ori r3, r3, 62745
    lbzu r4, -7(r3)
    blr
    #_ REGISTER_OUT r4 0x00000000000000ED
    #_ REGISTER_OUT r3 0x000000001000F512

test_load_store_002_stbu:
    #_ MEMORY_IN 1000A750 B8955982 45F6ADF7 4D6270FA 0B245176 5A1A4578 B09EF2EB 3D8488C1 F98C58B7
    lis r16, 16790
    ori r16, r16, 58079
    sldi r16, r16, 32
    oris r16, r16, 9232
    ori r16, r16, 6780
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 4096
    ori r31, r31, 42809
    stbu r16, 29(r31)
    blr
    #_ MEMORY_OUT 1000A750 B8955982 45F67CF7 4D6270FA 0B245176 5A1A4578 B09EF2EB 3D8488C1 F98C58B7
    #_ REGISTER_OUT r31 0x000000001000A756

test_load_store_003_lwa:
    #_ MEMORY_IN 10003F50 74862DD7 5DA15209 0C88DCF2 FF525649 773F4E89 F2C10846 372E8AE6 CB0133FC
    lis r10, 0
    ori r10, r10, 0
    sldi r10, r10, 32
    oris r10, r10, 4096
    ori r10, r10, 16255
    lwa r26, -24(r10)
    blr
    #_ REGISTER_OUT r26 0x0000000046372E8A

test_load_store_004_sth:
    #_ MEMORY_IN 1000BB10 21188BE0 FA1A9680 D664EC73 A66AD484 F5580A8D 899055BB E4F7A2DB 28EA83B3
    lis r20, 0
    ori r20, r20, 0
    sldi r20, r20, 32
    oris r20, r20, 36446
    ori r20, r20, 45310
    lis r8, 0
    ori r8, r8, 0
    sldi r8, r8, 32
    oris r8, r8, 4096
    ori r8, r8, 47927
    sth r20, -15(r8)
    blr
    #_ MEMORY_OUT 1000BB10 21188BE0 FA1A9680 D664EC73 A66AD484 F5580A8D 899055BB B0FEA2DB 28EA83B3

test_load_store_005_lwzx:
    #_ MEMORY_IN 10002D40 94891EEE 3658E89A 624FEACB 2C74C9AC 6F0494DE 0ED02D4E EDBF4444 55C83AE8
    lis r5, 0
    ori r5, r5, 0
    sldi r5, r5, 32
    oris r5, r5, 4096
    ori r5, r5, 11569
    lis r9, 0
    ori r9, r9, 0
    sldi r9, r9, 32
    oris r9, r9, 0
    ori r9, r9, 43
    lwzx r15, r5, r9
    blr
    #_ REGISTER_OUT r15 0x0000000055C83AE8

test_load_store_006_stwx:
    #_ MEMORY_IN 1000CD40 9F069DD7 63C22021 50845A2D A66DDDA4 648E9D79 C67E6874 20D4EC50 971D3B25
    lis r27, -21015
    ori r27, r27, 20858
    sldi r27, r27, 32
    oris r27, r27, 52361
    ori r27, r27, 48715
    lis r29, 0
    ori r29, r29, 0
    sldi r29, r29, 32
    oris r29, r29, 4096
    ori r29, r29, 52570
    lis r21, -1
    ori r21, r21, 65535
    sldi r21, r21, 32
    oris r21, r21, 65535
    ori r21, r21, 65526
    stwx r27, r29, r21
    blr
    #_ MEMORY_OUT 1000CD40 9F069DD7 63C22021 50845A2D A66DDDA4 CC89BE4B C67E6874 20D4EC50 971D3B25

test_load_store_007_std:
    #_ MEMORY_IN 1000E510 41095D1F 1366C204 573CEA7D 4B40F596 E27FC13D 0E2BB99F 106F46FA F829B20D
    lis r18, 0
    ori r18, r18, 0
    sldi r18, r18, 32
    oris r18, r18, 8209
    ori r18, r18, 54803
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 4096
    ori r27, r27, 58596
    std r18, 44(r27)
    blr
    #_ MEMORY_OUT 1000E510 00000000 2011D613 573CEA7D 4B40F596 E27FC13D 0E2BB99F 106F46FA F829B20D

test_load_store_008_ldx:
    #_ MEMORY_IN 1000A520 5B5B0595 B25B0508 88144DA3 943E29E9 0FB06FA0 3586334E DE8A424F FC8D96DD
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 4096
    ori r3, r3, 42278
    lis r17, -1
    ori r17, r17, 65535
    sldi r17, r17, 32
    oris r17, r17, 65535
    ori r17, r17, 65530
    ldx r3, r3, r17
    blr
    #_ REGISTER_OUT r3 0x5B5B0595B25B0508

test_load_store_009_sthux:
    #_ MEMORY_IN 10003910 73A7C55A 6D1C4C57 EE1218CB 150E943B F11267A1 88AF7046 EF690CD0 B1D1F569
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 19208
    ori r14, r14, 2529
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 4096
    ori r17, r17, 14567
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 0
    ori r15, r15, 51
    sthux r14, r17, r15
    blr
    #_ MEMORY_OUT 10003910 73A7C55A 6D1C4C57 EE1209E1 150E943B F11267A1 88AF7046 EF690CD0 B1D1F569
    #_ REGISTER_OUT r17 0x000000001000391A

test_load_store_010_stbx:
    #_ MEMORY_IN 1000A860 A42B8915 7DB11E12 FDFC9CFA E0EB579F 293A1C4B D0DE21BF F576BCBD E1D6B422
    #_ REGISTER_IN r0 0xBCD829A1D8AD6123
    lis r11, -32768
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 65535
    ori r11, r11, 65535
    lis r17, 0
    ori r17, r17, 0
    sldi r17, r17, 32
    oris r17, r17, 4096
    ori r17, r17, 43121
    stbx r11, 0, r17
    blr
    #_ MEMORY_OUT 1000A860 A42B8915 7DB11E12 FDFC9CFA E0EB579F 29FF1C4B D0DE21BF F576BCBD E1D6B422

test_load_store_011_lha:
    #_ MEMORY_IN 10003520 8E094615 DDE8B921 87F578C7 CFB2E0D6 56932A0E FEF51806 47F1D111 577C8BB3
    lis r15, 0
    ori r15, r15, 0
    sldi r15, r15, 32
    oris r15, r15, 4096
    ori r15, r15, 13541
    lha r23, 62(r15)
    blr
    #_ REGISTER_OUT r23 0x00000000000015DD

test_load_store_012_ldu:
    #_ MEMORY_IN 10008670 20A44DDE 28965991 878B4851 C1720BDA 8599FE5F 0AF501F3 7275C0D6 65672511
    lis r7, 0
    ori r7, r7, 0
    sldi r7, r7, 32
    oris r7, r7, 4096
    ori r7, r7, 34460
    ldu r19, -36(r7)
    blr
    #_ REGISTER_OUT r19 0x878B4851C1720BDA
    #_ REGISTER_OUT r7 0x0000000010008678

test_load_store_013_stb:
    lis r11, 10204
    ori r11, r11, 59083
    sldi r11, r11, 32
    oris r11, r11, 20297
    ori r11, r11, 4134
    lis r16, -1291
    ori r16, r16, 8049
    sldi r16, r16, 32
    oris r16, r16, 39074
    ori r16, r16, 19552
    std r11, -16(r1)
    lwz r6, -12(r1)
    lbz r8, -16(r1)
    lhz r31, -10(r1)
    lwa r23, -16(r1)
    stb r16, -15(r1)
    ld r29, -16(r1)
    blr
    #_ REGISTER_OUT r6 0x000000004F491026
    #_ REGISTER_OUT r8 0x0000000000000027
    #_ REGISTER_OUT r31 0x0000000000001026
    #_ REGISTER_OUT r23 0x0000000027DCE6CB
    #_ REGISTER_OUT r29 0x2760E6CB4F491026

test_load_store_014_lhzx:
    #_ MEMORY_IN 1000EC60 191B7EE4 A1D24CFB 5B9F32CC F65DF35A D6C4F854 F8E954DC 6C9FC114 FCB2B379
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 4096
    ori r24, r24, 60518
    lis r27, 0
    ori r27, r27, 0
    sldi r27, r27, 32
    oris r27, r27, 0
    ori r27, r27, 0
    lhzx r22, r24, r27
    blr
    #_ REGISTER_OUT r22 0x0000000000004CFB

test_load_store_015_stdux:
    #_ MEMORY_IN 1000FD50 0F2F4DB8 BC6724D5 0B979506 25F1E13E FABA570C D89F8C09 0BC1DFC3 0D3C36BF
    lis r25, -1492
    ori r25, r25, 22508
    sldi r25, r25, 32
    oris r25, r25, 54403
    ori r25, r25, 43835
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 4096
    ori r24, r24, 64875
    lis r12, -1
    ori r12, r12, 65535
    sldi r12, r12, 32
    oris r12, r12, 65535
    ori r12, r12, 65521
    stdux r25, r24, r12
    blr
    #_ MEMORY_OUT 1000FD50 0F2F4DB8 BC6724D5 0B979506 FA2C57EC D483AB3B D89F8C09 0BC1DFC3 0D3C36BF
    #_ REGISTER_OUT r24 0x000000001000FD5C

test_load_store_016_lwbrx:
    #_ MEMORY_IN 10007F30 EAAC2D0E 1FCAE817 B6D18C2E 0503D6C9 0AA55EB9 6C55CF66 12B7FF57 6891747A
    lis r12, 0
    ori r12, r12, 0
    sldi r12, r12, 32
    oris r12, r12, 4096
    ori r12, r12, 32596
    lis r29, -1
    ori r29, r29, 65535
    sldi r29, r29, 32
    oris r29, r29, 65535
    ori r29, r29, 65512
    lwbrx r27, r12, r29
    blr
    #_ REGISTER_OUT r27 0x00000000C9D60305

test_load_store_017_stwu:
    #_ MEMORY_IN 10008A20 6854B816 F4D0CB9B DDC7AD1A 80CAFEF8 01C4613A 8BC59EB3 4AF2C493 4FAC758D
    lis r14, 0
    ori r14, r14, 0
    sldi r14, r14, 32
    oris r14, r14, 32768
    ori r14, r14, 0
    lis r24, 0
    ori r24, r24, 0
    sldi r24, r24, 32
    oris r24, r24, 4096
    ori r24, r24, 35336
    stwu r14, 44(r24)
    blr
    #_ MEMORY_OUT 10008A20 6854B816 F4D0CB9B DDC7AD1A 80CAFEF8 01C4613A 80000000 4AF2C493 4FAC758D
    #_ REGISTER_OUT r24 0x0000000010008A34

test_load_store_018_stbux:
    #_ MEMORY_IN 10006120 E042E1FC BDECA090 AF252BBF 8B91BF9C 3855CD60 581084AD 53BC07A4 FB0FED27
    lis r9, -29192
    ori r9, r9, 12046
    sldi r9, r9, 32
    oris r9, r9, 16224
    ori r9, r9, 59375
    lis r11, 0
    ori r11, r11, 0
    sldi r11, r11, 32
    oris r11, r11, 4096
    ori r11, r11, 24858
    lis r31, 0
    ori r31, r31, 0
    sldi r31, r31, 32
    oris r31, r31, 0
    ori r31, r31, 19
    stbux r9, r11, r31
    blr
    #_ MEMORY_OUT 10006120 E042E1FC BDECA090 AF252BBF 8BEFBF9C 3855CD60 581084AD 53BC07A4 FB0FED27
    #_ REGISTER_OUT r11 0x000000001000612D

test_load_store_019_ldux:
    #_ MEMORY_IN 10007130 72566525 ED257017 EC1DA6CF 8BF5E039 6CCCA1BB 99D392C7 6C5509B1 F09E4EF1
    lis r6, 0
    ori r6, r6, 0
    sldi r6, r6, 32
    oris r6, r6, 4096
    ori r6, r6, 29015
    lis r20, -1
    ori r20, r20, 65535
    sldi r20, r20, 32
    oris r20, r20, 65535
    ori r20, r20, 65505
    ldux r12, r6, r20
    blr
    #_ REGISTER_OUT r12 0xEC1DA6CF8BF5E039
    #_ REGISTER_OUT r6 0x0000000010007138

test_load_store_020_lhz:
    #_ MEMORY_IN 1000C810 A048286A E9C913C3 6435F11F 899AE5DA 81514690 2F7921E1 EF686A2E 68F48DB7
    lis r3, 0
    ori r3, r3, 0
    sldi r3, r3, 32
    oris r3, r3, 4096
    ori r3, r3, 51265
    lhz r25, -21(r3)
    blr
    #_ REGISTER_OUT r25 0x00000000000068F4

test_load_store_021_lhau:
    #_ MEMORY_IN 1000B430 54D937B5 813DCB66 E2429044 F3C16B31 4974ED68 E54ED5BC 8386C8AD D0843805
    lis r30, 0
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 4096
    ori r30, r30, 46143
    lhau r22, 13(r30)
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFFFFFD084
    #_ REGISTER_OUT r30 0x000000001000B44C

test_load_store_022_lbz:
    #_ MEMORY_IN 10001210 593766E0 1A419241 2C4FA018 2BF96C87 FFDB1614 AE12BB2C 99A5393F 2A462858
    lis r28, 0
    ori r28, r28, 0
    sldi r28, r28, 32
    oris r28, r28, 4096
    ori r28, r28, 4672
    lbz r12, -39(r28)
    blr
    #_ REGISTER_OUT r12 0x000000000000004F

test_load_store_023_lwzux:
    #_ MEMORY_IN 1000D570 B4610A67 5D726D29 998A007A 9B3CE64A 9D36C358 436D143E 07DFBD2F E641185E
    lis r30, 0
    ori r30, r30, 0
    sldi r30, r30, 32
    oris r30, r30, 4096
    ori r30, r30, 54681
    lis r14, -1
    ori r14, r14, 65535
    sldi r14, r14, 32
    oris r14, r14, 65535
    ori r14, r14, 65498
    lwzux r31, r30, r14
    blr
    #_ REGISTER_OUT r31 0x00000000675D726D
    #_ REGISTER_OUT r30 0x000000001000D573
