# Logical and algebraic shifts, word and doubleword, with CA.
    .machine ppc64
    .text

test_slw:
    #_ REGISTER_IN r4 0xFFFFFFFF80000001
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 31
    #_ REGISTER_IN r7 0
    slw r3, r4, r5              # the word result is zero-extended
    slw r8, r4, r6
    slw r9, r4, r7
    blr
    #_ REGISTER_OUT r3 0x00000002
    #_ REGISTER_OUT r8 0x80000000
    #_ REGISTER_OUT r9 0x80000001

test_slw_large_amounts:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN r5 32
    #_ REGISTER_IN r6 63
    #_ REGISTER_IN r7 0x41          # only six bits count: 1
    slw r3, r4, r5
    slw r8, r4, r6
    slw r9, r4, r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r8 0
    #_ REGISTER_OUT r9 0xFFFFFFFE

test_srw:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    #_ REGISTER_IN r5 31
    #_ REGISTER_IN r6 4
    #_ REGISTER_IN r7 32
    srw r3, r4, r5
    srw r8, r4, r6
    srw r9, r4, r7
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r8 0x08000000
    #_ REGISTER_OUT r9 0

test_sld:
    #_ REGISTER_IN r4 0x8000000000000001
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 63
    #_ REGISTER_IN r7 64
    #_ REGISTER_IN r8 0x81           # seven bits count: 1
    sld r3, r4, r5
    sld r9, r4, r6
    sld r10, r4, r7
    sld r11, r4, r8
    blr
    #_ REGISTER_OUT r3 2
    #_ REGISTER_OUT r9 0x8000000000000000
    #_ REGISTER_OUT r10 0
    #_ REGISTER_OUT r11 2

test_srd:
    #_ REGISTER_IN r4 0x8000000000000001
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r6 63
    #_ REGISTER_IN r7 64
    #_ REGISTER_IN r8 127
    srd r3, r4, r5
    srd r9, r4, r6
    srd r10, r4, r7
    srd r11, r4, r8
    blr
    #_ REGISTER_OUT r3 0x4000000000000000
    #_ REGISTER_OUT r9 1
    #_ REGISTER_OUT r10 0
    #_ REGISTER_OUT r11 0

test_slw_record:
    #_ REGISTER_IN r4 0x00000003
    #_ REGISTER_IN r5 32
    slw. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000

test_sraw_positive:
    #_ REGISTER_IN r4 0x0000000070000001
    #_ REGISTER_IN r5 4
    li r7, 0
    sraw r3, r4, r5
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0x07000000
    #_ REGISTER_OUT r7 0

test_sraw_negative_carry:
    #_ REGISTER_IN r4 0x00000000FFFFFFF1     # the word is -15
    #_ REGISTER_IN r5 1
    li r7, 0
    sraw r3, r4, r5             # -8, a 1 bit shifted out: CA = 1
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFF8
    #_ REGISTER_OUT r7 1

test_sraw_negative_exact:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFF0
    #_ REGISTER_IN r5 4
    li r7, 0
    sraw r3, r4, r5             # only zeros shifted out: CA = 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 0

test_sraw_zero_amount:
    #_ REGISTER_IN r4 0x0000000080000000
    #_ REGISTER_IN r5 0
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # set CA, sraw must clear it
    sraw r3, r4, r5
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFF80000000
    #_ REGISTER_OUT r7 0

test_sraw_large_amount:
    #_ REGISTER_IN r4 0x0000000080000000
    #_ REGISTER_IN r5 32
    #_ REGISTER_IN r6 0x7FFFFFFF
    #_ REGISTER_IN r10 40
    li r7, 0
    sraw r3, r4, r5             # all sign bits, CA = 1
    addze r7, r7
    li r9, 0
    sraw r8, r6, r10            # positive: 0, CA = 0
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 0
    #_ REGISTER_OUT r9 0

test_srawi:
    #_ REGISTER_IN r4 0x00000000FFFFFF85     # -123
    li r7, 0
    srawi r3, r4, 2             # -31, bits shifted out: CA = 1
    addze r7, r7
    srawi r5, r4, 0             # sign-extends and clears CA
    li r8, 0
    addze r8, r8
    blr
    #_ REGISTER_OUT r3 -31
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r5 -123
    #_ REGISTER_OUT r8 0

test_srawi_positive:
    #_ REGISTER_IN r4 0x000000007FFFFFFF
    li r7, 0
    srawi r3, r4, 31
    addze r7, r7
    srawi r5, r4, 1
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r5 0x3FFFFFFF

test_srawi_record:
    #_ REGISTER_IN r4 0xFFFFFFFF80000000
    srawi. r3, r4, 31
    mfcr r6
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r6 0x80000000

test_srad:
    #_ REGISTER_IN r4 0x8000000000000010
    #_ REGISTER_IN r5 4
    #_ REGISTER_IN r6 5
    li r7, 0
    srad r3, r4, r5             # only zeros out: CA = 0
    addze r7, r7
    li r9, 0
    srad r8, r4, r6             # the 1 of bit 4 goes out: CA = 1
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 0xF800000000000001
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r8 0xFC00000000000000
    #_ REGISTER_OUT r9 1

test_srad_large_amount:
    #_ REGISTER_IN r4 -2
    #_ REGISTER_IN r5 64
    #_ REGISTER_IN r6 0x4000000000000000
    li r7, 0
    srad r3, r4, r5
    addze r7, r7
    li r9, 0
    srad r8, r6, r5
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 0
    #_ REGISTER_OUT r9 0

test_sradi:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    li r7, 0
    sradi r3, r4, 32
    addze r7, r7
    sradi r5, r4, 33            # a 1 bit goes out
    li r8, 0
    addze r8, r8
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r5 -1
    #_ REGISTER_OUT r8 1

test_sradi_63:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 0x8000000000000001
    li r7, 0
    sradi r3, r4, 63            # only the sign bit is set: nothing 1 goes out
    addze r7, r7
    li r9, 0
    sradi r8, r5, 63
    addze r9, r9
    blr
    #_ REGISTER_OUT r3 -1
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r8 -1
    #_ REGISTER_OUT r9 1

test_sradi_zero:
    #_ REGISTER_IN r4 -5
    #_ REGISTER_IN r8 -1
    addic r9, r8, 1             # set CA, sradi 0 clears it
    sradi r3, r4, 0
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 -5
    #_ REGISTER_OUT r7 0
