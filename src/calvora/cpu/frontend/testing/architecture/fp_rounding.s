# The four rounding modes of FPSCR[RN]: 0 nearest, 1 toward zero,
# 2 toward +infinity, 3 toward -infinity, set with mtfsfi/mtfsb0/mtfsb1
# and read back with mffs (masked to RN, as the status bits follow the
# operations).
    .machine ppc64
    .text

test_fadd_in_every_mode:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0x3C30000000000000   # 2^-60: far below half an ulp
    fadd f3, f1, f2
    mtfsfi 7, 1
    fadd f4, f1, f2
    mtfsfi 7, 2
    fadd f5, f1, f2
    mtfsfi 7, 3
    fadd f6, f1, f2
    blr
    #_ REGISTER_OUT f3 0x3FF0000000000000
    #_ REGISTER_OUT f4 0x3FF0000000000000
    #_ REGISTER_OUT f5 0x3FF0000000000001
    #_ REGISTER_OUT f6 0x3FF0000000000000

test_negative_sum_in_every_mode:
    #_ REGISTER_IN f1 -1.0
    #_ REGISTER_IN f2 0xBC30000000000000   # -2^-60
    fadd f3, f1, f2
    mtfsfi 7, 1
    fadd f4, f1, f2
    mtfsfi 7, 2
    fadd f5, f1, f2
    mtfsfi 7, 3
    fadd f6, f1, f2
    blr
    #_ REGISTER_OUT f3 0xBFF0000000000000
    #_ REGISTER_OUT f4 0xBFF0000000000000
    #_ REGISTER_OUT f5 0xBFF0000000000000
    #_ REGISTER_OUT f6 0xBFF0000000000001

test_fdiv_directed:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 3.0
    mtfsfi 7, 1
    fdiv f3, f1, f2
    mtfsfi 7, 2
    fdiv f4, f1, f2
    blr
    #_ REGISTER_OUT f3 0x3FD5555555555555
    #_ REGISTER_OUT f4 0x3FD5555555555556

test_exact_zero_sign_toward_minus:
    #_ REGISTER_IN f1 5.0
    mtfsfi 7, 3
    fsub f2, f1, f1             # x - x is -0.0 when rounding toward -infinity
    stfd f2, -8(r1)
    ld r3, -8(r1)
    mtfsfi 7, 0
    fsub f3, f1, f1
    stfd f3, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x8000000000000000
    #_ REGISTER_OUT r4 0x0000000000000000

test_fctiw_in_every_mode:
    #_ REGISTER_IN f1 2.5
    #_ REGISTER_IN f2 -2.5
    #_ REGISTER_IN r4 0x10001000
    li r5, 0
    fctiw f3, f1
    stfiwx f3, r4, r5
    fctiw f3, f2
    li r5, 4
    stfiwx f3, r4, r5
    mtfsfi 7, 1
    fctiw f3, f1
    li r5, 8
    stfiwx f3, r4, r5
    fctiw f3, f2
    li r5, 12
    stfiwx f3, r4, r5
    mtfsfi 7, 2
    fctiw f3, f1
    li r5, 16
    stfiwx f3, r4, r5
    fctiw f3, f2
    li r5, 20
    stfiwx f3, r4, r5
    mtfsfi 7, 3
    fctiw f3, f1
    li r5, 24
    stfiwx f3, r4, r5
    fctiw f3, f2
    li r5, 28
    stfiwx f3, r4, r5
    blr
    #_ MEMORY_OUT 10001000 00 00 00 02 FF FF FF FE 00 00 00 02 FF FF FF FE 00 00 00 03 FF FF FF FE 00 00 00 02 FF FF FF FD

test_fctiwz_ignores_mode:
    #_ REGISTER_IN f1 2.9
    #_ REGISTER_IN r4 0x10001000
    mtfsfi 7, 2
    fctiwz f3, f1
    li r5, 0
    stfiwx f3, r4, r5
    blr
    #_ MEMORY_OUT 10001000 00 00 00 02

test_fctid_directed:
    #_ REGISTER_IN f1 -7.5
    mtfsfi 7, 2
    fctid f2, f1
    stfd f2, -8(r1)
    ld r3, -8(r1)
    mtfsfi 7, 3
    fctid f3, f1
    stfd f3, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 -7
    #_ REGISTER_OUT r4 -8

test_frsp_directed:
    #_ REGISTER_IN f1 0x3FD5555555555555   # 1/3
    mtfsfi 7, 1
    frsp f2, f1
    mtfsfi 7, 2
    frsp f3, f1
    mtfsfi 7, 3
    frsp f4, f1
    blr
    #_ REGISTER_OUT f2 0x3FD5555540000000
    #_ REGISTER_OUT f3 0x3FD5555560000000
    #_ REGISTER_OUT f4 0x3FD5555540000000

test_fcfid_directed:
    #_ REGISTER_IN r4 0x0020000000000001   # 2^53 + 1
    std r4, -8(r1)
    lfd f1, -8(r1)
    mtfsfi 7, 2
    fcfid f2, f1
    mtfsfi 7, 1
    fcfid f3, f1
    blr
    #_ REGISTER_OUT f2 0x4340000000000001
    #_ REGISTER_OUT f3 0x4340000000000000

test_fadds_directed:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0x3E70000000000000   # 2^-24: half an ulp of single 1.0
    fadds f3, f1, f2            # a tie: to even
    mtfsfi 7, 2
    fadds f4, f1, f2
    blr
    #_ REGISTER_OUT f3 1.0
    #_ REGISTER_OUT f4 0x3FF0000020000000

test_mode_read_back:
    mtfsfi 7, 3
    mffs f1
    stfd f1, -8(r1)
    lwz r3, -4(r1)
    mtfsb0 31                   # RN = 2
    mffs f2
    stfd f2, -16(r1)
    lwz r4, -12(r1)
    mtfsb1 31
    mtfsb0 30                   # RN = 1
    mffs f3
    stfd f3, -24(r1)
    lwz r5, -20(r1)
    andi. r3, r3, 3
    andi. r4, r4, 3
    andi. r5, r5, 3
    blr
    #_ REGISTER_OUT r3 3
    #_ REGISTER_OUT r4 2
    #_ REGISTER_OUT r5 1
