# Random cr_logic cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_cr_logic_000_crnor:
    #_ REGISTER_IN r12 0x0000000006C91FD5
    mtcrf 0xFF, r12
    crnor 21, 9, 27
    mfcr r17
    blr
    #_ REGISTER_OUT r17 0x0000000006C91BD5

test_cr_logic_001_crorc:
    #_ REGISTER_IN r18 0x00000000FFFFFFFF
    mtcrf 0xFF, r18
    crorc 4, 16, 1
    mfcr r29
    blr
    #_ REGISTER_OUT r29 0x00000000FFFFFFFF

test_cr_logic_002_crnand:
    #_ REGISTER_IN r14 0x00000000A3B2681F
    mtcrf 0xFF, r14
    crnand 11, 31, 2
    mfcr r6
    blr
    #_ REGISTER_OUT r6 0x00000000A3A2681F

test_cr_logic_003_crand:
    #_ REGISTER_IN r27 0x0000000000000000
    mtcrf 0xFF, r27
    crand 19, 28, 11
    mfcr r20
    blr
    #_ REGISTER_OUT r20 0x0000000000000000

test_cr_logic_004_crandc:
    #_ REGISTER_IN r12 0x00000000FFFFFFFF
    mtcrf 0xFF, r12
    crandc 0, 3, 0
    mfcr r28
    blr
    #_ REGISTER_OUT r28 0x000000007FFFFFFF

test_cr_logic_005_creqv:
    #_ REGISTER_IN r18 0x00000000D4518342
    mtcrf 0xFF, r18
    creqv 0, 15, 14
    mfcr r27
    blr
    #_ REGISTER_OUT r27 0x0000000054518342

test_cr_logic_006_cror:
    #_ REGISTER_IN r16 0x00000000FFFFFFFF
    mtcrf 0xFF, r16
    cror 28, 21, 13
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000000FFFFFFFF

test_cr_logic_007_crxor:
    #_ REGISTER_IN r4 0x000000003F6830D9
    mtcrf 0xFF, r4
    crxor 31, 12, 25
    mfcr r22
    blr
    #_ REGISTER_OUT r22 0x000000003F6830D8

test_cr_logic_008_mtcrf:
    #_ REGISTER_IN r23 0x00000000FFFFFFFF
    #_ REGISTER_IN r25 0xFFFFFFFFF0C8C8EB
    mtcrf 0xFF, r23
    mtcrf 117, r25
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000000F0C8F8FB

test_cr_logic_009_crandc:
    #_ REGISTER_IN r23 0x00000000423E624D
    mtcrf 0xFF, r23
    crandc 30, 17, 24
    mfcr r29
    blr
    #_ REGISTER_OUT r29 0x00000000423E624F

test_cr_logic_010_creqv:
    #_ REGISTER_IN r27 0x0000000047FC6F76
    mtcrf 0xFF, r27
    creqv 0, 5, 27
    mfcr r21
    blr
    #_ REGISTER_OUT r21 0x00000000C7FC6F76

test_cr_logic_011_mtcrf:
    #_ REGISTER_IN r29 0x000000006C050209
    #_ REGISTER_IN r16 0x5D00FE5D8337CAA9
    mtcrf 0xFF, r29
    mtcrf 247, r16
    mfcr r4
    blr
    #_ REGISTER_OUT r4 0x0000000083370AA9

test_cr_logic_012_crnor:
    #_ REGISTER_IN r22 0x0000000000000000
    mtcrf 0xFF, r22
    crnor 25, 22, 1
    mfcr r11
    blr
    #_ REGISTER_OUT r11 0x0000000000000040

test_cr_logic_013_crxor:
    #_ REGISTER_IN r21 0
    mtcrf 0xFF, r21
    crxor 24, 19, 17
    mfcr r11
    blr
    #_ REGISTER_OUT r11 0x0000000000000000

test_cr_logic_014_cror:
    #_ REGISTER_IN r20 0x000000008D941B33
    mtcrf 0xFF, r20
    cror 31, 5, 22
    mfcr r7
    blr
    #_ REGISTER_OUT r7 0x000000008D941B33

test_cr_logic_015_crorc:
    #_ REGISTER_IN r8 0x00000000FA9E28AA
    mtcrf 0xFF, r8
    crorc 6, 25, 0
    mfcr r18
    blr
    #_ REGISTER_OUT r18 0x00000000F89E28AA

test_cr_logic_016_crand:
    #_ REGISTER_IN r22 0x000000007BA7BF70
    mtcrf 0xFF, r22
    crand 0, 16, 23
    mfcr r19
    blr
    #_ REGISTER_OUT r19 0x00000000FBA7BF70

test_cr_logic_017_crnand:
    #_ REGISTER_IN r12 0x000000001C8A3098
    mtcrf 0xFF, r12
    crnand 18, 31, 0
    mfcr r6
    blr
    #_ REGISTER_OUT r6 0x000000001C8A3098

test_cr_logic_018_creqv:
    #_ REGISTER_IN r19 0x000000007346E20B
    mtcrf 0xFF, r19
    creqv 22, 12, 22
    mfcr r24
    blr
    #_ REGISTER_OUT r24 0x000000007346E00B

test_cr_logic_019_cror:
    #_ REGISTER_IN r31 0x0000000000000000
    mtcrf 0xFF, r31
    cror 4, 31, 31
    mfcr r11
    blr
    #_ REGISTER_OUT r11 0x0000000000000000

test_cr_logic_020_crxor:
    #_ REGISTER_IN r31 0x0000000000000000
    mtcrf 0xFF, r31
    crxor 0, 30, 24
    mfcr r19
    blr
    #_ REGISTER_OUT r19 0x0000000000000000

test_cr_logic_021_crnor:
    #_ REGISTER_IN r14 0x00000000DD00B337
    mtcrf 0xFF, r14
    crnor 11, 19, 7
    mfcr r16
    blr
    #_ REGISTER_OUT r16 0x00000000DD00B337

test_cr_logic_022_mtcrf:
    #_ REGISTER_IN r12 0x00000000A5804897
    #_ REGISTER_IN r22 0x0000000000000002
    mtcrf 0xFF, r12
    mtcrf 81, r22
    mfcr r11
    blr
    #_ REGISTER_OUT r11 0x00000000A0804892

test_cr_logic_023_crandc:
    #_ REGISTER_IN r25 0x00000000A340D53B
    mtcrf 0xFF, r25
    crandc 21, 10, 2
    mfcr r4
    blr
    #_ REGISTER_OUT r4 0x00000000A340D13B

