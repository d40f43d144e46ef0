# Random int_shift cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_shift_000_srawi:
    #_ REGISTER_IN r10 0x0000000020000000
    #_ REGISTER_IN r27 0x97A3FD9E3F68CB4B
    mtxer r10
    srawi r6, r27, 14
    mfxer r25
    rlwinm r25, r25, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x000000000000FDA3
    #_ REGISTER_OUT r25 0x0000000000000000

test_int_shift_001_srad_rc:
    #_ REGISTER_IN r14 0x0000000020000000
    #_ REGISTER_IN r31 0x0000000000008000
    #_ REGISTER_IN r27 0x000000000000007D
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
    #_ REGISTER_IN r30 0xFFFFFFFF00000000
    #_ REGISTER_IN r10 0x000000000000006C
    srw. r3, r30, r10
    mfcr r25
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_shift_003_sradi_rc:
    #_ REGISTER_IN r14 0x0000000020000000
    #_ REGISTER_IN r17 0x0000000000000042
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
    #_ REGISTER_IN r25 1
    #_ REGISTER_IN r28 0x000000000000000A
    sld r16, r25, r28
    blr
    #_ REGISTER_OUT r16 0x0000000000000400

test_int_shift_005_slw:
    #_ REGISTER_IN r11 0x00000000C59C4862
    #_ REGISTER_IN r20 0x8661D6C456A3A2F2
    slw r30, r11, r20
    blr
    #_ REGISTER_OUT r30 0x0000000000000000

test_int_shift_006_srd_rc:
    #_ REGISTER_IN r14 0x1E10000000000000
    #_ REGISTER_IN r11 0x09F35ED14B2E7D53
    srd. r16, r14, r11
    mfcr r25
    blr
    #_ REGISTER_OUT r16 0x0000000000000000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_shift_007_sraw_rc:
    #_ REGISTER_IN r7 0x0000000000000000
    #_ REGISTER_IN r30 0x80000000FFFFFFFF
    #_ REGISTER_IN r6 64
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
    #_ REGISTER_IN r15 0x0000000000000000
    #_ REGISTER_IN r24 0xFFFFFFFFFFFFFEE5
    mtxer r15
    sradi r31, r24, 53
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r31 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_OUT r20 0x0000000020000000

test_int_shift_009_slw:
    #_ REGISTER_IN r14 0x0000000085891707
    #_ REGISTER_IN r17 0x03769B432904C71B
    slw r22, r14, r17
    blr
    #_ REGISTER_OUT r22 0x0000000038000000

test_int_shift_010_srad:
    #_ REGISTER_IN r19 0x0000000020000000
    #_ REGISTER_IN r20 0x000000000000011C
    #_ REGISTER_IN r17 0xE52DC2D3479830FA
    mtxer r19
    srad r28, r20, r17
    mfxer r24
    rlwinm r24, r24, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0x0000000000000000
    #_ REGISTER_OUT r24 0x0000000000000000

test_int_shift_011_srawi_rc:
    #_ REGISTER_IN r14 0x0000000020000000
    #_ REGISTER_IN r18 0x000000003E2B4BC7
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
    #_ REGISTER_IN r22 0x8000000000000000
    #_ REGISTER_IN r26 0x0000000000000002
    srw. r22, r22, r26
    mfcr r12
    blr
    #_ REGISTER_OUT r22 0x0000000000000000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_shift_013_sraw_rc:
    #_ REGISTER_IN r11 0x0000000000000000
    #_ REGISTER_IN r10 0x6D6057EF7AA48719
    #_ REGISTER_IN r31 33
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
    #_ REGISTER_IN r12 0x0000000100000000
    #_ REGISTER_IN r10 0x0000000000000021
    sld. r24, r12, r10
    mfcr r29
    blr
    #_ REGISTER_OUT r24 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_shift_016_slw_rc:
    #_ REGISTER_IN r22 0xFFFFFFFFFFFFFF4D
    #_ REGISTER_IN r18 0x3F8BF2B7E5F165BF
    slw. r3, r22, r18
    mfcr r17
    blr
    #_ REGISTER_OUT r3 0x0000000000000000
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_shift_017_srawi_rc:
    #_ REGISTER_IN r27 0x0000000000000000
    #_ REGISTER_IN r15 0xCF0791AF17995CD3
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
    #_ REGISTER_IN r22 0x9C7A9BF5781BA1EF
    #_ REGISTER_IN r14 28
    srw r17, r22, r14
    blr
    #_ REGISTER_OUT r17 0x0000000000000007

test_int_shift_019_srd_rc:
    #_ REGISTER_IN r22 0xFFFFFFFFCB5DF1B0
    #_ REGISTER_IN r20 0x26EFAA94BAEFD6AC
    srd. r18, r22, r20
    mfcr r21
    blr
    #_ REGISTER_OUT r18 0x00000000000FFFFF
    #_ REGISTER_OUT r21 0x0000000040000000

test_int_shift_020_srad:
    #_ REGISTER_IN r15 0x0000000020000000
    #_ REGISTER_IN r17 0x8000000000000000
    #_ REGISTER_IN r29 0xCD9304B6DB460C1C
    mtxer r15
    srad r16, r17, r29
    mfxer r7
    rlwinm r7, r7, 0, 2, 2
    blr
    #_ REGISTER_OUT r16 0xFFFFFFF800000000
    #_ REGISTER_OUT r7 0x0000000000000000

test_int_shift_021_sraw_rc:
    #_ REGISTER_IN r22 0x0000000000000000
    #_ REGISTER_IN r29 0x4BD69F1C8368E212
    #_ REGISTER_IN r4 0x0C0BFC583078D8D4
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
    #_ REGISTER_IN r26 0x0000000000000000
    #_ REGISTER_IN r15 0x0000000077B4DBA9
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
    #_ REGISTER_IN r7 0x00000000531D7E27
    #_ REGISTER_IN r29 0x0000000000000040
    sld. r29, r7, r29
    mfcr r21
    blr
    #_ REGISTER_OUT r29 0x0000000000000000
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_shift_024_srawi:
    #_ REGISTER_IN r15 0x0000000020000000
    #_ REGISTER_IN r27 0x00000000000000A1
    mtxer r15
    srawi r11, r27, 11
    mfxer r22
    rlwinm r22, r22, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000000000
    #_ REGISTER_OUT r22 0x0000000000000000

