# Reciprocal, reciprocal-square-root, power-of-two and logarithm
# estimates. Their exact results depend on the implementation, so each
# case checks the architected accuracy instead of a value: it forms the
# error with exact arithmetic and compares it against the bound, leaving
# only a CR result to check.
    .machine ppc64
    .text

test_vrefp_within_one_part_in_4096:
    #_ REGISTER_IN v1 [40800000, 40400000, C1200000, 3F333333]    # 4, 3, -10, 0.7
    #_ REGISTER_IN v2 [BF800000, BF800000, BF800000, BF800000]    # -1
    #_ REGISTER_IN v3 [39800000, 39800000, 39800000, 39800000]    # 2^-12
    vrefp v4, v1
    vmaddfp v5, v4, v1, v2      # estimate * x - 1: the relative error
    vcmpbfp. v6, v5, v3
    mfcr r3
    blr
    #_ REGISTER_OUT v6 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT r3 0x00000020

test_vrsqrtefp_within_one_part_in_4096:
    #_ REGISTER_IN v1 [40800000, 40000000, 3C23D70A, 42C80000]    # 4, 2, 0.01, 100
    #_ REGISTER_IN v2 [BF800000, BF800000, BF800000, BF800000]
    #_ REGISTER_IN v3 [3A00FF97, 3A00FF97, 3A00FF97, 3A00FF97]    # just over 2^-11
    vxor v7, v7, v7
    vrsqrtefp v4, v1
    vmaddfp v5, v4, v1, v7      # estimate * x
    vmaddfp v5, v5, v4, v2      # estimate^2 * x - 1: twice the relative error
    vcmpbfp. v6, v5, v3
    mfcr r3
    blr
    #_ REGISTER_OUT v6 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT r3 0x00000020

# Above 2^126 the estimate squared lies below the smallest normal.
test_vrsqrtefp_of_large_values_within_one_part_in_4096:
    #_ REGISTER_IN v1 [7E800001, 7F000000, 7F7FFFFF, 7EC00000]    # just over 2^126, 2^127, the largest, 1.5 * 2^126
    #_ REGISTER_IN v2 [BF800000, BF800000, BF800000, BF800000]
    #_ REGISTER_IN v3 [3A00FF97, 3A00FF97, 3A00FF97, 3A00FF97]    # just over 2^-11
    vxor v7, v7, v7
    vrsqrtefp v4, v1
    vmaddfp v5, v4, v1, v7      # estimate * x
    vmaddfp v5, v5, v4, v2      # estimate^2 * x - 1: twice the relative error
    vcmpbfp. v6, v5, v3
    mfcr r3
    blr
    #_ REGISTER_OUT v6 [00000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT r3 0x00000020

test_vexptefp_within_one_part_in_16:
    #_ REGISTER_IN v1 [3F800000, C0000000, 3F000000, 40500000]    # 1, -2, 0.5, 3.25
    #_ REGISTER_IN v2 [3F000000, 40800000, 3F3504F3, 3DD744FD]    # 1 / 2^x
    #_ REGISTER_IN v3 [BF800000, BF800000, BF800000, BF800000]
    #_ REGISTER_IN v8 [3D800000, 3D800000, 3D800000, 3D800000]    # 1/16
    vexptefp v4, v1
    vmaddfp v5, v4, v2, v3
    vcmpbfp. v6, v5, v8
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000020

test_vlogefp_within_one_32nd:
    #_ REGISTER_IN v1 [41000000, 3F000000, 40400000, 447A0000]    # 8, 0.5, 3, 1000
    #_ REGISTER_IN v2 [40400000, BF800000, 3FCAE00D, 411F73DA]    # log2 of those
    #_ REGISTER_IN v8 [3D000000, 3D000000, 3D000000, 3D000000]    # 1/32, absolute
    vlogefp v4, v1
    vsubfp v5, v4, v2
    vcmpbfp. v6, v5, v8
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000020

test_fres_within_one_part_in_256:
    #_ REGISTER_IN f1 3.0
    #_ REGISTER_IN f2 -0.1
    #_ REGISTER_IN f3 1.0
    #_ REGISTER_IN f4 0.00390625           # 2^-8
    fres f5, f1
    fmsub f6, f5, f1, f3        # estimate * x - 1
    fabs f6, f6
    fcmpu cr1, f6, f4
    fres f7, f2
    fmsub f8, f7, f2, f3
    fabs f8, f8
    fcmpu cr2, f8, f4
    mfcr r3
    rlwinm r3, r3, 0, 4, 4      # cr1.lt
    mfcr r4
    rlwinm r4, r4, 0, 8, 8      # cr2.lt
    blr
    #_ REGISTER_OUT r3 0x08000000
    #_ REGISTER_OUT r4 0x00800000

test_frsqrte_within_one_part_in_32:
    #_ REGISTER_IN f1 2.0
    #_ REGISTER_IN f2 1e10
    #_ REGISTER_IN f3 1.0
    #_ REGISTER_IN f4 0.0635                # just over twice 1/32
    frsqrte f5, f1
    fmul f6, f5, f5
    fmsub f6, f6, f1, f3        # estimate^2 * x - 1
    fabs f6, f6
    fcmpu cr1, f6, f4
    frsqrte f7, f2
    fmul f8, f7, f7
    fmsub f8, f8, f2, f3
    fabs f8, f8
    fcmpu cr2, f8, f4
    mfcr r3
    rlwinm r3, r3, 0, 4, 4
    mfcr r4
    rlwinm r4, r4, 0, 8, 8
    blr
    #_ REGISTER_OUT r3 0x08000000
    #_ REGISTER_OUT r4 0x00800000

test_vrefp_of_infinity_and_zero:
    #_ REGISTER_IN v1 [7F800000, FF800000, 00000000, 80000000]
    vrefp v2, v1                # these four are exact: +0, -0, +inf, -inf
    blr
    #_ REGISTER_OUT v2 [00000000, 80000000, 7F800000, FF800000]
