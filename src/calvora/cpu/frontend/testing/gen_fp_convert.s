# Random fp_convert cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_fp_convert_000_fctid:
    #_ REGISTER_IN f31 0xC277E5F611538AA0
    fctid f8, f31
    stfd f8, -8(r1)
    ld r28, -8(r1)
    blr
    #_ REGISTER_OUT r28 0xFFFFFE81A09EEAC7

test_fp_convert_001_frsp:
    #_ REGISTER_IN f10 0xC1E0000000000000
    frsp f11, f10
    stfd f11, -24(r1)
    ld r15, -24(r1)
    blr
    #_ REGISTER_OUT f11 0xC1E0000000000000
    #_ REGISTER_OUT r15 0xC1E0000000000000

test_fp_convert_002_fcfid:
    #_ REGISTER_IN f19 0xF100000000000000
    fcfid f2, f19
    stfd f2, -24(r1)
    ld r9, -24(r1)
    blr
    #_ REGISTER_OUT f2 0xC3AE000000000000
    #_ REGISTER_OUT r9 0xC3AE000000000000

test_fp_convert_003_fctidz:
    #_ REGISTER_IN f17 0xBFF5C3E0D6A3D388
    fctidz f21, f17
    stfd f21, -8(r1)
    ld r30, -8(r1)
    blr
    #_ REGISTER_OUT r30 0xFFFFFFFFFFFFFFFF

test_fp_convert_004_fctiwz:
    #_ REGISTER_IN f16 0xFFF0000000000000
    fctiwz f28, f16
    stfd f28, -8(r1)
    lwz r21, -4(r1)
    blr
    #_ REGISTER_OUT r21 0x0000000080000000

test_fp_convert_005_fcmpo:
    #_ REGISTER_IN f3 0x41F0000000000000
    #_ REGISTER_IN f20 0x3FDDCCD76681DCB5
    fcmpo 1, f3, f20
    mfcr r25
    blr
    #_ REGISTER_OUT r25 0x0000000004000000

test_fp_convert_006_fcmpu:
    #_ REGISTER_IN f9 0x7FF0000000000001
    #_ REGISTER_IN f13 0x7FF0000000000001
    fcmpu 5, f9, f13
    mfcr r16
    blr
    #_ REGISTER_OUT r16 0x0000000000000100

test_fp_convert_007_fctiw:
    #_ REGISTER_IN f14 0x0000000000000000
    fctiw f15, f14
    stfd f15, -8(r1)
    lwz r5, -4(r1)
    blr
    #_ REGISTER_OUT r5 0x0000000000000000

test_fp_convert_008_frsp:
    #_ REGISTER_IN f3 -511.0
    frsp f11, f3
    stfd f11, -24(r1)
    ld r11, -24(r1)
    blr
    #_ REGISTER_OUT f11 0xC07FF00000000000
    #_ REGISTER_OUT r11 0xC07FF00000000000

test_fp_convert_009_fctidz:
    #_ REGISTER_IN f26 0.5
    fctidz f12, f26
    stfd f12, -8(r1)
    ld r14, -8(r1)
    blr
    #_ REGISTER_OUT r14 0x0000000000000000

test_fp_convert_010_fcmpo:
    #_ REGISTER_IN f10 0x3FE0000000000000
    #_ REGISTER_IN f23 0x3FE0000000000000
    fcmpo 5, f10, f23
    mfcr r31
    blr
    #_ REGISTER_OUT r31 0x0000000000000200

test_fp_convert_011_fctiwz:
    #_ REGISTER_IN f29 0xC393766E60A30B4F
    fctiwz f15, f29
    stfd f15, -8(r1)
    lwz r21, -4(r1)
    blr
    #_ REGISTER_OUT r21 0x0000000080000000

test_fp_convert_012_fcfid:
    #_ REGISTER_IN f25 0xAD85DEBB49A5A9F0
    fcfid f10, f25
    stfd f10, -24(r1)
    ld r6, -24(r1)
    blr
    #_ REGISTER_OUT f10 0xC3D49E88512D9696
    #_ REGISTER_OUT r6 0xC3D49E88512D9696

test_fp_convert_013_fctid:
    #_ REGISTER_IN f7 0x411B2FD349D64FD0
    fctid f0, f7
    stfd f0, -8(r1)
    ld r15, -8(r1)
    blr
    #_ REGISTER_OUT r15 0x000000000006CBF5

test_fp_convert_014_fcmpu:
    #_ REGISTER_IN f22 0x7FF0000000000000
    #_ REGISTER_IN f16 0x3F43E4DE86B904BB
    fcmpu 7, f22, f16
    mfcr r28
    blr
    #_ REGISTER_OUT r28 0x0000000000000004

test_fp_convert_015_fctiw:
    #_ REGISTER_IN f19 0xC3E0000000000000
    fctiw f23, f19
    stfd f23, -8(r1)
    lwz r5, -4(r1)
    blr
    #_ REGISTER_OUT r5 0x0000000080000000

test_fp_convert_016_fctidz:
    #_ REGISTER_IN f27 0.5
    fctidz f31, f27
    stfd f31, -8(r1)
    ld r24, -8(r1)
    blr
    #_ REGISTER_OUT r24 0x0000000000000000

test_fp_convert_017_fctiw:
    #_ REGISTER_IN f4 0xC1E0000000200000
    fctiw f15, f4
    stfd f15, -8(r1)
    lwz r31, -4(r1)
    blr
    #_ REGISTER_OUT r31 0x0000000080000000

test_fp_convert_018_frsp:
    #_ REGISTER_IN f22 0x419478F73D447D97
    frsp f21, f22
    stfd f21, -24(r1)
    ld r19, -24(r1)
    blr
    #_ REGISTER_OUT f21 0x419478F740000000
    #_ REGISTER_OUT r19 0x419478F740000000

test_fp_convert_019_fctiwz:
    #_ REGISTER_IN f23 0xC36879FD2FA0A200
    fctiwz f11, f23
    stfd f11, -8(r1)
    lwz r24, -4(r1)
    blr
    #_ REGISTER_OUT r24 0x0000000080000000

test_fp_convert_020_fcmpo:
    #_ REGISTER_IN f30 0xC3E0000000000000
    #_ REGISTER_IN f6 0x3FDFFFFFFFFFFFFF
    fcmpo 7, f30, f6
    mfcr r18
    blr
    #_ REGISTER_OUT r18 0x0000000000000008

test_fp_convert_021_fctid:
    #_ REGISTER_IN f8 0xC27B8140687B1800
    fctid f29, f8
    stfd f29, -8(r1)
    ld r26, -8(r1)
    blr
    #_ REGISTER_OUT r26 0xFFFFFE47EBF9784E

test_fp_convert_022_fcfid:
    #_ REGISTER_IN f16 0x0000000045EEC60B
    fcfid f1, f16
    stfd f1, -24(r1)
    ld r14, -24(r1)
    blr
    #_ REGISTER_OUT f1 0x41D17BB182C00000
    #_ REGISTER_OUT r14 0x41D17BB182C00000

test_fp_convert_023_fcmpu:
    #_ REGISTER_IN f22 0xC078900000000000
    #_ REGISTER_IN f11 0xC178645802458250
    fcmpu 2, f22, f11
    mfcr r25
    blr
    #_ REGISTER_OUT r25 0x0000000000400000

