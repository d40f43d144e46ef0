# Random int_mul cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_mul_000_mulhw:
    #_ REGISTER_IN r21 0xFFFFFFFFAEA870C4
    #_ REGISTER_IN r23 0xBC79611F59CE467E
    mulhw r8, r21, r23
    clrldi r8, r8, 32
    blr
    #_ REGISTER_OUT r8 0x00000000E3770458

test_int_mul_001_mulhwu:
    #_ REGISTER_IN r3 0x00000000558FE0CB
    #_ REGISTER_IN r20 0xFFFFFFFFFFFFFFFE
    mulhwu r20, r3, r20
    clrldi r20, r20, 32
    blr
    #_ REGISTER_OUT r20 0x00000000558FE0CA

test_int_mul_002_mulhdu_rc:
    #_ REGISTER_IN r10 0x00000000A1E28FD7
    #_ REGISTER_IN r11 0x9A5DC95CD1545FB4
    mulhdu. r3, r10, r11
    mfcr r28
    blr
    #_ REGISTER_OUT r3 0x00000000619D992B
    #_ REGISTER_OUT r28 0x0000000040000000

test_int_mul_003_mulld:
    #_ REGISTER_IN r25 0x0000000020000000
    #_ REGISTER_IN r14 0x00000000C6EFEC7E
    #_ REGISTER_IN r29 0x37DF5C4727E24F85
    mtxer r25
    mulld r10, r14, r29
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r10 0x984849935DDCBF76
    #_ REGISTER_OUT r27 0x0000000020000000

test_int_mul_004_mulhd_rc:
    #_ REGISTER_IN r11 0x00000000C7BCDBCC
    #_ REGISTER_IN r27 0x00000000000000B7
    mulhd. r7, r11, r27
    mfcr r3
    blr
    #_ REGISTER_OUT r7 0x0000000000000000
    #_ REGISTER_OUT r3 0x0000000020000000

test_int_mul_005_mullw:
    #_ REGISTER_IN r10 0x0000000020000000
    #_ REGISTER_IN r15 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r27 0x7FFFFFFFFFFFFFFF
    mtxer r10
    mullw r14, r15, r27
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000000000001
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_mul_006_mulli:
    #_ REGISTER_IN r16 0x0000000008DE4E3A
    mulli r16, r16, 2559
    blr
    #_ REGISTER_OUT r16 0x00000058A62FF5C6

test_int_mul_007_mulhwu:
    #_ REGISTER_IN r14 0x00000000FFFF0000
    #_ REGISTER_IN r9 0x000000001885C24C
    mulhwu r14, r14, r9
    clrldi r14, r14, 32
    blr
    #_ REGISTER_OUT r14 0x000000001885A9C6

test_int_mul_009_mullw:
    #_ REGISTER_IN r5 0x0000000000000000
    #_ REGISTER_IN r29 0xFFFFFFFFFFFFFF44
    #_ REGISTER_IN r7 0xFFFFFFFFB6E8D272
    mtxer r5
    mullw r29, r29, r7
    mfxer r27
    rlwinm r27, r27, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x00000035AD057448
    #_ REGISTER_OUT r27 0x0000000000000000

test_int_mul_010_mulhd:
    #_ REGISTER_IN r8 0xDEC6CBBF135DF42E
    #_ REGISTER_IN r20 0xFFFFFFFFFFFF8000
    mulhd r8, r8, r20
    blr
    #_ REGISTER_OUT r8 0x000000000000109C

test_int_mul_011_mulhw:
    #_ REGISTER_IN r23 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r10 0x0000000000008000
    mulhw r11, r23, r10
    clrldi r11, r11, 32
    blr
    #_ REGISTER_OUT r11 0x00000000FFFFFFFF

test_int_mul_012_mulhdu_rc:
    #_ REGISTER_IN r19 0x7FFFFFFF80000000
    #_ REGISTER_IN r27 0x0000000100000000
    mulhdu. r27, r19, r27
    mfcr r25
    blr
    #_ REGISTER_OUT r27 0x000000007FFFFFFF
    #_ REGISTER_OUT r25 0x0000000040000000

test_int_mul_013_mulli:
    #_ REGISTER_IN r18 0x82A8066E21B55B48
    mulli r17, r18, 30959
    blr
    #_ REGISTER_OUT r17 0xBDE1A09E7B19F838

test_int_mul_014_mulhw:
    #_ REGISTER_IN r30 0x000000000000FFFF
    #_ REGISTER_IN r20 0x7FFFFFFF80000000
    mulhw r28, r30, r20
    clrldi r28, r28, 32
    blr
    #_ REGISTER_OUT r28 0x00000000FFFF8000

test_int_mul_015_mulhwu:
    #_ REGISTER_IN r28 0xFFFFFFFFFFFF8000
    #_ REGISTER_IN r30 0x854E9FC631302CB9
    mulhwu r28, r28, r30
    clrldi r28, r28, 32
    blr
    #_ REGISTER_OUT r28 0x0000000031301420

test_int_mul_017_mulhdu_rc:
    #_ REGISTER_IN r8 0x1288317884EAFD4B
    #_ REGISTER_IN r19 0x000000002234758A
    mulhdu. r25, r8, r19
    mfcr r6
    blr
    #_ REGISTER_OUT r25 0x000000000279E2BE
    #_ REGISTER_OUT r6 0x0000000040000000

test_int_mul_018_mulli:
    #_ REGISTER_IN r24 0x1E0DB8DA494772FC
    mulli r9, r24, -16404
    blr
    #_ REGISTER_OUT r9 0x38B6FCA069AC0450

test_int_mul_019_mulhd:
    #_ REGISTER_IN r4 0
    #_ REGISTER_IN r10 0x7E498510381374FB
    mulhd r3, r4, r10
    blr
    #_ REGISTER_OUT r3 0x0000000000000000

test_int_mul_020_mulld:
    #_ REGISTER_IN r4 0x0000000020000000
    #_ REGISTER_IN r9 0x77B8E4FEAEC9C403
    #_ REGISTER_IN r23 0x0000000100000000
    mtxer r4
    mulld r21, r9, r23
    mfxer r3
    rlwinm r3, r3, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0xAEC9C40300000000
    #_ REGISTER_OUT r3 0x0000000020000000

test_int_mul_022_mulli:
    #_ REGISTER_IN r11 0x00000000DEA70720
    mulli r27, r11, -14787
    blr
    #_ REGISTER_OUT r27 0xFFFFCDC3362F72A0

test_int_mul_024_mulhdu_rc:
    #_ REGISTER_IN r17 0x000000003B4635EC
    #_ REGISTER_IN r19 0xB0D6B0F9218E6E03
    mulhdu. r9, r17, r19
    mfcr r23
    blr
    #_ REGISTER_OUT r9 0x0000000028F1FABD
    #_ REGISTER_OUT r23 0x0000000040000000

test_int_mul_025_mulhd:
    #_ REGISTER_IN r3 0x0000000100000000
    #_ REGISTER_IN r10 0xFEDCBA9876543210
    mulhd r25, r3, r10
    blr
    #_ REGISTER_OUT r25 0xFFFFFFFFFEDCBA98

test_int_mul_026_mulhw:
    #_ REGISTER_IN r26 0x182174B80F2F0369
    #_ REGISTER_IN r5 0x000000007FFFFFFF
    mulhw r18, r26, r5
    clrldi r18, r18, 32
    blr
    #_ REGISTER_OUT r18 0x00000000079781B4

test_int_mul_027_mulhwu:
    #_ REGISTER_IN r27 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_IN r14 0xFFFFFFFFFFFFFF35
    mulhwu r19, r27, r14
    clrldi r19, r19, 32
    blr
    #_ REGISTER_OUT r19 0x00000000FFFFFF33

