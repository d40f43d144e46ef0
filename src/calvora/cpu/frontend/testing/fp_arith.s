# Floating-point arithmetic, double and single, in round-to-nearest.
# Results that may be NaN or -0.0 are checked bit for bit: stfd, then ld.
    .machine ppc64
    .text

test_fadd_fsub:
    #_ REGISTER_IN f1 1.5
    #_ REGISTER_IN f2 2.25
    fadd f3, f1, f2
    fsub f4, f1, f2
    fsub f5, f2, f2
    blr
    #_ REGISTER_OUT f3 3.75
    #_ REGISTER_OUT f4 -0.75
    #_ REGISTER_OUT f5 0x0000000000000000

test_fmul_fdiv:
    #_ REGISTER_IN f1 -3.0
    #_ REGISTER_IN f2 0.5
    fmul f3, f1, f2
    fdiv f4, f1, f2
    fdiv f5, f2, f1
    blr
    #_ REGISTER_OUT f3 -1.5
    #_ REGISTER_OUT f4 -6.0
    #_ REGISTER_OUT f5 0xBFC5555555555555

test_fadd_rounds_to_nearest_even:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0x3CA0000000000000   # 2^-53, half an ulp of 1.0
    #_ REGISTER_IN f3 0x3FF0000000000001   # 1.0 + 1 ulp
    fadd f4, f1, f2             # tie: stays at the even 1.0
    fadd f5, f3, f2             # tie: goes up to the even neighbour
    blr
    #_ REGISTER_OUT f4 0x3FF0000000000000
    #_ REGISTER_OUT f5 0x3FF0000000000002

test_zero_signs:
    #_ REGISTER_IN f1 0x8000000000000000   # -0.0
    #_ REGISTER_IN f2 0x0000000000000000
    #_ REGISTER_IN f3 -1.0
    fadd f4, f1, f1             # -0 + -0 = -0
    fadd f5, f1, f2             # -0 + +0 = +0
    fmul f6, f2, f3             # +0 * -1 = -0
    stfd f4, -8(r1)
    ld r3, -8(r1)
    stfd f5, -16(r1)
    ld r4, -16(r1)
    stfd f6, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 0x8000000000000000
    #_ REGISTER_OUT r4 0x0000000000000000
    #_ REGISTER_OUT r5 0x8000000000000000

test_infinities:
    #_ REGISTER_IN f1 0x7FF0000000000000
    #_ REGISTER_IN f2 1.0
    #_ REGISTER_IN f3 0x7FEFFFFFFFFFFFFF   # largest finite double
    fadd f4, f1, f2
    fsub f5, f2, f1
    fadd f6, f3, f3             # overflows to +infinity
    fmul f7, f1, f1
    blr
    #_ REGISTER_OUT f4 0x7FF0000000000000
    #_ REGISTER_OUT f5 0xFFF0000000000000
    #_ REGISTER_OUT f6 0x7FF0000000000000
    #_ REGISTER_OUT f7 0x7FF0000000000000

test_invalid_gives_default_nan:
    #_ REGISTER_IN f1 0x7FF0000000000000
    #_ REGISTER_IN f2 0.0
    fsub f3, f1, f1             # inf - inf
    fmul f4, f1, f2             # inf * 0
    fdiv f5, f2, f2             # 0 / 0
    stfd f3, -8(r1)
    ld r3, -8(r1)
    stfd f4, -16(r1)
    ld r4, -16(r1)
    stfd f5, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000000000000
    #_ REGISTER_OUT r4 0x7FF8000000000000
    #_ REGISTER_OUT r5 0x7FF8000000000000

test_divide_by_zero:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 -1.0
    #_ REGISTER_IN f3 0.0
    fdiv f4, f1, f3
    fdiv f5, f2, f3
    blr
    #_ REGISTER_OUT f4 0x7FF0000000000000
    #_ REGISTER_OUT f5 0xFFF0000000000000

test_nan_propagates:
    #_ REGISTER_IN f1 0x7FF8000000001234
    #_ REGISTER_IN f2 2.0
    #_ REGISTER_IN f3 0x7FF8000000005678
    fadd f4, f1, f2             # frA is the NaN
    fmul f5, f2, f1             # frA is 2.0, frC the NaN
    fadd f6, f1, f3             # both NaN: frA wins
    stfd f4, -8(r1)
    ld r3, -8(r1)
    stfd f5, -16(r1)
    ld r4, -16(r1)
    stfd f6, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000000001234
    #_ REGISTER_OUT r4 0x7FF8000000001234
    #_ REGISTER_OUT r5 0x7FF8000000001234

test_fnmsub_keeps_a_nan_addend_sign:
    #_ REGISTER_IN f1 4294967296.0
    #_ REGISTER_IN f2 0xC07CA00000000000
    #_ REGISTER_IN f3 0x7FF4000000000000
    #_ REGISTER_IN f4 0xFFF4000000000000
    fnmsub f5, f1, f2, f3       # frB is the NaN: quieted, not negated
    fmsub f6, f1, f2, f4        # a negative NaN addend stays negative
    stfd f5, -8(r1)
    ld r3, -8(r1)
    stfd f6, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x7FFC000000000000
    #_ REGISTER_OUT r4 0xFFFC000000000000

test_negated_multiply_add_keeps_nan_sign:
    #_ REGISTER_IN f1 0x7FF8123400000000
    #_ REGISTER_IN f2 2.0
    #_ REGISTER_IN f3 0xFFF8000000000001
    #_ REGISTER_IN f4 0x7FF0000000000000
    #_ REGISTER_IN f5 0.0
    fnmadd f6, f1, f2, f2       # frA is the NaN: its sign stays
    fnmsub f7, f3, f2, f2       # frA is a negative NaN: still negative
    fnmsub f8, f4, f5, f2       # inf * 0 makes the default NaN, not negated
    fnmadds f9, f2, f1, f2      # frC is the NaN, rounded to single
    stfd f6, -8(r1)
    ld r3, -8(r1)
    stfd f7, -16(r1)
    ld r4, -16(r1)
    stfd f8, -24(r1)
    ld r5, -24(r1)
    stfd f9, -32(r1)
    ld r6, -32(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8123400000000
    #_ REGISTER_OUT r4 0xFFF8000000000001
    #_ REGISTER_OUT r5 0x7FF8000000000000
    #_ REGISTER_OUT r6 0x7FF8123400000000

test_negative_nan_without_payload_propagates:
    #_ REGISTER_IN f1 0xFFF8000000000000
    #_ REGISTER_IN f2 3.0
    fadd f3, f1, f2
    fmul f4, f2, f1
    fmadd f5, f2, f2, f1
    stfd f3, -8(r1)
    ld r3, -8(r1)
    stfd f4, -16(r1)
    ld r4, -16(r1)
    stfd f5, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 0xFFF8000000000000
    #_ REGISTER_OUT r4 0xFFF8000000000000
    #_ REGISTER_OUT r5 0xFFF8000000000000

test_denormal_results:
    #_ REGISTER_IN f1 0x0010000000000000   # smallest normal, 2^-1022
    #_ REGISTER_IN f2 2.0
    #_ REGISTER_IN f3 0x0000000000000001   # smallest denormal
    fdiv f4, f1, f2
    fadd f5, f3, f3
    fsub f6, f1, f3             # back below the normal range
    blr
    #_ REGISTER_OUT f4 0x0008000000000000
    #_ REGISTER_OUT f5 0x0000000000000002
    #_ REGISTER_OUT f6 0x000FFFFFFFFFFFFF

test_fmadd_is_fused:
    #_ REGISTER_IN f1 0x3FF0000002000000   # 1 + 2^-27
    #_ REGISTER_IN f2 0x3FEFFFFFFC000000   # 1 - 2^-27
    #_ REGISTER_IN f3 -1.0
    fmadd f4, f1, f2, f3        # exact: -2^-54; the rounded product is 1.0
    fmul f5, f1, f2
    fadd f6, f5, f3
    blr
    #_ REGISTER_OUT f4 0xBC90000000000000
    #_ REGISTER_OUT f6 0.0

test_fmadd_fmsub:
    #_ REGISTER_IN f1 3.0
    #_ REGISTER_IN f2 4.0
    #_ REGISTER_IN f3 5.0
    fmadd f4, f1, f2, f3        # 3*4+5
    fmsub f5, f1, f2, f3        # 3*4-5
    fnmadd f6, f1, f2, f3       # -(3*4+5)
    fnmsub f7, f1, f2, f3       # -(3*4-5)
    blr
    #_ REGISTER_OUT f4 17.0
    #_ REGISTER_OUT f5 7.0
    #_ REGISTER_OUT f6 -17.0
    #_ REGISTER_OUT f7 -7.0

test_fnmsub_zero_sign:
    #_ REGISTER_IN f1 2.0
    #_ REGISTER_IN f2 3.0
    #_ REGISTER_IN f3 6.0
    fnmsub f4, f1, f2, f3       # -(6 - 6) = -0.0
    fmsub f5, f1, f2, f3        # +0.0
    stfd f4, -8(r1)
    ld r3, -8(r1)
    stfd f5, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x8000000000000000
    #_ REGISTER_OUT r4 0x0000000000000000

test_single_forms_round:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0x3E10000000000000   # 2^-30: the sum needs more than 24 bits
    #_ REGISTER_IN f3 3.0
    fadds f4, f1, f2
    fdivs f5, f1, f3            # 1/3 in single precision
    fsubs f6, f2, f1
    blr
    #_ REGISTER_OUT f4 1.0
    #_ REGISTER_OUT f5 0x3FD5555560000000
    #_ REGISTER_OUT f6 -1.0

test_single_forms_exact:
    #_ REGISTER_IN f1 1.5
    #_ REGISTER_IN f2 -2.5
    #_ REGISTER_IN f3 0.25
    fmuls f4, f1, f2
    fmadds f5, f1, f2, f3
    fmsubs f6, f1, f2, f3
    fnmadds f7, f1, f2, f3
    fnmsubs f8, f1, f2, f3
    blr
    #_ REGISTER_OUT f4 -3.75
    #_ REGISTER_OUT f5 -3.5
    #_ REGISTER_OUT f6 -4.0
    #_ REGISTER_OUT f7 3.5
    #_ REGISTER_OUT f8 4.0

test_fmuls_overflow_to_infinity:
    #_ REGISTER_IN f1 0x47EFFFFFE0000000   # largest finite single
    #_ REGISTER_IN f2 2.0
    fmuls f3, f1, f2
    fmul f4, f1, f2             # fine as a double
    blr
    #_ REGISTER_OUT f3 0x7FF0000000000000
    #_ REGISTER_OUT f4 0x47FFFFFFE0000000

test_fsqrt:
    #_ REGISTER_IN f1 2.0
    #_ REGISTER_IN f2 0.25
    #_ REGISTER_IN f3 0x7FF0000000000000
    fsqrt f4, f1
    fsqrt f5, f2
    fsqrt f6, f3
    blr
    #_ REGISTER_OUT f4 0x3FF6A09E667F3BCD
    #_ REGISTER_OUT f5 0.5
    #_ REGISTER_OUT f6 0x7FF0000000000000

test_fsqrt_special:
    #_ REGISTER_IN f1 -4.0
    #_ REGISTER_IN f2 0x8000000000000000
    fsqrt f3, f1                # invalid: default NaN
    fsqrt f4, f2                # sqrt(-0) = -0
    stfd f3, -8(r1)
    ld r3, -8(r1)
    stfd f4, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000000000000
    #_ REGISTER_OUT r4 0x8000000000000000

test_fsqrts:
    #_ REGISTER_IN f1 2.0
    #_ REGISTER_IN f2 16.0
    fsqrts f3, f1
    fsqrts f4, f2
    blr
    #_ REGISTER_OUT f3 0x3FF6A09E60000000
    #_ REGISTER_OUT f4 4.0

test_fabs_fneg_fnabs_fmr:
    #_ REGISTER_IN f1 -2.5
    #_ REGISTER_IN f2 0x0000000000000000
    fabs f3, f1
    fneg f4, f1
    fnabs f5, f1
    fmr f6, f1
    fneg f7, f2                 # -0.0
    stfd f7, -8(r1)
    ld r3, -8(r1)
    blr
    #_ REGISTER_OUT f3 2.5
    #_ REGISTER_OUT f4 2.5
    #_ REGISTER_OUT f5 -2.5
    #_ REGISTER_OUT f6 -2.5
    #_ REGISTER_OUT r3 0x8000000000000000

test_sign_ops_on_nan:
    #_ REGISTER_IN f1 0x7FF8000000000001
    fneg f2, f1                 # sign changes, payload stays
    fabs f3, f2
    fnabs f4, f1
    stfd f2, -8(r1)
    ld r3, -8(r1)
    stfd f3, -16(r1)
    ld r4, -16(r1)
    stfd f4, -24(r1)
    ld r5, -24(r1)
    blr
    #_ REGISTER_OUT r3 0xFFF8000000000001
    #_ REGISTER_OUT r4 0x7FF8000000000001
    #_ REGISTER_OUT r5 0xFFF8000000000001

test_fsel:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 -1.0
    #_ REGISTER_IN f3 0x8000000000000000   # -0.0 counts as >= 0
    #_ REGISTER_IN f4 0x7FF8000000000000   # NaN selects frB
    #_ REGISTER_IN f10 10.0
    #_ REGISTER_IN f11 11.0
    fsel f5, f1, f10, f11
    fsel f6, f2, f10, f11
    fsel f7, f3, f10, f11
    fsel f8, f4, f10, f11
    blr
    #_ REGISTER_OUT f5 10.0
    #_ REGISTER_OUT f6 11.0
    #_ REGISTER_OUT f7 10.0
    #_ REGISTER_OUT f8 11.0

test_fp_dot_product_loop:
    #_ MEMORY_IN 10001000 3F F0 00 00 00 00 00 00 40 00 00 00 00 00 00 00 40 08 00 00 00 00 00 00
    #_ MEMORY_IN 10001100 40 10 00 00 00 00 00 00 40 14 00 00 00 00 00 00 40 18 00 00 00 00 00 00
    #_ REGISTER_IN r4 0x10000FF8
    #_ REGISTER_IN r5 0x100010F8
    li r6, 3
    mtctr r6
    fsub f1, f1, f1
1:
    lfdu f2, 8(r4)
    lfdu f3, 8(r5)
    fmadd f1, f2, f3, f1
    bdnz 1b
    blr
    #_ REGISTER_OUT f1 32.0

test_fused_single_rounds_once:
    #_ REGISTER_IN f1 0x3FF0010000000000   # 1 + 2^-12: the square is 1 + 2^-11 + 2^-24
    #_ REGISTER_IN f2 0x3AF0000000000000   # 2^-80 lifts the half-way square over the tie
    #_ REGISTER_IN f3 0xBAF0000000000000
    #_ REGISTER_IN f4 0xBFF0010000000000
    fmadds f10, f1, f1, f2
    fmsubs f11, f1, f1, f3
    fnmadds f12, f1, f1, f2
    fnmsubs f13, f4, f1, f2
    blr
    #_ REGISTER_OUT f10 0x3FF0020020000000
    #_ REGISTER_OUT f11 0x3FF0020020000000
    #_ REGISTER_OUT f12 0xBFF0020020000000
    #_ REGISTER_OUT f13 0x3FF0020020000000

test_fused_single_cancels_exactly:
    #_ REGISTER_IN f1 0x3FF0000020000000   # 1 + 2^-23: the square is 1 + 2^-22 + 2^-46
    #_ REGISTER_IN f2 0x3FF0000040000000   # 1 + 2^-22
    #_ REGISTER_IN f3 0xBFF0000040000000
    fmsubs f10, f1, f1, f2
    fnmadds f11, f1, f1, f3
    blr
    #_ REGISTER_OUT f10 0x3D10000000000000
    #_ REGISTER_OUT f11 0xBD10000000000000

test_multiply_add_nan_order:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0x7FF8000C00000000   # frC
    #_ REGISTER_IN f3 0x7FF8000B00000000   # frB: its NaN comes before frC's
    fmadd f4, f1, f2, f3
    fmsub f5, f1, f2, f3
    fnmadd f6, f1, f2, f3
    fnmsub f7, f1, f2, f3
    fmadds f8, f1, f2, f3
    fmsubs f9, f1, f2, f3
    fnmadds f10, f1, f2, f3
    fnmsubs f11, f1, f2, f3
    stfd f4, -8(r1)
    ld r3, -8(r1)
    stfd f5, -16(r1)
    ld r4, -16(r1)
    stfd f6, -24(r1)
    ld r5, -24(r1)
    stfd f7, -32(r1)
    ld r6, -32(r1)
    stfd f8, -40(r1)
    ld r7, -40(r1)
    stfd f9, -48(r1)
    ld r8, -48(r1)
    stfd f10, -56(r1)
    ld r9, -56(r1)
    stfd f11, -64(r1)
    ld r10, -64(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000B00000000
    #_ REGISTER_OUT r4 0x7FF8000B00000000
    #_ REGISTER_OUT r5 0x7FF8000B00000000
    #_ REGISTER_OUT r6 0x7FF8000B00000000
    #_ REGISTER_OUT r7 0x7FF8000B00000000
    #_ REGISTER_OUT r8 0x7FF8000B00000000
    #_ REGISTER_OUT r9 0x7FF8000B00000000
    #_ REGISTER_OUT r10 0x7FF8000B00000000

test_multiply_add_nan_order_signalling:
    #_ REGISTER_IN f1 2.0
    #_ REGISTER_IN f2 0x7FF000C000000000   # frC, signalling
    #_ REGISTER_IN f3 0xFFF000B000000000   # frB, signalling and negative
    #_ REGISTER_IN f4 0x7FF000A000000000   # frA, signalling
    fmadd f5, f1, f2, f3        # frB, quieted, its sign kept
    fnmsub f6, f1, f2, f3       # not negated
    fmsubs f7, f1, f2, f3
    fnmadds f8, f1, f2, f3
    fmadd f9, f4, f2, f3        # frA comes first of all three
    fnmsubs f10, f4, f2, f1     # frA before frC
    fmsub f11, f1, f2, f1       # frC alone
    stfd f5, -8(r1)
    ld r3, -8(r1)
    stfd f6, -16(r1)
    ld r4, -16(r1)
    stfd f7, -24(r1)
    ld r5, -24(r1)
    stfd f8, -32(r1)
    ld r6, -32(r1)
    stfd f9, -40(r1)
    ld r7, -40(r1)
    stfd f10, -48(r1)
    ld r8, -48(r1)
    stfd f11, -56(r1)
    ld r9, -56(r1)
    blr
    #_ REGISTER_OUT r3 0xFFF800B000000000
    #_ REGISTER_OUT r4 0xFFF800B000000000
    #_ REGISTER_OUT r5 0xFFF800B000000000
    #_ REGISTER_OUT r6 0xFFF800B000000000
    #_ REGISTER_OUT r7 0x7FF800A000000000
    #_ REGISTER_OUT r8 0x7FF800A000000000
    #_ REGISTER_OUT r9 0x7FF800C000000000
