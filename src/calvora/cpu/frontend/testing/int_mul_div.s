# Multiply and divide. The word forms leave the high word of a high
# product or a quotient undefined, so those cases normalise it with
# extsw or clrldi before checking.
    .machine ppc64
    .text

test_mulli:
    #_ REGISTER_IN r4 1000
    #_ REGISTER_IN r5 -3
    #_ REGISTER_IN r6 0x4000000000000001
    mulli r3, r4, -7
    mulli r7, r5, 32767
    mulli r8, r6, 4             # keeps the low 64 bits
    blr
    #_ REGISTER_OUT r3 -7000
    #_ REGISTER_OUT r7 -98301
    #_ REGISTER_OUT r8 4

test_mullw:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF     # the word is -1
    #_ REGISTER_IN r5 0x0000000000001234
    #_ REGISTER_IN r6 0xAAAAAAAA00000100      # the high word is ignored
    #_ REGISTER_IN r7 0x0000000000000100
    mullw r3, r4, r5
    mullw r8, r6, r7
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFEDCC
    #_ REGISTER_OUT r8 0x10000

test_mullw_signs:
    #_ REGISTER_IN r4 -46341
    #_ REGISTER_IN r5 46340
    #_ REGISTER_IN r6 -1
    mullw r3, r4, r5
    mullw r7, r6, r6
    blr
    #_ REGISTER_OUT r3 -2147441940
    #_ REGISTER_OUT r7 1

test_mullw_record:
    #_ REGISTER_IN r4 -2
    #_ REGISTER_IN r5 3
    mullw. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 -6
    #_ REGISTER_OUT r6 0x80000000

test_mulld:
    #_ REGISTER_IN r4 0x0000000100000001
    #_ REGISTER_IN r5 0x0000000100000001
    #_ REGISTER_IN r6 0x8000000000000000
    #_ REGISTER_IN r7 -1
    mulld r3, r4, r5
    mulld r8, r6, r7            # wraps back to the most negative value
    mulld r9, r7, r7
    blr
    #_ REGISTER_OUT r3 0x0000000200000001
    #_ REGISTER_OUT r8 0x8000000000000000
    #_ REGISTER_OUT r9 1

test_mulld_record:
    #_ REGISTER_IN r4 0x123456789
    #_ REGISTER_IN r5 0
    mulld. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000

test_mulhw:
    #_ REGISTER_IN r4 0x0000000040000000
    #_ REGISTER_IN r5 0x0000000000000010
    #_ REGISTER_IN r6 0x00000000FFFFFFFF     # -1
    #_ REGISTER_IN r7 0x0000000000000002
    mulhw r3, r4, r5            # 2^34: high word 4
    extsw r3, r3
    mulhw r8, r6, r7            # -2: high word -1
    extsw r8, r8
    mulhw r9, r5, r7            # small product: high word 0
    extsw r9, r9
    blr
    #_ REGISTER_OUT r3 4
    #_ REGISTER_OUT r8 -1
    #_ REGISTER_OUT r9 0

test_mulhw_most_negative:
    #_ REGISTER_IN r4 0x0000000080000000
    mulhw r3, r4, r4            # (-2^31)^2 = 2^62: high word 0x40000000
    extsw r3, r3
    blr
    #_ REGISTER_OUT r3 0x40000000

test_mulhwu:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 0x0000000000000002
    #_ REGISTER_IN r6 0x1111111180000000     # the high word is ignored
    mulhwu r3, r4, r5
    clrldi r3, r3, 32
    mulhwu r7, r4, r4           # (2^32-1)^2: high word 0xFFFFFFFE
    clrldi r7, r7, 32
    mulhwu r8, r6, r5
    clrldi r8, r8, 32
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r7 0xFFFFFFFE
    #_ REGISTER_OUT r8 1

test_mulhd:
    #_ REGISTER_IN r4 0x4000000000000000
    #_ REGISTER_IN r5 8
    #_ REGISTER_IN r6 -1
    #_ REGISTER_IN r7 0x8000000000000000
    mulhd r3, r4, r5            # 2^65: high part 2
    mulhd r8, r6, r5            # -8: high part -1
    mulhd r9, r7, r7            # 2^126: high part 2^62
    blr
    #_ REGISTER_OUT r3 2
    #_ REGISTER_OUT r8 -1
    #_ REGISTER_OUT r9 0x4000000000000000

test_mulhdu:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r6 0x0000000100000000
    mulhdu r3, r4, r5           # (2^64-1)^2: high part 2^64-2
    mulhdu r7, r6, r6           # 2^64: high part 1
    mulhdu r8, r4, r6
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFE
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 0xFFFFFFFF

test_divw:
    #_ REGISTER_IN r4 100
    #_ REGISTER_IN r5 7
    #_ REGISTER_IN r6 -100
    divw r3, r4, r5
    extsw r3, r3
    divw r7, r6, r5             # rounds toward zero
    extsw r7, r7
    divw r8, r4, r6
    extsw r8, r8
    blr
    #_ REGISTER_OUT r3 14
    #_ REGISTER_OUT r7 -14
    #_ REGISTER_OUT r8 -1

test_divw_ignores_high_word:
    #_ REGISTER_IN r4 0x7FFFFFFF80000000      # the word is -2^31
    #_ REGISTER_IN r5 0x0000000100000002      # the word is 2
    divw r3, r4, r5
    extsw r3, r3
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFC0000000

test_divwu:
    #_ REGISTER_IN r4 0x00000000FFFFFFFF
    #_ REGISTER_IN r5 0x0000000000000010
    #_ REGISTER_IN r6 0x00000000FFFFFFFE
    divwu r3, r4, r5
    clrldi r3, r3, 32
    divwu r7, r4, r6
    clrldi r7, r7, 32
    divwu r8, r5, r4            # smaller dividend: 0
    clrldi r8, r8, 32
    blr
    #_ REGISTER_OUT r3 0x0FFFFFFF
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 0

test_divd:
    #_ REGISTER_IN r4 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 0x100000000
    #_ REGISTER_IN r6 -9
    #_ REGISTER_IN r7 2
    divd r3, r4, r5
    divd r8, r6, r7
    divd r9, r4, r4
    blr
    #_ REGISTER_OUT r3 0x7FFFFFFF
    #_ REGISTER_OUT r8 -4
    #_ REGISTER_OUT r9 1

test_divd_most_negative:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 2
    #_ REGISTER_IN r6 0x8000000000000000
    divd r3, r4, r5
    divd r7, r4, r6
    blr
    #_ REGISTER_OUT r3 0xC000000000000000
    #_ REGISTER_OUT r7 1

test_divd_record:
    #_ REGISTER_IN r4 -50
    #_ REGISTER_IN r5 5
    divd. r3, r4, r5
    mfcr r6
    blr
    #_ REGISTER_OUT r3 -10
    #_ REGISTER_OUT r6 0x80000000

test_divdu:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 0x10
    #_ REGISTER_IN r6 0x8000000000000000
    divdu r3, r4, r5
    divdu r7, r4, r6
    divdu r8, r5, r4
    blr
    #_ REGISTER_OUT r3 0x0FFFFFFFFFFFFFFF
    #_ REGISTER_OUT r7 1
    #_ REGISTER_OUT r8 0

test_remainder_idiom:
    #_ REGISTER_IN r4 1234567
    #_ REGISTER_IN r5 1000
    divd r6, r4, r5
    mulld r7, r6, r5
    subf r3, r7, r4             # r4 mod r5
    blr
    #_ REGISTER_OUT r3 567
    #_ REGISTER_OUT r6 1234
