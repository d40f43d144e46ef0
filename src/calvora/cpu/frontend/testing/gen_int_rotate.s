# Random int_rotate cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_int_rotate_002_rldicl:
    #_ REGISTER_IN r25 0x00000000FFFFFFFF
    rldicl r3, r25, 30, 31
    blr
    #_ REGISTER_OUT r3 0x00000001C0000000

test_int_rotate_005_rldicr:
    #_ REGISTER_IN r27 0x4E905B07C9EC39FB
    rldicr r20, r27, 30, 9
    blr
    #_ REGISTER_OUT r20 0xF240000000000000

test_int_rotate_006_rldimi:
    #_ REGISTER_IN r16 96
    #_ REGISTER_IN r23 0x62437AE43EC6B3EB
    rldimi r16, r23, 38, 29
    blr
    #_ REGISTER_OUT r16 0xB1ACFAC090DEB90F

test_int_rotate_007_rlwnm:
    #_ REGISTER_IN r26 0x5B3135FE334200AB
    #_ REGISTER_IN r22 0x000000000000001B
    rlwnm r19, r26, r22, 0, 31
    blr
    #_ REGISTER_OUT r19 0x00000000599A1005

test_int_rotate_011_rldicr:
    #_ REGISTER_IN r19 0xFFFFFFFFFFFFFF9D
    rldicr r20, r19, 55, 23
    blr
    #_ REGISTER_OUT r20 0xCEFFFF0000000000

test_int_rotate_012_rldicl:
    #_ REGISTER_IN r19 0x00000000FAEB786F
    rldicl r21, r19, 38, 62
    blr
    #_ REGISTER_OUT r21 0x0000000000000002

test_int_rotate_013_rlwimi:
    #_ REGISTER_IN r29 0x21768935F8C94A44
    #_ REGISTER_IN r22 0x3207C5D927F34ECB
    rlwimi r29, r22, 6, 5, 31
    blr
    #_ REGISTER_OUT r29 0x21768935FCD3B2C9

test_int_rotate_015_rldicr:
    #_ REGISTER_IN r15 0x58107AB1F9EB10A0
    rldicr r19, r15, 20, 48
    blr
    #_ REGISTER_OUT r19 0xAB1F9EB10A058000

test_int_rotate_016_rlwnm:
    #_ REGISTER_IN r17 0x81BBE8268D1ED6B6
    #_ REGISTER_IN r3 33
    rlwnm r3, r17, r3, 22, 16
    blr
    #_ REGISTER_OUT r3 0x1A3DAD6D1A3D816D

test_int_rotate_017_rlwinm_rc:
    #_ REGISTER_IN r15 0x7FFFFFFFFFFFFFFF
    rlwinm. r31, r15, 0, 11, 14
    mfcr r9
    blr
    #_ REGISTER_OUT r31 0x00000000001E0000
    #_ REGISTER_OUT r9 0x0000000040000000

test_int_rotate_018_rldicl:
    #_ REGISTER_IN r17 0x8A58861B10000000
    rldicl r15, r17, 4, 41
    blr
    #_ REGISTER_OUT r15 0x0000000000000008

test_int_rotate_024_rldicr:
    #_ REGISTER_IN r10 0xF942C5CCFED03D20
    rldicr r10, r10, 57, 8
    blr
    #_ REGISTER_OUT r10 0x4180000000000000

test_int_rotate_026_rlwnm:
    #_ REGISTER_IN r31 0x000000007E04CFD2
    #_ REGISTER_IN r22 0xAD8E823D36DBF8CC
    rlwnm r31, r31, r22, 6, 0
    blr
    #_ REGISTER_OUT r31 0x4CFD27E000FD27E0

test_int_rotate_028_rldicl:
    #_ REGISTER_IN r21 0x6AF8CA7C951F6DCD
    rldicl r26, r21, 2, 16
    blr
    #_ REGISTER_OUT r26 0x000029F2547DB735

test_int_rotate_031_rldicl_rc:
    #_ REGISTER_IN r24 0x10A46BC494392FF1
    rldicl. r15, r24, 52, 63
    mfcr r29
    blr
    #_ REGISTER_OUT r15 0x0000000000000000
    #_ REGISTER_OUT r29 0x0000000020000000

test_int_rotate_032_rldicr:
    #_ REGISTER_IN r29 0x000000000000FFFF
    rldicr r29, r29, 13, 62
    blr
    #_ REGISTER_OUT r29 0x000000001FFFE000

test_int_rotate_033_rlwnm:
    #_ REGISTER_IN r30 0x1BE1A747E4804ADB
    #_ REGISTER_IN r16 31
    rlwnm r16, r30, r16, 28, 26
    blr
    #_ REGISTER_OUT r16 0xF240256DF240256D

test_int_rotate_037_rldimi:
    #_ REGISTER_IN r6 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_IN r12 0xAC5BB44000000000
    rldimi r6, r12, 37, 5
    blr
    #_ REGISTER_OUT r6 0xF800001FFFFFFFFE

test_int_rotate_038_rldicl_rc:
    #_ REGISTER_IN r12 0x000000000000011B
    rldicl. r8, r12, 41, 62
    mfcr r28
    blr
    #_ REGISTER_OUT r8 0x0000000000000000
    #_ REGISTER_OUT r28 0x0000000020000000

test_int_rotate_039_rldicr:
    #_ REGISTER_IN r25 0x0000000000000000
    rldicr r20, r25, 20, 32
    blr
    #_ REGISTER_OUT r20 0x0000000000000000

test_int_rotate_041_rlwinm:
    #_ REGISTER_IN r16 0xB8B831D353F3F062
    rlwinm r30, r16, 27, 17, 23
    blr
    #_ REGISTER_OUT r30 0x0000000000001F00

test_int_rotate_043_rldicl:
    #_ REGISTER_IN r5 0x000000006C5A0ECD
    rldicl r30, r5, 59, 28
    blr
    #_ REGISTER_OUT r30 0x000000000362D076

test_int_rotate_044_rldicr:
    #_ REGISTER_IN r15 0x6F46AE554EAB80AD
    rldicr r3, r15, 0, 56
    blr
    #_ REGISTER_OUT r3 0x6F46AE554EAB8080

test_int_rotate_045_rlwnm:
    #_ REGISTER_IN r24 0x0000000000000001
    #_ REGISTER_IN r16 0x000000000000003F
    rlwnm r12, r24, r16, 31, 12
    blr
    #_ REGISTER_OUT r12 0x8000000080000000

