# Random int_cmp cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_cmp_000_cmpldi:
    #_ REGISTER_IN r7 0x0000000000000000
    #_ REGISTER_IN r16 0x000000009D54F3E5
    mtxer r7
    cmpldi 4, r16, 42888
    mfcr r8
    mfxer r4
    rlwinm r4, r4, 0, 2, 2
    blr
    #_ REGISTER_OUT r8 0x0000000000004000
    #_ REGISTER_OUT r4 0x0000000000000000

test_int_cmp_001_cmpld:
    #_ REGISTER_IN r11 0x0000000020000000
    #_ REGISTER_IN r16 0x156BC27D6BC4AB99
    #_ REGISTER_IN r6 0xFEDCBA9876543210
    mtxer r11
    cmpld 2, r16, r6
    mfcr r30
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r30 0x0000000000800000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_cmp_002_cmpdi:
    #_ REGISTER_IN r11 0x0000000000000000
    #_ REGISTER_IN r31 0xFFFFFFFF80000000
    mtxer r11
    cmpdi 1, r31, 8894
    mfcr r14
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000008000000
    #_ REGISTER_OUT r21 0x0000000000000000

test_int_cmp_003_cmpw:
    #_ REGISTER_IN r28 0x0000000020000000
    #_ REGISTER_IN r17 0x00000000B3A66907
    #_ REGISTER_IN r26 0xF0325FC1B3A66907
    mtxer r28
    cmpw 4, r17, r26
    mfcr r19
    mfxer r11
    rlwinm r11, r11, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000002000
    #_ REGISTER_OUT r11 0x0000000020000000

test_int_cmp_004_cmplw:
    #_ REGISTER_IN r29 0x0000000020000000
    #_ REGISTER_IN r31 0x514F213BB11D85CB
    #_ REGISTER_IN r18 124
    mtxer r29
    cmplw 0, r31, r18
    mfcr r19
    mfxer r28
    rlwinm r28, r28, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000040000000
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_cmp_005_cmpwi:
    #_ REGISTER_IN r3 0
    #_ REGISTER_IN r18 0x0000000100000000
    mtxer r3
    cmpwi 5, r18, -32768
    mfcr r5
    mfxer r30
    rlwinm r30, r30, 0, 2, 2
    blr
    #_ REGISTER_OUT r5 0x0000000000000400
    #_ REGISTER_OUT r30 0x0000000000000000

test_int_cmp_006_cmpd:
    #_ REGISTER_IN r26 0x0000000020000000
    #_ REGISTER_IN r16 0x4E0DF1234D3A291B
    #_ REGISTER_IN r29 0xF39860EE4D3A291B
    mtxer r26
    cmpd 7, r16, r29
    mfcr r22
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000004
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_cmp_007_cmplwi:
    #_ REGISTER_IN r3 0x0000000000000000
    #_ REGISTER_IN r19 0x0000000000005BFB
    mtxer r3
    cmplwi 7, r19, 23546
    mfcr r22
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r22 0x0000000000000004
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_cmp_008_cmpdi:
    #_ REGISTER_IN r10 0x0000000020000000
    #_ REGISTER_IN r9 0xB1FF2638D72F44CF
    mtxer r10
    cmpdi 4, r9, 16203
    mfcr r11
    mfxer r26
    rlwinm r26, r26, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000008000
    #_ REGISTER_OUT r26 0x0000000020000000

test_int_cmp_009_cmplwi:
    #_ REGISTER_IN r24 0x0000000020000000
    #_ REGISTER_IN r11 0xA60F77FDCF0086DE
    mtxer r24
    cmplwi 7, r11, 32768
    mfcr r4
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r4 0x0000000000000004
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_cmp_010_cmpw:
    #_ REGISTER_IN r11 0x0000000020000000
    #_ REGISTER_IN r20 0x000000000000009D
    #_ REGISTER_IN r12 0x000000000000009D
    mtxer r11
    cmpw 6, r20, r12
    mfcr r3
    mfxer r28
    rlwinm r28, r28, 0, 2, 2
    blr
    #_ REGISTER_OUT r3 0x0000000000000020
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_cmp_011_cmpldi:
    #_ REGISTER_IN r19 0x0000000020000000
    #_ REGISTER_IN r24 0x00000000ACBDA86A
    mtxer r19
    cmpldi 1, r24, 43469
    mfcr r21
    mfxer r9
    rlwinm r9, r9, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0x0000000004000000
    #_ REGISTER_OUT r9 0x0000000020000000

test_int_cmp_012_cmpld:
    #_ REGISTER_IN r17 0x0000000020000000
    #_ REGISTER_IN r22 0xFFFFFFFFC0D292F4
    #_ REGISTER_IN r4 0xFFFFFFFFC0D292F3
    mtxer r17
    cmpld 6, r22, r4
    mfcr r14
    mfxer r18
    rlwinm r18, r18, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000000000040
    #_ REGISTER_OUT r18 0x0000000020000000

test_int_cmp_013_cmplw:
    #_ REGISTER_IN r11 0x0000000020000000
    #_ REGISTER_IN r6 0xC28F3DDEE21EE54F
    #_ REGISTER_IN r3 0xD0B479E6AA91BEA2
    mtxer r11
    cmplw 2, r6, r3
    mfcr r29
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000400000
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_cmp_014_cmpd:
    #_ REGISTER_IN r19 0
    #_ REGISTER_IN r22 0x00000000A375F208
    #_ REGISTER_IN r28 0x00000000A375F209
    mtxer r19
    cmpd 7, r22, r28
    mfcr r26
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r26 0x0000000000000008
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_cmp_015_cmpwi:
    #_ REGISTER_IN r10 0x0000000020000000
    #_ REGISTER_IN r4 0x4E15AEB92AFFBD44
    mtxer r10
    cmpwi 4, r4, 18517
    mfcr r21
    mfxer r12
    rlwinm r12, r12, 0, 2, 2
    blr
    #_ REGISTER_OUT r21 0x0000000000004000
    #_ REGISTER_OUT r12 0x0000000020000000

test_int_cmp_016_cmpwi:
    #_ REGISTER_IN r21 0
    #_ REGISTER_IN r18 0x0000000000006EAD
    mtxer r21
    cmpwi 6, r18, 28334
    mfcr r29
    mfxer r20
    rlwinm r20, r20, 0, 2, 2
    blr
    #_ REGISTER_OUT r29 0x0000000000000080
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_cmp_017_cmpd:
    #_ REGISTER_IN r28 0x0000000000000000
    #_ REGISTER_IN r9 0x000000009C4F459D
    #_ REGISTER_IN r8 0x8D35906EFBFEDF39
    mtxer r28
    cmpd 0, r9, r8
    mfcr r20
    mfxer r23
    rlwinm r23, r23, 0, 2, 2
    blr
    #_ REGISTER_OUT r20 0x0000000040000000
    #_ REGISTER_OUT r23 0x0000000000000000

test_int_cmp_018_cmpld:
    #_ REGISTER_IN r17 0x0000000020000000
    #_ REGISTER_IN r5 202
    #_ REGISTER_IN r18 0x561E0996000000CA
    mtxer r17
    cmpld 1, r5, r18
    mfcr r14
    mfxer r29
    rlwinm r29, r29, 0, 2, 2
    blr
    #_ REGISTER_OUT r14 0x0000000008000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_cmp_019_cmpdi:
    #_ REGISTER_IN r25 0x0000000020000000
    #_ REGISTER_IN r15 0xFFFFFFFFFFFF8000
    mtxer r25
    cmpdi 4, r15, -32768
    mfcr r18
    mfxer r21
    rlwinm r21, r21, 0, 2, 2
    blr
    #_ REGISTER_OUT r18 0x0000000000002000
    #_ REGISTER_OUT r21 0x0000000020000000

test_int_cmp_020_cmpw:
    #_ REGISTER_IN r24 0x0000000020000000
    #_ REGISTER_IN r19 0xFFFFFFFFFFFFFF3B
    #_ REGISTER_IN r7 0x78944E0AA79A668B
    mtxer r24
    cmpw 1, r19, r7
    mfcr r10
    mfxer r5
    rlwinm r5, r5, 0, 2, 2
    blr
    #_ REGISTER_OUT r10 0x0000000004000000
    #_ REGISTER_OUT r5 0x0000000020000000

test_int_cmp_021_cmplw:
    #_ REGISTER_IN r26 0x0000000020000000
    #_ REGISTER_IN r31 1
    #_ REGISTER_IN r3 0x09259C3C00000001
    mtxer r26
    cmplw 3, r31, r3
    mfcr r19
    mfxer r25
    rlwinm r25, r25, 0, 2, 2
    blr
    #_ REGISTER_OUT r19 0x0000000000020000
    #_ REGISTER_OUT r25 0x0000000020000000

test_int_cmp_022_cmplwi:
    #_ REGISTER_IN r24 0
    #_ REGISTER_IN r3 0x260E2714FFFFFFFF
    mtxer r24
    cmplwi 1, r3, 21873
    mfcr r17
    mfxer r10
    rlwinm r10, r10, 0, 2, 2
    blr
    #_ REGISTER_OUT r17 0x0000000004000000
    #_ REGISTER_OUT r10 0x0000000000000000

test_int_cmp_023_cmpldi:
    #_ REGISTER_IN r16 0x0000000020000000
    #_ REGISTER_IN r26 0xBCB8FB627D993C13
    mtxer r16
    cmpldi 5, r26, 58697
    mfcr r11
    mfxer r31
    rlwinm r31, r31, 0, 2, 2
    blr
    #_ REGISTER_OUT r11 0x0000000000000400
    #_ REGISTER_OUT r31 0x0000000020000000

