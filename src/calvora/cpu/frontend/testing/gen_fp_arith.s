# Random fp_arith cases (seed 11) whose answers are the same in 32-bit and 64-bit mode,
# with XER kept as CA only; expected values from the PowerPC oracle tool.
    .machine ppc64
    .text

test_fp_arith_000_fsub:
    #_ REGISTER_IN f18 0x3EC757BBB426EFFC
    #_ REGISTER_IN f2 0xBF00A71351B0DCEF
    fsub f18, f18, f2
    stfd f18, -24(r1)
    ld r24, -24(r1)
    blr
    #_ REGISTER_OUT f18 0x3F021C8F0CF34BEF
    #_ REGISTER_OUT r24 0x3F021C8F0CF34BEF

test_fp_arith_001_fmsub:
    #_ REGISTER_IN f11 0xC0D38B573CDFD521
    #_ REGISTER_IN f8 0x3EAC023DD4E122BA
    #_ REGISTER_IN f3 0x4024000000000000
    fmsub f22, f11, f8, f3
    stfd f22, -24(r1)
    ld r20, -24(r1)
    blr
    #_ REGISTER_OUT f22 0xC024088DA5672D4C
    #_ REGISTER_OUT r20 0xC024088DA5672D4C

test_fp_arith_002_fnabs:
    #_ REGISTER_IN f22 0xBE927B28C16D3039
    fnabs f22, f22
    stfd f22, -24(r1)
    ld r16, -24(r1)
    blr
    #_ REGISTER_OUT f22 0xBE927B28C16D3039
    #_ REGISTER_OUT r16 0xBE927B28C16D3039

test_fp_arith_003_fmadds:
    #_ REGISTER_IN f13 0x47EFFFFFE0000000
    #_ REGISTER_IN f25 0xBE9288ED20000000
    #_ REGISTER_IN f7 0x3E348F2720000000
    fmadds f17, f13, f25, f7
    stfd f17, -24(r1)
    ld r19, -24(r1)
    blr
    #_ REGISTER_OUT f17 0xC69288ED00000000
    #_ REGISTER_OUT r19 0xC69288ED00000000

test_fp_arith_004_fsubs:
    #_ REGISTER_IN f10 0xBF82BAB440000000
    #_ REGISTER_IN f1 651.0
    fsubs f2, f10, f1
    stfd f2, -24(r1)
    ld r12, -24(r1)
    blr
    #_ REGISTER_OUT f2 0xC0845812C0000000
    #_ REGISTER_OUT r12 0xC0845812C0000000

test_fp_arith_005_fadds:
    #_ REGISTER_IN f4 0x4042B515E0000000
    #_ REGISTER_IN f29 0x408A400000000000
    fadds f29, f4, f29
    stfd f29, -24(r1)
    ld r15, -24(r1)
    blr
    #_ REGISTER_OUT f29 0x408B6B5160000000
    #_ REGISTER_OUT r15 0x408B6B5160000000

test_fp_arith_006_fmsubs:
    #_ REGISTER_IN f23 0x4170000000000000
    #_ REGISTER_IN f20 0xBF19D0D780000000
    #_ REGISTER_IN f0 0x4066440A40000000
    fmsubs f3, f23, f20, f0
    stfd f3, -24(r1)
    ld r18, -24(r1)
    blr
    #_ REGISTER_OUT f3 0xC09C9958C0000000
    #_ REGISTER_OUT r18 0xC09C9958C0000000

test_fp_arith_007_fmr:
    #_ REGISTER_IN f4 1.0
    fmr f11, f4
    stfd f11, -24(r1)
    ld r8, -24(r1)
    blr
    #_ REGISTER_OUT f11 0x3FF0000000000000
    #_ REGISTER_OUT r8 0x3FF0000000000000

test_fp_arith_008_fsqrt:
    #_ REGISTER_IN f8 0x3ECB74C4668D55BD
    fsqrt f6, f8
    stfd f6, -24(r1)
    ld r25, -24(r1)
    blr
    #_ REGISTER_OUT f6 0x3F5DA4205584795A
    #_ REGISTER_OUT r25 0x3F5DA4205584795A

test_fp_arith_009_fadd:
    #_ REGISTER_IN f26 0x7FF0000000000000
    #_ REGISTER_IN f14 0x7FEFFFFFFFFFFFFF
    fadd f26, f26, f14
    stfd f26, -24(r1)
    ld r30, -24(r1)
    blr
    #_ REGISTER_OUT f26 0x7FF0000000000000
    #_ REGISTER_OUT r30 0x7FF0000000000000

test_fp_arith_010_fdivs:
    #_ REGISTER_IN f14 0xC7EFFFFFE0000000
    #_ REGISTER_IN f25 0xC7EFFFFFE0000000
    fdivs f9, f14, f25
    stfd f9, -24(r1)
    ld r19, -24(r1)
    blr
    #_ REGISTER_OUT f9 0x3FF0000000000000
    #_ REGISTER_OUT r19 0x3FF0000000000000

test_fp_arith_011_fnmadd:
    #_ REGISTER_IN f14 0x417B5A05613F347C
    #_ REGISTER_IN f24 2147483647.0
    #_ REGISTER_IN f4 0x000FFFFFFFFFFFFF
    fnmadd f19, f14, f24, f4
    stfd f19, -24(r1)
    ld r11, -24(r1)
    blr
    #_ REGISTER_OUT f19 0xC36B5A0561088071
    #_ REGISTER_OUT r11 0xC36B5A0561088071

test_fp_arith_012_fneg:
    #_ REGISTER_IN f19 2147483648.0
    fneg f19, f19
    stfd f19, -24(r1)
    ld r21, -24(r1)
    blr
    #_ REGISTER_OUT f19 0xC1E0000000000000
    #_ REGISTER_OUT r21 0xC1E0000000000000

test_fp_arith_013_fnmsub:
    #_ REGISTER_IN f26 0xC078400000000000
    #_ REGISTER_IN f12 0x01A56E1FC2F8F359
    #_ REGISTER_IN f17 0x3E9B88334E1FCBFF
    fnmsub f8, f26, f12, f17
    stfd f8, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT f8 0x3E9B88334E1FCBFF
    #_ REGISTER_OUT r5 0x3E9B88334E1FCBFF

test_fp_arith_014_fmadd:
    #_ REGISTER_IN f22 0xFFEFFFFFFFFFFFFF
    #_ REGISTER_IN f21 0xBE4538034AF98BD8
    #_ REGISTER_IN f24 0x3FD5555555555555
    fmadd f1, f22, f21, f24
    stfd f1, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT f1 0x7E4538034AF98BD7
    #_ REGISTER_OUT r5 0x7E4538034AF98BD7

test_fp_arith_015_fnmadds:
    #_ REGISTER_IN f23 0xBEA2262BC0000000
    #_ REGISTER_IN f9 0x3E34FDB740000000
    #_ REGISTER_IN f31 0xC08006D320000000
    fnmadds f9, f23, f9, f31
    stfd f9, -24(r1)
    ld r15, -24(r1)
    blr
    #_ REGISTER_OUT f9 0x408006D320000000
    #_ REGISTER_OUT r15 0x408006D320000000

test_fp_arith_016_fnmsubs:
    #_ REGISTER_IN f16 0xBEE393D960000000
    #_ REGISTER_IN f24 0x3810000000000000
    #_ REGISTER_IN f10 0xBF22776080000000
    fnmsubs f15, f16, f24, f10
    stfd f15, -24(r1)
    ld r4, -24(r1)
    blr
    #_ REGISTER_OUT f15 0xBF22776080000000
    #_ REGISTER_OUT r4 0xBF22776080000000

test_fp_arith_017_fsel:
    #_ REGISTER_IN f18 0x410DD864A126FA27
    #_ REGISTER_IN f0 0xFFF0000000000000
    #_ REGISTER_IN f21 0xC0D07E1B74933765
    fsel f12, f18, f0, f21
    stfd f12, -24(r1)
    ld r11, -24(r1)
    blr
    #_ REGISTER_OUT f12 0xFFF0000000000000
    #_ REGISTER_OUT r11 0xFFF0000000000000

test_fp_arith_018_fsqrts:
    #_ REGISTER_IN f2 0xBFCAF78420000000
    fsqrts f10, f2
    stfd f10, -24(r1)
    ld r19, -24(r1)
    blr
    # oracle: f10 is a NaN (0x7FF8000000000000); the runner's floating compare never matches a NaN, so it is not checked
    #_ REGISTER_OUT r19 0x7FF8000000000000

test_fp_arith_019_fabs:
    #_ REGISTER_IN f7 0x416DDE11781C11F4
    fabs f7, f7
    stfd f7, -24(r1)
    ld r12, -24(r1)
    blr
    #_ REGISTER_OUT f7 0x416DDE11781C11F4
    #_ REGISTER_OUT r12 0x416DDE11781C11F4

test_fp_arith_020_fmul:
    #_ REGISTER_IN f18 0x411D24B4D8D5D0E3
    #_ REGISTER_IN f17 0x3F03D4700D60A049
    fmul f17, f18, f17
    stfd f17, -24(r1)
    ld r15, -24(r1)
    blr
    #_ REGISTER_OUT f17 0x40320F449B835D0C
    #_ REGISTER_OUT r15 0x40320F449B835D0C

test_fp_arith_021_fmuls:
    #_ REGISTER_IN f17 0x8000000000000000
    #_ REGISTER_IN f11 0xBF102848A0000000
    fmuls f20, f17, f11
    stfd f20, -24(r1)
    ld r22, -24(r1)
    blr
    #_ REGISTER_OUT f20 0x0000000000000000
    #_ REGISTER_OUT r22 0x0000000000000000

test_fp_arith_022_fdiv:
    #_ REGISTER_IN f18 0x401EAB1A8495F2DA
    #_ REGISTER_IN f21 0xC0918B8E7FBAB6AB
    fdiv f13, f18, f21
    stfd f13, -24(r1)
    ld r16, -24(r1)
    blr
    #_ REGISTER_OUT f13 0xBF7BF7AEC48E14F4
    #_ REGISTER_OUT r16 0xBF7BF7AEC48E14F4

test_fp_arith_023_fmsubs:
    #_ REGISTER_IN f13 0x36A0000000000000
    #_ REGISTER_IN f23 0xFFF0000000000000
    #_ REGISTER_IN f15 0x3810000000000000
    fmsubs f15, f13, f23, f15
    stfd f15, -24(r1)
    ld r7, -24(r1)
    blr
    #_ REGISTER_OUT f15 0xFFF0000000000000
    #_ REGISTER_OUT r7 0xFFF0000000000000

