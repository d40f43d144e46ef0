# Random int_div cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_div_000_divw:
    #_ REGISTER_IN r3 0
    #_ REGISTER_IN r30 0x7FFFFFFF80000000
    #_ REGISTER_IN r24 0x000000004B0B65B8
    mtxer r3
    divw r4, r30, r24
    clrldi r4, r4, 32
    mfxer r6
    rlwinm r6, r6, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x00000000FFFFFFFF
    #_ REGISTER_OUT r6 0x0000000000000000

test_int_div_001_divdu_rc:
    #_ REGISTER_IN r31 0x0000000000000000
    #_ REGISTER_IN r6 0x00000000BA34BC8A
    #_ REGISTER_IN r8 0x5FBFC950819E4748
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
    #_ REGISTER_IN r25 0
    #_ REGISTER_IN r5 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r29 0xFFFFFFFFFFFFFF39
    mtxer r25
    divwu r29, r5, r29
    clrldi r29, r29, 32
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000001
    #_ REGISTER_OUT r31 0x0000000000000000

test_int_div_003_divd:
    #_ REGISTER_IN r5 0x0000000020000000
    #_ REGISTER_IN r31 0x1A6FC916613263E1
    #_ REGISTER_IN r20 0x00000000FFFFFFFF
    mtxer r5
    divd r20, r31, r20
    mfxer r6
    rlwinm r6, r6, 0, 2, 2
    blr
    #_ REGISTER_OUT r20 0x000000001A6FC916
    #_ REGISTER_OUT r6 0x0000000020000000

test_int_div_004_divd:
    #_ REGISTER_IN r7 0x0000000020000000
    #_ REGISTER_IN r4 0x0123456789ABCDEF
    #_ REGISTER_IN r25 0x80AD1466D36F7C7E
    mtxer r7
    divd r18, r4, r25
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r18 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_div_005_divwu:
    #_ REGISTER_IN r26 0x0000000000000000
    #_ REGISTER_IN r10 0x2C30F78BFE1A5BDB
    #_ REGISTER_IN r6 0x0123456789ABCDEF
    mtxer r26
    divwu r24, r10, r6
    clrldi r24, r24, 32
    mfxer r15
    rlwinm r15, r15, 0, 2, 2
    blr
    #_ REGISTER_OUT r24 0x0000000000000001
    #_ REGISTER_OUT r15 0x0000000000000000

test_int_div_006_divw:
    #_ REGISTER_IN r20 0x0000000000000000
    #_ REGISTER_IN r21 0x1CFEDCFE888D4715
    #_ REGISTER_IN r3 0x00000000F207B9BC
    mtxer r20
    divw r5, r21, r3
    clrldi r5, r5, 32
    mfxer r14
    rlwinm r14, r14, 0, 2, 2
    blr
    #_ REGISTER_OUT r5 0x0000000000000008
    #_ REGISTER_OUT r14 0x0000000000000000

test_int_div_007_divdu_rc:
    #_ REGISTER_IN r28 0x0000000000000000
    #_ REGISTER_IN r4 0x0000000080000000
    #_ REGISTER_IN r22 0xFFFFFFFF00000000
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
    #_ REGISTER_IN r24 0
    #_ REGISTER_IN r8 0x58423CF5E6E5C8FC
    #_ REGISTER_IN r30 0xFFFFFFFFFFFF8000
    mtxer r24
    divw r6, r8, r30
    clrldi r6, r6, 32
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000003234
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_div_009_divdu_rc:
    #_ REGISTER_IN r14 0x0000000020000000
    #_ REGISTER_IN r29 0x000000006F8825C4
    #_ REGISTER_IN r9 0x301668F2DBDE57B9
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
    #_ REGISTER_IN r29 0
    #_ REGISTER_IN r23 0x0000000000000000
    #_ REGISTER_IN r28 0xFFFFFFFFFF1D765A
    mtxer r29
    divwu r6, r23, r28
    clrldi r6, r6, 32
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000000000
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_div_012_divdu_rc:
    #_ REGISTER_IN r26 0x0000000000000000
    #_ REGISTER_IN r16 0x0000000080000000
    #_ REGISTER_IN r12 0xFFFFFFFFFFFFFEF1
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
    #_ REGISTER_IN r26 0x0000000000000000
    #_ REGISTER_IN r14 0x00000000F7D7B29C
    #_ REGISTER_IN r4 0x98966E9685005111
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
    #_ REGISTER_IN r16 0x0000000000000000
    #_ REGISTER_IN r19 0x3FF46FA77C25300B
    #_ REGISTER_IN r9 0xF6E4C2059214B88F
    mtxer r16
    divwu r9, r19, r9
    clrldi r9, r9, 32
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r9 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000000000000

test_int_div_015_divw:
    #_ REGISTER_IN r3 0x0000000000000000
    #_ REGISTER_IN r12 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r6 0x000000007AACFDF2
    mtxer r3
    divw r3, r12, r6
    clrldi r3, r3, 32
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_div_016_divdu:
    #_ REGISTER_IN r28 0x0000000000000000
    #_ REGISTER_IN r30 0xFFFFFFFFFFFFFFD4
    #_ REGISTER_IN r9 0xFFFFFFFFFFFFFFFF
    mtxer r28
    divdu r15, r30, r9
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r15 0x0000000000000000
    #_ REGISTER_OUT r10 0x0000000000000000

test_int_div_017_divwu:
    #_ REGISTER_IN r14 0x0000000020000000
    #_ REGISTER_IN r28 0x000000006C2995FF
    #_ REGISTER_IN r27 0x8B93306B19FA6F49
    mtxer r14
    divwu r19, r28, r27
    clrldi r19, r19, 32
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000000004
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_div_018_divd_rc:
    #_ REGISTER_IN r16 0x0000000020000000
    #_ REGISTER_IN r26 0x00000000BADE555A
    #_ REGISTER_IN r8 0xB769E63D8838A4E8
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
    #_ REGISTER_IN r15 0x0000000020000000
    #_ REGISTER_IN r17 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_IN r22 0x00000000CF41D29E
    mtxer r15
    divw r3, r17, r22
    clrldi r3, r3, 32
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r31 0x0000000020000000

test_int_div_020_divwu:
    #_ REGISTER_IN r5 0
    #_ REGISTER_IN r24 0x71918547EE9BF4D6
    #_ REGISTER_IN r14 0x59D8C315DC826D58
    mtxer r5
    divwu r22, r24, r14
    clrldi r22, r22, 32
    mfxer r3
    rlwinm r3, r3, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000001
    #_ REGISTER_OUT r3 0x0000000000000000

test_int_div_021_divd:
    #_ REGISTER_IN r7 0x0000000020000000
    #_ REGISTER_IN r24 0x000000007B1DD1E0
    #_ REGISTER_IN r20 0x7FFFFFFF80000000
    mtxer r7
    divd r29, r24, r20
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000000
    #_ REGISTER_OUT r23 0x0000000020000000

test_int_div_022_divdu:
    #_ REGISTER_IN r17 0x0000000000000000
    #_ REGISTER_IN r27 0xFEDCBA9876543210
    #_ REGISTER_IN r3 0xFFFFFFFFFFFFFEFE
    mtxer r17
    divdu r17, r27, r3
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0x0000000000000000
    #_ REGISTER_OUT r11 0x0000000000000000

test_int_div_023_divw:
    #_ REGISTER_IN r22 0x0000000000000000
    #_ REGISTER_IN r21 0x00000000FFFFFFFF
    #_ REGISTER_IN r16 0x0123456789ABCDEF
    mtxer r22
    divw r6, r21, r16
    clrldi r6, r6, 32
    mfxer r7
    rlwinm r7, r7, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x0000000000000000
    #_ REGISTER_OUT r7 0x0000000000000000

test_int_div_024_divw:
    #_ REGISTER_IN r27 0x0000000000000000
    #_ REGISTER_IN r15 0xFFFFFFFFFFFFFF25
    #_ REGISTER_IN r19 0x000000006202A493
    mtxer r27
    divw r7, r15, r19
    clrldi r7, r7, 32
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r7 0x0000000000000000
    #_ REGISTER_OUT r26 0x0000000000000000

