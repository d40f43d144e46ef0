# Vector single-precision arithmetic, rounding to integral values,
# fixed-point conversions and compares. Values are given as IEEE single
# words (3F800000 = 1.0). The vector unit runs in non-Java mode: a
# denormal input counts as zero of its sign and a denormal result becomes
# zero of its sign (the cases at the end).
    .machine ppc64
    .text

test_vaddfp_vsubfp:
    #_ REGISTER_IN v1 [3F800000, C0200000, 42C80000, 3E800000]
    #_ REGISTER_IN v2 [40000000, 3F000000, C2C80000, 3E800000]
    vaddfp v3, v1, v2           # 1+2, -2.5+0.5, 100-100, 0.25+0.25
    vsubfp v4, v1, v2           # 1-2, -2.5-0.5, 100+100, 0
    blr
    #_ REGISTER_OUT v3 [40400000, C0000000, 00000000, 3F000000]
    #_ REGISTER_OUT v4 [BF800000, C0400000, 43480000, 00000000]

test_vaddfp_as_floats:
    #_ REGISTER_IN v1 (1.5, -4.0, 0.125, 1000.0)
    #_ REGISTER_IN v2 (2.5, 1.0, 0.125, -1.0)
    vaddfp v3, v1, v2
    blr
    #_ REGISTER_OUT v3 (4.0, -3.0, 0.25, 999.0)

test_vaddfp_rounding:
    #_ REGISTER_IN v1 [3F800000, 3F800001, 4B800000, 7F7FFFFF]
    #_ REGISTER_IN v2 [33800000, 33800000, 3F800000, 7F7FFFFF]
    vaddfp v3, v1, v2           # ties to even; 2^24 + 1 is a tie too; overflow
    blr
    #_ REGISTER_OUT v3 [3F800000, 3F800002, 4B800000, 7F800000]

test_vaddfp_infinities_and_nan:
    #_ REGISTER_IN v1 [7F800000, FF800000, 7F800000, 3F800000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, FF800000, 7FC12345]
    vaddfp v3, v1, v2           # inf - inf gives the default NaN; a NaN operand propagates
    blr
    #_ REGISTER_OUT v3 [7F800000, FF800000, 7FC00000, 7FC12345]

test_vmaddfp:
    #_ REGISTER_IN v1 [40000000, 40400000, BF800000, 3F000000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 41200000, 3F800000]
    #_ REGISTER_IN v4 [40400000, 40800000, 40000000, 40000000]
    vmaddfp v3, v1, v4, v2      # v1 * v4 + v2
    blr
    #_ REGISTER_OUT v3 [40E00000, 41500000, 41000000, 40000000]

test_vnmsubfp:
    #_ REGISTER_IN v1 [40000000, 40400000, BF800000, 3F000000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 41200000, 3F800000]
    #_ REGISTER_IN v4 [40400000, 40800000, 40000000, 40000000]
    vnmsubfp v3, v1, v4, v2     # -(v1 * v4 - v2); -(0) is -0.0
    blr
    #_ REGISTER_OUT v3 [C0A00000, C1300000, 41400000, 80000000]

test_vnmsubfp_keeps_nan_signs:
    #_ REGISTER_IN v1 [FFC00000, 3F800000, FFC00001, 7FC00000]
    #_ REGISTER_IN v2 [3F800000, FFC00000, 3F800000, 3F800000]
    #_ REGISTER_IN v3 [40000000, 40000000, FFC00000, FFC00000]
    #_ REGISTER_IN v4 [7F800000, 00000000, 3F800000, 3F800000]
    vnmsubfp v7, v1, v2, v3     # NaN lanes keep their sign
    vnmsubfp v8, v2, v2, v3     # 1 * 1 - 2 negated; NaN lanes as they are
    vnmsubfp v9, v4, v4, v3     # the number lanes are negated: -inf, 2.0
    vaddfp v10, v1, v2          # an operand NaN equal to the host's default stays
    blr
    #_ REGISTER_OUT v7 [FFC00000, FFC00000, FFC00001, 7FC00000]
    #_ REGISTER_OUT v8 [3F800000, FFC00000, FFC00000, FFC00000]
    #_ REGISTER_OUT v9 [FF800000, 40000000, FFC00000, FFC00000]
    #_ REGISTER_OUT v10 [FFC00000, FFC00000, FFC00001, 7FC00000]

test_vmaddfp_vnmsubfp_round_once:
    #_ REGISTER_IN v1 [4271D2AF, 3F800800, 40000000, 7F800000]
    #_ REGISTER_IN v4 [42225798, 3F800800, 40400000, 00000000]
    #_ REGISTER_IN v2 [C516F411, BF800000, 3F800000, 3F800000]
    #_ REGISTER_IN v5 [4516F411, 3F800000, 7FC00009, 3F800000]
    vmaddfp v3, v1, v4, v2      # the product cancels: rounded first it would give 42198000
    vnmsubfp v6, v1, v4, v5     # the same sums negated; a NaN addend keeps its sign
    blr
    #_ REGISTER_OUT v3 [42197FFB, 3A000400, 40E00000, 7FC00000]
    #_ REGISTER_OUT v6 [C2197FFB, BA000400, 7FC00009, 7FC00000]

test_vmaxfp_vminfp:
    #_ REGISTER_IN v1 [3F800000, C0000000, 7F800000, 42C80000]
    #_ REGISTER_IN v2 [40000000, C0400000, 3F800000, FF800000]
    vmaxfp v3, v1, v2
    vminfp v4, v1, v2
    blr
    #_ REGISTER_OUT v3 [40000000, C0000000, 7F800000, 42C80000]
    #_ REGISTER_OUT v4 [3F800000, C0400000, 3F800000, FF800000]

test_vmaxfp_vminfp_nans_and_zeros:
    #_ REGISTER_IN v1 [7F800001, 3F800000, 80000000, 00000000]
    #_ REGISTER_IN v2 [3F800000, 7FA00000, 00000000, 80000000]
    vmaxfp v3, v1, v2           # a NaN comes back quieted; +0 is above -0
    vminfp v4, v1, v2
    vmaxfp v5, v1, v1
    blr
    #_ REGISTER_OUT v3 [7FC00001, 7FE00000, 00000000, 00000000]
    #_ REGISTER_OUT v4 [7FC00001, 7FE00000, 80000000, 80000000]
    #_ REGISTER_OUT v5 [7FC00001, 3F800000, 80000000, 00000000]

test_vrfin_vrfiz:
    #_ REGISTER_IN v1 [3FE00000, BFA00000, 3E800000, BE800000]    # 1.75, -1.25, 0.25, -0.25
    vrfin v3, v1
    vrfiz v4, v1
    blr
    #_ REGISTER_OUT v3 [40000000, BF800000, 00000000, 80000000]
    #_ REGISTER_OUT v4 [3F800000, BF800000, 00000000, 80000000]

test_vrfip_vrfim:
    #_ REGISTER_IN v1 [3FA00000, BFE00000, 40400000, BE800000]    # 1.25, -1.75, 3.0, -0.25
    vrfip v3, v1
    vrfim v4, v1
    blr
    #_ REGISTER_OUT v3 [40000000, BF800000, 40400000, 80000000]
    #_ REGISTER_OUT v4 [3F800000, C0000000, 40400000, BF800000]

test_vrfi_large_values:
    #_ REGISTER_IN v1 [4B000001, CB7FFFFF, 7F800000, 4EFFFFFF]    # already integral
    vrfin v3, v1
    vrfim v4, v1
    blr
    #_ REGISTER_OUT v3 [4B000001, CB7FFFFF, 7F800000, 4EFFFFFF]
    #_ REGISTER_OUT v4 [4B000001, CB7FFFFF, 7F800000, 4EFFFFFF]

test_vcfsx:
    #_ REGISTER_IN v1 [00000001, FFFFFFFF, 7FFFFFFF, 80000000]
    vcfsx v3, v1, 0
    vcfsx v4, v1, 1             # divided by 2
    blr
    #_ REGISTER_OUT v3 [3F800000, BF800000, 4F000000, CF000000]
    #_ REGISTER_OUT v4 [3F000000, BF000000, 4E800000, CE800000]

test_vcfsx_large_scale:
    #_ REGISTER_IN v1 [40000000, 00000001, FFFFFFFE, 00000000]
    vcfsx v3, v1, 31            # 2^30 / 2^31, 2^-31, -2^-30, 0
    blr
    #_ REGISTER_OUT v3 [3F000000, 30000000, B0800000, 00000000]

test_vcfux:
    #_ REGISTER_IN v1 [FFFFFFFF, 00000001, 00000003, 80000000]
    vcfux v3, v1, 0
    vcfux v4, v1, 2             # divided by 4
    blr
    #_ REGISTER_OUT v3 [4F800000, 3F800000, 40400000, 4F000000]
    #_ REGISTER_OUT v4 [4E800000, 3E800000, 3F400000, 4E000000]

test_vctsxs:
    #_ REGISTER_IN v1 [3FC00000, BFC00000, 4F32D05E, CF32D05E]    # 1.5, -1.5, 3e9, -3e9
    vctsxs v3, v1, 0            # toward zero, saturating
    vctsxs v4, v1, 4            # times 16 first
    blr
    #_ REGISTER_OUT v3 [00000001, FFFFFFFF, 7FFFFFFF, 80000000]
    #_ REGISTER_OUT v4 [00000018, FFFFFFE8, 7FFFFFFF, 80000000]

test_vctsxs_special:
    #_ REGISTER_IN v1 [7FC00000, 7F800000, FF800000, 80000000]
    vctsxs v3, v1, 0            # a NaN converts to 0
    blr
    #_ REGISTER_OUT v3 [00000000, 7FFFFFFF, 80000000, 00000000]

test_vctuxs:
    #_ REGISTER_IN v1 [40300000, BF800000, 4FA00000, 7FC00000]    # 2.75, -1.0, 5.4e9, NaN
    vctuxs v3, v1, 0
    vctuxs v4, v1, 1
    blr
    #_ REGISTER_OUT v3 [00000002, 00000000, FFFFFFFF, 00000000]
    #_ REGISTER_OUT v4 [00000005, 00000000, FFFFFFFF, 00000000]

test_fixed_point_round_trip:
    #_ REGISTER_IN v1 [00000064, FFFFFF9C, 00001000, 00000000]
    vcfsx v2, v1, 8             # 8.8 fixed point to float
    vctsxs v3, v2, 8            # and back
    blr
    #_ REGISTER_OUT v2 [3EC80000, BEC80000, 41800000, 00000000]
    #_ REGISTER_OUT v3 [00000064, FFFFFF9C, 00001000, 00000000]

test_vcmpeqfp:
    #_ REGISTER_IN v1 [3F800000, 00000000, 7FC00000, 7F800000]
    #_ REGISTER_IN v2 [3F800000, 80000000, 7FC00000, 7F800000]
    vcmpeqfp v3, v1, v2         # +0 == -0; a NaN equals nothing
    blr
    #_ REGISTER_OUT v3 [FFFFFFFF, FFFFFFFF, 00000000, FFFFFFFF]

test_vcmpgefp_vcmpgtfp:
    #_ REGISTER_IN v1 [3F800000, 40000000, 7FC00000, BF800000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]
    vcmpgefp v3, v1, v2
    vcmpgtfp v4, v1, v2
    blr
    #_ REGISTER_OUT v3 [FFFFFFFF, FFFFFFFF, 00000000, 00000000]
    #_ REGISTER_OUT v4 [00000000, FFFFFFFF, 00000000, 00000000]

test_vcmpbfp:
    #_ REGISTER_IN v1 [40000000, C0000000, 3F000000, 3F800000]    # 2, -2, 0.5, 1
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]    # bounds +-1
    vcmpbfp v3, v1, v2          # bit 31: above; bit 30: below
    blr
    #_ REGISTER_OUT v3 [80000000, 40000000, 00000000, 00000000]

test_vcmpbfp_record_in_bounds:
    #_ REGISTER_IN v1 [3F000000, BF000000, 00000000, 3F800000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]
    vcmpbfp. v3, v1, v2
    mfcr r3
    blr
    #_ REGISTER_OUT v3 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT r3 0x00000020

test_vcmpbfp_record_out_of_bounds:
    #_ REGISTER_IN v1 [40000000, C0000000, 00000000, 3F800000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]
    vcmpbfp. v3, v1, v2         # some out of bounds: CR6 = 0
    mfcr r3
    blr
    #_ REGISTER_OUT v3 [80000000, 40000000, 00000000, 00000000]
    #_ REGISTER_OUT r3 0

test_vcmpbfp_record_all_out_of_bounds:
    #_ REGISTER_IN v1 [40000000, C0000000, 7FC00000, 40400000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]
    vcmpbfp. v3, v1, v2         # never sets CR6 lt; a NaN is out of both bounds
    mfcr r3
    blr
    #_ REGISTER_OUT v3 [80000000, 40000000, C0000000, 80000000]
    #_ REGISTER_OUT r3 0

test_vcmpgtfp_record:
    #_ REGISTER_IN v1 [40000000, 40000000, 40000000, 40000000]
    #_ REGISTER_IN v2 [3F800000, 3F800000, 3F800000, 3F800000]
    vcmpgtfp. v3, v1, v2        # all true
    mfcr r3
    vcmpeqfp. v4, v1, v2        # all false
    mfcr r4
    blr
    #_ REGISTER_OUT r3 0x00000080
    #_ REGISTER_OUT r4 0x00000020

# Non-Java mode.
test_vminfp_vmaxfp_denormals_are_zeros:
    #_ REGISTER_IN v1 [00012345, 807FFFFF, 00400000, 80000001]
    #_ REGISTER_IN v2 [3F800000, 00000000, BF800000, 00000000]
    vminfp v3, v1, v2           # +0 and 1; -0 and +0; +0 and -1; -0 and +0
    vmaxfp v4, v1, v2
    blr
    #_ REGISTER_OUT v3 [00000000, 80000000, BF800000, 80000000]
    #_ REGISTER_OUT v4 [3F800000, 00000000, 00000000, 00000000]

test_vrfim_vrfip_denormals:
    #_ REGISTER_IN v1 [807FFFFF, 00000001, 80000001, 007FFFFF]
    vrfim v3, v1                # -0 rounds down to -0, not -1
    vrfip v4, v1                # +0 rounds up to +0, not 1
    blr
    #_ REGISTER_OUT v3 [80000000, 00000000, 80000000, 00000000]
    #_ REGISTER_OUT v4 [80000000, 00000000, 80000000, 00000000]

test_vcmpfp_record_denormals:
    #_ REGISTER_IN v1 [80000000, 00000001, 00000000, 807FFFFF]
    #_ REGISTER_IN v2 [807FFFFF, 00000000, 80000001, 80000000]
    vcmpgtfp. v3, v1, v2        # zeros against zeros: never greater (CR6 eq)
    mfcr r3
    vcmpgefp. v4, v1, v2        # always equal (CR6 lt)
    mfcr r4
    vcmpeqfp. v5, v1, v2
    mfcr r5
    blr
    #_ REGISTER_OUT v3 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT v4 [FFFFFFFF, FFFFFFFF, FFFFFFFF, FFFFFFFF]
    #_ REGISTER_OUT v5 [FFFFFFFF, FFFFFFFF, FFFFFFFF, FFFFFFFF]
    #_ REGISTER_OUT r3 0x20
    #_ REGISTER_OUT r4 0x80
    #_ REGISTER_OUT r5 0x80

test_vaddfp_vsubfp_denormals:
    #_ REGISTER_IN v1 [00400000, 00C00000, 80800000, 3F800000]
    #_ REGISTER_IN v2 [00800000, 00800000, 80C00000, 00012345]
    vaddfp v3, v1, v2
    vsubfp v4, v1, v2           # 1.5 * 2^-126 - 2^-126 is a denormal: +0
    blr
    #_ REGISTER_OUT v3 [00800000, 01200000, 81200000, 3F800000]
    #_ REGISTER_OUT v4 [80800000, 00000000, 00000000, 3F800000]

test_vmaddfp_vnmsubfp_denormals:
    #_ REGISTER_IN v1 [0D800000, 00012345, 00800000, 3F800000]     # 2^-100, denormal, 2^-126, 1
    #_ REGISTER_IN v4 [35800000, 71800000, 3F000000, 3F800000]     # 2^-20, 2^100, 0.5, 1
    #_ REGISTER_IN v2 [00400000, 00000000, 00000000, 807FFFFF]     # denormal addends are zeros
    vmaddfp v3, v1, v4, v2      # 2^-120; 0; 2^-127 is a denormal: 0; 1
    vnmsubfp v5, v1, v4, v2
    blr
    #_ REGISTER_OUT v3 [03800000, 00000000, 00000000, 3F800000]
    #_ REGISTER_OUT v5 [83800000, 80000000, 80000000, BF800000]

# Tininess is told before rounding: (1 + 2^-23)(1 - 2^-23) 2^-126 and
# 2^-126 - 2^-200 lie below the smallest normal and round up to it, so
# they are zeros of their sign; (1 + 2^-23)(1 - 2^-24) 2^-126 and
# 2^-126 + 2^-200 lie above it and round to it.
test_vmaddfp_vnmsubfp_just_below_smallest_normal:
    #_ REGISTER_IN v1 [00800001, 80800001, 8D800000, 00800001]     # vA; -2^-100
    #_ REGISTER_IN v4 [3F7FFFFE, 3F7FFFFE, 0D800000, 3F7FFFFF]     # vC; 2^-100
    #_ REGISTER_IN v2 [00000000, 00000000, 00800000, 00000000]     # vB; 2^-126
    vmaddfp v3, v1, v4, v2
    vnmsubfp v5, v1, v4, v2
    blr
    #_ REGISTER_OUT v3 [00000000, 80000000, 00000000, 00800000]
    #_ REGISTER_OUT v5 [80000000, 00000000, 00800000, 80800000]

# A NaN comes from vA, else the addend vB, else the factor vC, quieted;
# vnmsubfp does not negate it.
test_vmaddfp_vnmsubfp_nan_order:
    #_ REGISTER_IN v1 [3F800000, 3F800000, 00000000, 7FC0000A]
    #_ REGISTER_IN v4 [7FC0000C, 7F80000C, 7FC0000C, 7FC0000C]
    #_ REGISTER_IN v2 [7FC0000B, 7FC0000B, 7F80000B, FFC0000B]
    vmaddfp v3, v1, v4, v2
    vnmsubfp v5, v1, v4, v2
    blr
    #_ REGISTER_OUT v3 [7FC0000B, 7FC0000B, 7FC0000B, 7FC0000A]
    #_ REGISTER_OUT v5 [7FC0000B, 7FC0000B, 7FC0000B, 7FC0000A]

# (1 + 2^-12)^2 lies halfway between two singles: the addend 2^-60 decides
# the one rounding, though a sum rounded to double first would lose it.
test_vmaddfp_halfway_product_tiny_addend:
    #_ REGISTER_IN v1 [3F800800, 3F800800, 3F800800, 3F800800]
    #_ REGISTER_IN v2 [21800000, A1800000, 00000000, BF800000]
    vmaddfp v3, v1, v1, v2
    vnmsubfp v4, v1, v1, v2
    blr
    #_ REGISTER_OUT v3 [3F801001, 3F801000, 3F801000, 3A000400]
    #_ REGISTER_OUT v4 [BF801000, BF801001, BF801000, C0000800]
