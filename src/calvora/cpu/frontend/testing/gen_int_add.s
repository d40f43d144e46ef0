# Random int_add cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_add_000_lis:
    lis r24, -24441
    blr
    #_ REGISTER_OUT r24 0xFFFFFFFFA0870000

test_int_add_001_li:
    li r7, -2
    blr
    #_ REGISTER_OUT r7 0xFFFFFFFFFFFFFFFE

test_int_add_002_neg:
    #_ REGISTER_IN r17 0
    #_ REGISTER_IN r29 0x0000000000000002
    mtxer r17
    neg r17, r29
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_add_003_subfeo_rc:
    #_ REGISTER_IN r28 0x0000000000000000
    #_ REGISTER_IN r10 0x0000000000000000
    #_ REGISTER_IN r11 0xFFFFFFFF94FA398F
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
    #_ REGISTER_IN r19 0x0000000000000000
    #_ REGISTER_IN r18 0x0000000076543210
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
    #_ REGISTER_IN r4 0x0000000000000000
    #_ REGISTER_IN r20 0xFFFFFFFFC91D80C1
    #_ REGISTER_IN r30 0
    mtxer r4
    subfc r28, r20, r30
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0x0000000036E27F3F
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_add_006_add:
    #_ REGISTER_IN r15 0x0000000020000000
    #_ REGISTER_IN r23 0x8000000000000000
    #_ REGISTER_IN r18 0x00000000FFFF0000
    mtxer r15
    add r11, r23, r18
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x80000000FFFF0000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_add_007_subfmeo_rc:
    #_ REGISTER_IN r29 0
    #_ REGISTER_IN r24 0xFFFFFFFF8E368E6F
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
    #_ REGISTER_IN r5 0x09E67B0BBF2EE7F6
    addi r5, r5, -28992
    blr
    #_ REGISTER_OUT r5 0x09E67B0BBF2E76B6

test_int_add_010_addic_rc:
    #_ REGISTER_IN r19 0x0000000020000000
    #_ REGISTER_IN r26 0xFFFFFFFFFFFFFFFF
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
    #_ REGISTER_IN r5 0x0000000020000000
    #_ REGISTER_IN r14 0x0000000008F5B26A
    mtxer r5
    subfic r22, r14, -6343
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFF70A34CF
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_add_012_addic:
    #_ REGISTER_IN r29 0
    #_ REGISTER_IN r20 0x00000000053682A4
    mtxer r29
    addic r27, r20, -32283
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r27 0x0000000005360489
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_add_013_addis:
    #_ REGISTER_IN r0 0x000000000000003E
    addis r28, 0, 13615
    blr
    #_ REGISTER_OUT r28 0x00000000352F0000

test_int_add_015_adde:
    #_ REGISTER_IN r6 0x0000000020000000
    #_ REGISTER_IN r3 1
    #_ REGISTER_IN r9 2
    mtxer r6
    adde r9, r3, r9
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r9 0x0000000000000004
    #_ REGISTER_OUT r27 0x0000000000000000

test_int_add_016_addze_rc:
    #_ REGISTER_IN r19 0x0000000020000000
    #_ REGISTER_IN r23 0x0000000000000000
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
    #_ REGISTER_IN r30 0x0000000020000000
    #_ REGISTER_IN r18 0x000000003E8F525C
    mtxer r30
    addme r6, r18
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r6 0x000000003E8F525C
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_add_018_lis:
    lis r17, 12244
    blr
    #_ REGISTER_OUT r17 0x000000002FD40000

test_int_add_019_addis:
    #_ REGISTER_IN r5 0xF09A62743C868B9A
    addis r17, r5, -19588
    blr
    #_ REGISTER_OUT r17 0xF09A6273F0028B9A

test_int_add_020_subfco:
    #_ REGISTER_IN r6 0x0000000000000000
    #_ REGISTER_IN r25 0xFFFFFFFFC4831335
    #_ REGISTER_IN r28 0x0000000000000000
    mtxer r6
    subfco r4, r25, r28
    mfxer r18
    rlwinm r18, r18, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x000000003B7CECCB
    #_ REGISTER_OUT r18 0x0000000000000000

test_int_add_021_li:
    li r22, -2815
    blr
    #_ REGISTER_OUT r22 0xFFFFFFFFFFFFF501

test_int_add_022_subfzeo_rc:
    #_ REGISTER_IN r25 0x0000000020000000
    #_ REGISTER_IN r6 0x0000000005F55518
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
    #_ REGISTER_IN r18 0
    #_ REGISTER_IN r10 0xFFFFFFFFFFFFFFCC
    mtxer r18
    addic r14, r10, -2
    mfxer r17
    rlwinm r17, r17, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0xFFFFFFFFFFFFFFCA
    #_ REGISTER_OUT r17 0x0000000020000000

test_int_add_025_nego:
    #_ REGISTER_IN r28 0x0000000020000000
    #_ REGISTER_IN r29 0x217D71497F0FC1DC
    mtxer r28
    nego r28, r29
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r28 0xDE828EB680F03E24
    #_ REGISTER_OUT r10 0x0000000020000000

test_int_add_026_addic_rc:
    #_ REGISTER_IN r19 0x0000000020000000
    #_ REGISTER_IN r24 0x0000000000000002
    mtxer r19
    addic. r24, r24, -4469
    mfcr r28
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r24 0xFFFFFFFFFFFFEE8D
    #_ REGISTER_OUT r28 0x0000000080000000
    #_ REGISTER_OUT r11 0x0000000000000000

