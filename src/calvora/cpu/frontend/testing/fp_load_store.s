# Floating-point loads and stores, single and double, in every addressing
# form; single loads widen exactly, stfiwx stores the low word of the bits.
# NaN results are checked bit for bit through a GPR.
    .machine ppc64
    .text

test_lfd_lfs:
    #_ MEMORY_IN 10001000 3F F8 00 00 00 00 00 00 40 49 0F DB
    #_ REGISTER_IN r4 0x10001000
    lfd f1, 0(r4)
    lfs f2, 8(r4)
    blr
    #_ REGISTER_OUT f1 1.5
    #_ REGISTER_OUT f2 0x400921FB60000000

test_lfs_exact_values:
    #_ MEMORY_IN 10001000 3F 80 00 00 C0 00 00 00 00 00 00 00 80 00 00 00
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)
    lfs f2, 4(r4)
    lfs f3, 8(r4)
    lfs f4, 12(r4)              # -0.0
    stfd f4, -8(r1)
    ld r3, -8(r1)
    blr
    #_ REGISTER_OUT f1 1.0
    #_ REGISTER_OUT f2 -2.0
    #_ REGISTER_OUT f3 0.0
    #_ REGISTER_OUT r3 0x8000000000000000

test_lfs_infinities:
    #_ MEMORY_IN 10001000 7F 80 00 00 FF 80 00 00 7F 7F FF FF
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)
    lfs f2, 4(r4)
    lfs f3, 8(r4)               # largest finite single
    blr
    #_ REGISTER_OUT f1 0x7FF0000000000000
    #_ REGISTER_OUT f2 0xFFF0000000000000
    #_ REGISTER_OUT f3 0x47EFFFFFE0000000

test_lfs_denormal:
    #_ MEMORY_IN 10001000 00 00 00 01 80 40 00 00
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)               # smallest single denormal, 2^-149
    lfs f2, 4(r4)               # -2^-127
    blr
    #_ REGISTER_OUT f1 0x36A0000000000000
    #_ REGISTER_OUT f2 0xB800000000000000

test_lfs_quiet_nan:
    #_ MEMORY_IN 10001000 7F C0 00 01
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)
    stfd f1, -8(r1)
    ld r3, -8(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000020000000

test_lfd_nan_bits_kept:
    #_ MEMORY_IN 10001000 7F F8 12 34 56 78 9A BC FF F0 00 00 00 00 00 01
    #_ REGISTER_IN r4 0x10001000
    lfd f1, 0(r4)
    lfd f2, 8(r4)               # a signalling NaN is moved unchanged
    stfd f1, 16(r4)
    stfd f2, 24(r4)
    blr
    #_ MEMORY_OUT 10001010 7F F8 12 34 56 78 9A BC FF F0 00 00 00 00 00 01

test_indexed_fp_loads:
    #_ MEMORY_IN 10001200 40 00 00 00 00 00 00 00 40 40 00 00
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x200
    #_ REGISTER_IN r6 0x208
    lfdx f1, r4, r5
    lfsx f2, r4, r6
    blr
    #_ REGISTER_OUT f1 2.0
    #_ REGISTER_OUT f2 3.0

test_update_fp_loads:
    #_ MEMORY_IN 10001000 40 10 00 00 00 00 00 00 40 A0 00 00 40 18 00 00 00 00 00 00 40 E0 00 00
    #_ REGISTER_IN r4 0x10000FF8
    #_ REGISTER_IN r5 0x10001008
    #_ REGISTER_IN r6 4
    #_ REGISTER_IN r7 8
    lfdu f1, 8(r4)              # 0x10001000
    lfsu f2, 8(r4)              # 0x10001008
    lfdux f3, r5, r6            # 0x1000100C
    lfsux f4, r5, r7            # 0x10001014
    blr
    #_ REGISTER_OUT f1 4.0
    #_ REGISTER_OUT f2 5.0
    #_ REGISTER_OUT f3 6.0
    #_ REGISTER_OUT f4 7.0
    #_ REGISTER_OUT r4 0x10001008
    #_ REGISTER_OUT r5 0x10001014

test_stfd_stfs:
    #_ REGISTER_IN f1 -1.25
    #_ REGISTER_IN f2 0.5
    #_ REGISTER_IN r4 0x10001000
    stfd f1, 0(r4)
    stfs f2, 8(r4)
    stfs f1, 12(r4)
    blr
    #_ MEMORY_OUT 10001000 BF F4 00 00 00 00 00 00 3F 00 00 00 BF A0 00 00

test_stfs_special_values:
    #_ REGISTER_IN f1 0x7FF0000000000000
    #_ REGISTER_IN f2 0x8000000000000000
    #_ REGISTER_IN f3 0x36A0000000000000
    #_ REGISTER_IN r4 0x10001000
    stfs f1, 0(r4)              # +infinity
    stfs f2, 4(r4)              # -0.0
    stfs f3, 8(r4)              # the smallest single denormal
    blr
    #_ MEMORY_OUT 10001000 7F 80 00 00 80 00 00 00 00 00 00 01

test_stfs_after_frsp:
    #_ REGISTER_IN f1 0x3FD5555555555555   # 1/3 as a double
    #_ REGISTER_IN r4 0x10001000
    frsp f2, f1
    stfs f2, 0(r4)
    blr
    #_ MEMORY_OUT 10001000 3E AA AA AB

test_indexed_fp_stores:
    #_ REGISTER_IN f1 100.0
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x30
    #_ REGISTER_IN r6 0x38
    stfdx f1, r4, r5
    stfsx f1, r4, r6
    blr
    #_ MEMORY_OUT 10001030 40 59 00 00 00 00 00 00 42 C8 00 00

test_update_fp_stores:
    #_ REGISTER_IN f1 8.0
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x10001010
    #_ REGISTER_IN r6 8
    stfdu f1, 8(r4)             # 0x10001008
    stfsu f1, 4(r5)             # 0x10001014
    stfdux f1, r5, r6           # 0x1000101C
    stfsux f1, r4, r6           # 0x10001010
    blr
    #_ MEMORY_OUT 10001008 40 20 00 00 00 00 00 00 41 00 00 00 41 00 00 00 00 00 00 00 40 20 00 00 00 00 00 00
    #_ REGISTER_OUT r4 0x10001010
    #_ REGISTER_OUT r5 0x1000101C

test_stfiwx:
    #_ REGISTER_IN f1 0x123456789ABCDEF0
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 4
    stfiwx f1, r4, r5
    blr
    #_ MEMORY_OUT 10001000 00 00 00 00 9A BC DE F0

test_gpr_to_fpr_through_memory:
    #_ REGISTER_IN r4 0x400C000000000000    # 3.5
    std r4, -8(r1)
    lfd f1, -8(r1)
    fadd f2, f1, f1
    stfd f2, -16(r1)
    ld r3, -16(r1)
    blr
    #_ REGISTER_OUT f1 3.5
    #_ REGISTER_OUT r3 0x401C000000000000

test_single_word_through_memory:
    #_ REGISTER_IN r4 0x41200000            # 10.0f
    stw r4, -4(r1)
    lfs f1, -4(r1)
    blr
    #_ REGISTER_OUT f1 10.0

test_lfs_signalling_nan_unchanged:
    #_ MEMORY_IN 10001000 7F A0 00 00 FF C0 00 01
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)               # not quieted: the fraction moves as it is
    lfs f2, 4(r4)
    stfd f1, -8(r1)
    ld r3, -8(r1)
    stfd f2, -16(r1)
    ld r5, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF4000000000000
    #_ REGISTER_OUT r5 0xFFF8000020000000

test_stfs_selects_bits:
    #_ REGISTER_IN r5 0x3FF0000010400000  # 1 + 2^-24 + 2^-30: truncated, not rounded
    #_ REGISTER_IN r6 0x7FF4000000000000  # a signalling NaN stays signalling
    #_ REGISTER_IN r7 0x37D0000000000000  # 2^-130: a single denormal
    #_ REGISTER_IN r4 0x10001000
    std r5, -8(r1)
    lfd f1, -8(r1)
    std r6, -16(r1)
    lfd f2, -16(r1)
    std r7, -24(r1)
    lfd f3, -24(r1)
    stfs f1, 0(r4)
    stfs f2, 4(r4)
    stfs f3, 8(r4)
    blr
    #_ MEMORY_OUT 10001000 3F 80 00 00 7F A0 00 00 00 08 00 00

test_stfs_selects_bits_out_of_range:
    #_ REGISTER_IN r5 0x7E37E43C8800759C  # 1e300: above the single range, bits selected
    #_ REGISTER_IN r6 0xB370000000000000  # -2^-200: below the denormal range, a signed zero
    #_ REGISTER_IN r7 0xB730000000000001  # -(2^-140 + 2^-192): a denormal, truncated
    #_ REGISTER_IN r8 0xFFF0000000000001  # a NaN whose fraction bits all fall away
    #_ REGISTER_IN r4 0x10001000
    std r5, -8(r1)
    lfd f1, -8(r1)
    std r6, -16(r1)
    lfd f2, -16(r1)
    std r7, -24(r1)
    lfd f3, -24(r1)
    std r8, -32(r1)
    lfd f4, -32(r1)
    stfs f1, 0(r4)
    stfs f2, 4(r4)
    stfs f3, 8(r4)
    stfs f4, 12(r4)
    blr
    #_ MEMORY_OUT 10001000 71 BF 21 E4 80 00 00 00 80 00 02 00 FF 80 00 00
