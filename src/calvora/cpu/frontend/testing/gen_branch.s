# Random branch cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_branch_000_bdnz:
    #_ REGISTER_IN r20 10
    #_ REGISTER_IN r5 0x8000000000000000
    mtctr r20
    li r15, 0
1:  add r15, r15, r5
    bdnz 1b
    mfctr r28
    blr
    #_ REGISTER_OUT r15 0x0000000000000000
    #_ REGISTER_OUT r28 0x0000000000000000

test_branch_001_blrl:
    mflr r11
    bl 1f
1:  mflr r4
    addi r4, r4, 3f-1b
    mtlr r4
    blrl
    b 4f
3:  mflr r20
    blr
4:  mtlr r11
    mfctr r23
    blr
    #_ REGISTER_OUT r20 0x0000000080000030
    #_ REGISTER_OUT r23 0x0000000000000000

test_branch_002_bc:
    li r8, 0
1:  addi r8, r8, 1
    cmpwi 6, r8, 11
    bc 12, 24, 1b
    mfcr r11
    blr
    #_ REGISTER_OUT r8 0x000000000000000B
    #_ REGISTER_OUT r11 0x0000000000000020

test_branch_003_bctr:
    mflr r14
    bl 1f
1:  mflr r29
    addi r29, r29, 2f-1b
    mtctr r29
    li r7, 1
    bctr
    li r7, 3
2:  addi r7, r7, 10
    mtlr r14
    blr
    #_ REGISTER_OUT r7 0x000000000000000B

test_branch_004_bcl:
    #_ REGISTER_IN r25 0
    mtcrf 0xFF, r25
    mflr r18
    li r9, 0
    bcl 4, 19, 1f
    li r9, 1
1:  mflr r4
    mtlr r18
    blr
    #_ REGISTER_OUT r9 0x0000000000000000
    #_ REGISTER_OUT r4 0x000000008000009C

test_branch_005_bc:
    #_ REGISTER_IN r30 2
    mtctr r30
    li r5, 0
1:  addi r5, r5, 1
    cmpwi 5, r5, 5
    bc 16, 22, 1b
    mfctr r14
    mfcr r9
    blr
    #_ REGISTER_OUT r5 0x0000000000000002
    #_ REGISTER_OUT r14 0x0000000000000000
    #_ REGISTER_OUT r9 0x0000000000000800

test_branch_006_bl:
    mflr r26
    bl 1f
1:  mflr r22
    mtlr r26
    blr
    #_ REGISTER_OUT r22 0x00000000800000D4

test_branch_007_bcctr:
    #_ REGISTER_IN r18 0x0000000000000000
    mtcrf 0xFF, r18
    mflr r5
    bl 1f
1:  mflr r21
    addi r21, r21, 2f-1b
    mtctr r21
    li r3, 1
    bcctr 20, 31
    li r3, 3
2:  addi r3, r3, 10
    mtlr r5
    blr
    #_ REGISTER_OUT r3 0x000000000000000B

test_branch_008_bc:
    #_ REGISTER_IN r8 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 0x0000000000000001
    mtcrf 0xFF, r8
    mtctr r5
    bc 12, 29, 1f
    li r10, 1
    b 2f
1:  li r10, 2
2:  mfctr r31
    blr
    #_ REGISTER_OUT r10 0x0000000000000002
    #_ REGISTER_OUT r31 0x0000000000000001

test_branch_009_b:
    li r9, 1
    b 1f
    li r9, 2
1:  addi r9, r9, 4
    blr
    #_ REGISTER_OUT r9 0x0000000000000005

test_branch_010_bctrl:
    mflr r28
    bl 1f
1:  mflr r20
    addi r20, r20, 3f-1b
    mtctr r20
    bctrl
    b 4f
3:  mflr r27
    blr
4:  mtlr r28
    mfctr r24
    blr
    #_ REGISTER_OUT r27 0x000000008000015C
    #_ REGISTER_OUT r24 0x0000000080000160

test_branch_011_bclr:
    #_ REGISTER_IN r30 0
    #_ REGISTER_IN r18 1
    mtcrf 0xFF, r30
    mflr r16
    bl 1f
1:  mflr r15
    addi r15, r15, 2f-1b
    mtlr r15
    mtctr r18
    li r22, 1
    bclr 10, 23
    li r22, 3
2:  mfctr r14
    mtlr r16
    blr
    #_ REGISTER_OUT r22 0x0000000000000003
    #_ REGISTER_OUT r14 0x0000000000000000

test_branch_012_blrl:
    mflr r29
    bl 1f
1:  mflr r31
    addi r31, r31, 3f-1b
    mtlr r31
    blrl
    b 4f
3:  mflr r24
    blr
4:  mtlr r29
    mfctr r7
    blr
    #_ REGISTER_OUT r24 0x00000000800001C0
    #_ REGISTER_OUT r7 0x0000000000000000

test_branch_013_bc:
    li r12, 0
1:  addi r12, r12, 1
    cmpwi 7, r12, 4
    bc 12, 28, 1b
    mfcr r19
    blr
    #_ REGISTER_OUT r12 0x0000000000000004
    #_ REGISTER_OUT r19 0x0000000000000002

test_branch_014_bl:
    mflr r25
    bl 1f
1:  mflr r29
    mtlr r25
    blr
    #_ REGISTER_OUT r29 0x00000000800001F8

test_branch_015_bctrl:
    mflr r11
    bl 1f
1:  mflr r29
    addi r29, r29, 3f-1b
    mtctr r29
    bctrl
    b 4f
3:  mflr r16
    blr
4:  mtlr r11
    mfctr r17
    blr
    #_ REGISTER_OUT r16 0x000000008000021C
    #_ REGISTER_OUT r17 0x0000000080000220

test_branch_016_bdnz:
    #_ REGISTER_IN r22 0x000000000000000C
    #_ REGISTER_IN r19 0xB97FAF02ADE45B5B
    mtctr r22
    li r24, 0
1:  add r24, r24, r19
    bdnz 1b
    mfctr r10
    blr
    #_ REGISTER_OUT r24 0xB1FC342026B44844
    #_ REGISTER_OUT r10 0x0000000000000000

test_branch_017_bc:
    #_ REGISTER_IN r29 0x00000000FFFFFFFF
    #_ REGISTER_IN r9 0x0000000000000002
    mtcrf 0xFF, r29
    mtctr r9
    bc 12, 17, 1f
    li r15, 1
    b 2f
1:  li r15, 2
2:  mfctr r22
    blr
    #_ REGISTER_OUT r15 0x0000000000000002
    #_ REGISTER_OUT r22 0x0000000000000002

test_branch_018_bcctr:
    #_ REGISTER_IN r22 0x0000000053B010FD
    mtcrf 0xFF, r22
    mflr r14
    bl 1f
1:  mflr r10
    addi r10, r10, 2f-1b
    mtctr r10
    li r27, 1
    bcctr 12, 20
    li r27, 3
2:  addi r27, r27, 10
    mtlr r14
    blr
    #_ REGISTER_OUT r27 0x000000000000000D

test_branch_019_bc:
    #_ REGISTER_IN r31 5
    mtctr r31
    li r7, 0
1:  addi r7, r7, 1
    cmpwi 1, r7, 12
    bc 10, 6, 1b
    mfctr r22
    mfcr r5
    blr
    #_ REGISTER_OUT r7 0x0000000000000001
    #_ REGISTER_OUT r22 0x0000000000000004
    #_ REGISTER_OUT r5 0x0000000008000000

test_branch_020_b:
    li r14, 1
    b 1f
    li r14, 2
1:  addi r14, r14, 4
    blr
    #_ REGISTER_OUT r14 0x0000000000000005

test_branch_021_bctr:
    mflr r14
    bl 1f
1:  mflr r17
    addi r17, r17, 2f-1b
    mtctr r17
    li r24, 1
    bctr
    li r24, 3
2:  addi r24, r24, 10
    mtlr r14
    blr
    #_ REGISTER_OUT r24 0x000000000000000B

test_branch_022_bcl:
    #_ REGISTER_IN r3 0x00000000D6F88DA0
    mtcrf 0xFF, r3
    mflr r20
    li r6, 0
    bcl 12, 1, 1f
    li r6, 1
1:  mflr r24
    mtlr r20
    blr
    #_ REGISTER_OUT r6 0x0000000000000000
    #_ REGISTER_OUT r24 0x000000008000030C

test_branch_023_bclr:
    #_ REGISTER_IN r24 0x00000000FBB74C73
    #_ REGISTER_IN r11 0x0000000100000000
    mtcrf 0xFF, r24
    mflr r26
    bl 1f
1:  mflr r5
    addi r5, r5, 2f-1b
    mtlr r5
    mtctr r11
    li r20, 1
    bclr 8, 0
    li r20, 3
2:  mfctr r29
    mtlr r26
    blr
    #_ REGISTER_OUT r20 0x0000000000000001
    #_ REGISTER_OUT r29 0x00000000FFFFFFFF

