# Conversions between floating point and integers, frsp, compares into
# CR, and FPSCR moves; all in round-to-nearest. fctiw(z) defines only the
# low word of its result, so those cases store it with stfiwx.
    .machine ppc64
    .text

test_fctiw_rounds_to_nearest:
    #_ REGISTER_IN f1 3.7
    #_ REGISTER_IN f2 -3.7
    #_ REGISTER_IN f3 2.5
    #_ REGISTER_IN f4 -2.5
    #_ REGISTER_IN r4 0x10001000
    fctiw f5, f1
    fctiw f6, f2
    fctiw f7, f3                # ties go to even
    fctiw f8, f4
    li r5, 0
    stfiwx f5, r4, r5
    li r5, 4
    stfiwx f6, r4, r5
    li r5, 8
    stfiwx f7, r4, r5
    li r5, 12
    stfiwx f8, r4, r5
    blr
    #_ MEMORY_OUT 10001000 00 00 00 04 FF FF FF FC 00 00 00 02 FF FF FF FE

test_fctiwz_truncates:
    #_ REGISTER_IN f1 3.7
    #_ REGISTER_IN f2 -3.7
    #_ REGISTER_IN f3 0.999
    #_ REGISTER_IN r4 0x10001000
    fctiwz f5, f1
    fctiwz f6, f2
    fctiwz f7, f3
    li r5, 0
    stfiwx f5, r4, r5
    li r5, 4
    stfiwx f6, r4, r5
    li r5, 8
    stfiwx f7, r4, r5
    blr
    #_ MEMORY_OUT 10001000 00 00 00 03 FF FF FF FD 00 00 00 00

test_fctiwz_saturates:
    #_ REGISTER_IN f1 1e10
    #_ REGISTER_IN f2 -1e10
    #_ REGISTER_IN f3 2147483647.0
    #_ REGISTER_IN f4 -2147483648.0
    #_ REGISTER_IN r4 0x10001000
    fctiwz f5, f1
    fctiwz f6, f2
    fctiwz f7, f3
    fctiwz f8, f4
    li r5, 0
    stfiwx f5, r4, r5
    li r5, 4
    stfiwx f6, r4, r5
    li r5, 8
    stfiwx f7, r4, r5
    li r5, 12
    stfiwx f8, r4, r5
    blr
    #_ MEMORY_OUT 10001000 7F FF FF FF 80 00 00 00 7F FF FF FF 80 00 00 00

test_fctiwz_nan_and_infinity:
    #_ REGISTER_IN f1 0x7FF8000000000000
    #_ REGISTER_IN f2 0x7FF0000000000000
    #_ REGISTER_IN f3 0xFFF0000000000000
    #_ REGISTER_IN r4 0x10001000
    fctiwz f5, f1               # NaN gives the most negative word
    fctiwz f6, f2
    fctiwz f7, f3
    li r5, 0
    stfiwx f5, r4, r5
    li r5, 4
    stfiwx f6, r4, r5
    li r5, 8
    stfiwx f7, r4, r5
    blr
    #_ MEMORY_OUT 10001000 80 00 00 00 7F FF FF FF 80 00 00 00

test_fctid:
    #_ REGISTER_IN f1 -1.5
    #_ REGISTER_IN f2 0x4330000000000001   # 2^52 + 1
    #_ REGISTER_IN f3 1e19
    #_ REGISTER_IN f4 -1e19
    fctid f5, f1                # tie: -2
    fctid f6, f2
    fctid f7, f3                # saturates
    fctid f8, f4
    stfd f5, -8(r1)
    ld r3, -8(r1)
    stfd f6, -16(r1)
    ld r4, -16(r1)
    stfd f7, -24(r1)
    ld r5, -24(r1)
    stfd f8, -32(r1)
    ld r6, -32(r1)
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_OUT r4 0x0010000000000001
    #_ REGISTER_OUT r5 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_OUT r6 0x8000000000000000

test_fctidz:
    #_ REGISTER_IN f1 -1.5
    #_ REGISTER_IN f2 123456789.999
    #_ REGISTER_IN f3 0x7FF8000000000000
    fctidz f5, f1
    fctidz f6, f2
    fctidz f7, f3
    stfd f5, -8(r1)
    ld r3, -8(r1)
    stfd f6, -16(r1)
    ld r4, -16(r1)
    stfd f7, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r4 123456789
    #_ REGISTER_OUT r5 0x8000000000000000

test_fcfid:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 0x0020000000000001   # 2^53 + 1 rounds to even
    #_ REGISTER_IN r6 0x8000000000000000
    std r4, -8(r1)
    lfd f1, -8(r1)
    std r5, -16(r1)
    lfd f2, -16(r1)
    std r6, -24(r1)
    lfd f3, -24(r1)
    fcfid f4, f1
    fcfid f5, f2
    fcfid f6, f3
    blr
    #_ REGISTER_OUT f4 -1.0
    #_ REGISTER_OUT f5 0x4340000000000000
    #_ REGISTER_OUT f6 0xC3E0000000000000

test_int_to_double_round_trip:
    #_ REGISTER_IN r4 1000000
    std r4, -8(r1)
    lfd f1, -8(r1)
    fcfid f2, f1
    fadd f2, f2, f2
    fctidz f3, f2
    stfd f3, -16(r1)
    ld r3, -16(r1)
    blr
    #_ REGISTER_OUT f2 2000000.0
    #_ REGISTER_OUT r3 2000000

test_frsp:
    #_ REGISTER_IN f1 0x3FD5555555555555   # 1/3
    #_ REGISTER_IN f2 0x3FF0000010000000   # 1 + 2^-24: a tie, rounds to even 1.0
    #_ REGISTER_IN f3 0x3FF0000030000000   # 1 + 3*2^-24: a tie, rounds up
    #_ REGISTER_IN f4 -0.5
    frsp f5, f1
    frsp f6, f2
    frsp f7, f3
    frsp f8, f4
    blr
    #_ REGISTER_OUT f5 0x3FD5555560000000
    #_ REGISTER_OUT f6 1.0
    #_ REGISTER_OUT f7 0x3FF0000040000000
    #_ REGISTER_OUT f8 -0.5

test_frsp_range:
    #_ REGISTER_IN f1 1e300
    #_ REGISTER_IN f2 -1e300
    #_ REGISTER_IN f3 0x3690000000000000   # 2^-150: half the smallest denormal, a tie, to 0
    #_ REGISTER_IN f4 0x36A8000000000000   # 1.5 * 2^-149: a tie, rounds to 2^-148
    frsp f5, f1
    frsp f6, f2
    frsp f7, f3
    frsp f8, f4
    blr
    #_ REGISTER_OUT f5 0x7FF0000000000000
    #_ REGISTER_OUT f6 0xFFF0000000000000
    #_ REGISTER_OUT f7 0.0
    #_ REGISTER_OUT f8 0x36B0000000000000

test_fcmpu_ordered:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 2.0
    fcmpu cr0, f1, f2
    fcmpu cr1, f2, f1
    fcmpu cr2, f1, f1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x84200000

test_fcmpu_zeros_and_infinities:
    #_ REGISTER_IN f1 0x8000000000000000
    #_ REGISTER_IN f2 0x0000000000000000
    #_ REGISTER_IN f3 0xFFF0000000000000
    #_ REGISTER_IN f4 -1e308
    fcmpu cr5, f1, f2           # -0 == +0
    fcmpu cr6, f3, f4           # -inf < finite
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000280

test_fcmpo:
    #_ REGISTER_IN f1 -5.0
    #_ REGISTER_IN f2 5.0
    fcmpo cr7, f1, f2
    fcmpo cr3, f2, f2
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00020008

test_fcmpu_branch:
    #_ REGISTER_IN f1 0.1
    #_ REGISTER_IN f2 0.2
    li r3, 0
    fcmpu cr1, f1, f2
    bge cr1, 1f
    li r3, 1
1:
    blr
    #_ REGISTER_OUT r3 1

test_mffs_initial:
    mffs f1
    stfd f1, -8(r1)
    lwz r3, -4(r1)              # FPSCR is the low word
    blr
    #_ REGISTER_OUT r3 0

test_mtfsf_mffs_round_trip:
    #_ REGISTER_IN r4 0x000000000000F000   # the FPCC bits: no mode, no enable
    std r4, -8(r1)
    lfd f1, -8(r1)
    mtfsf 0xFF, f1
    mffs f2
    stfd f2, -16(r1)
    lwz r3, -12(r1)
    li r5, 0
    std r5, -24(r1)
    lfd f3, -24(r1)
    mtfsf 0xFF, f3              # back to the initial state
    mffs f4
    stfd f4, -32(r1)
    lwz r6, -28(r1)
    blr
    #_ REGISTER_OUT r3 0x0000F000
    #_ REGISTER_OUT r6 0

test_fcmpu_nan_unordered:
    #_ REGISTER_IN r4 0x7FF8000000000000
    #_ REGISTER_IN f2 1.0
    std r4, -8(r1)
    lfd f1, -8(r1)
    fcmpu cr1, f1, f2           # a NaN: only the unordered bit
    fcmpu cr2, f2, f1
    mfcr r3
    fcmpu cr1, f2, f2           # ordered again: the unordered bit clears
    mfcr r5
    blr
    #_ REGISTER_OUT r3 0x01100000
    #_ REGISTER_OUT r5 0x02100000

test_mtfsf_selected_fields:
    #_ REGISTER_IN r4 0x000000000000F003  # FPCC bits and rounding toward -infinity
    std r4, -8(r1)
    lfd f1, -8(r1)
    mtfsf 0x01, f1              # field 7 only: the rounding mode
    mffs f2
    stfd f2, -16(r1)
    lwz r3, -12(r1)
    mtfsf 0x08, f1              # field 4 joins: the FPCC bits
    mffs f3
    stfd f3, -24(r1)
    lwz r6, -20(r1)
    li r5, 0
    std r5, -32(r1)
    lfd f4, -32(r1)
    mtfsf 0xFF, f4              # back to the initial state
    blr
    #_ REGISTER_OUT r3 0x00000003
    #_ REGISTER_OUT r6 0x0000F003
