# Register annotations whose value text does not parse completely in its
# register's form, or whose name is no register: each fails its case before
# it runs ("Test setup failed"), and the next case, with a good text of the
# same form, runs and passes. Each bad text used to read as some value
# silently, and its case passed.
    .machine ppc64
    .text

test_general_of_more_than_64_bits:
    #_ REGISTER_IN r4 0x1FFFFFFFFFFFFFFFFF
    mr r3, r4
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFF

test_general_of_64_bits:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFFF
    addi r3, r4, 1
    blr
    #_ REGISTER_OUT r3 0

test_general_with_trailing_characters:
    #_ REGISTER_IN r4 12abc
    mr r3, r4
    blr
    #_ REGISTER_OUT r3 12

test_general_with_a_comment:
    #_ REGISTER_IN r4 12    # a comment after a blank is no part of the value
    mr r3, r4
    blr
    #_ REGISTER_OUT r3 12

test_vector_of_two_elements:
    #_ REGISTER_IN v3 [1, 2
    vor v4, v3, v3
    blr
    #_ REGISTER_OUT v4 [00000001, 00000002, 00000000, 00000000]

test_vector_of_four_elements:
    #_ REGISTER_IN v3 [1, 2, 3, 4]
    vor v4, v3, v3
    blr
    #_ REGISTER_OUT v4 [00000001, 00000002, 00000003, 00000004]

test_expected_vector_of_five_elements:
    vxor v4, v4, v4
    blr
    #_ REGISTER_OUT v4 [0, 0, 0, 0, 5]

test_expected_vector_of_four_elements:
    vxor v4, v4, v4
    blr
    #_ REGISTER_OUT v4 [0, 0, 0, 0]

test_float_that_is_not_a_number:
    #_ REGISTER_IN f3 garbage
    fmr f1, f3
    blr
    #_ REGISTER_OUT f1 0.0

test_float_number:
    #_ REGISTER_IN f3 2.5
    fmr f1, f3
    blr
    #_ REGISTER_OUT f1 2.5

# Checked before the case runs: the case would stop at the trap otherwise.
test_expected_general_of_more_than_64_bits:
    li r3, -1
    twi 31, r0, -1
    blr
    #_ REGISTER_OUT r3 0x1FFFFFFFFFFFFFFFFF

test_expected_general_of_64_bits:
    li r3, -1
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFFFFFFFFFF

test_input_to_no_register:
    #_ REGISTER_IN x4 5
    li r3, 5
    blr
    #_ REGISTER_OUT r3 5

test_input_to_a_register:
    #_ REGISTER_IN r4 5
    mr r3, r4
    blr
    #_ REGISTER_OUT r3 5

test_expected_value_of_no_register:
    li r3, 0
    blr
    #_ REGISTER_OUT lr 0

test_expected_value_of_a_register:
    li r3, 0
    blr
    #_ REGISTER_OUT r3 0

# A negative number is its two's complement: one below the signed 64-bit
# range has none.
test_negative_general_below_64_bits:
    #_ REGISTER_IN r4 -9999999999999999999
    mr r3, r4
    blr

test_negative_general_of_64_bits:
    #_ REGISTER_IN r4 -9223372036854775808
    mr r3, r4
    blr
    #_ REGISTER_OUT r3 0x8000000000000000

# A float is given as the 64 bits after "0x" or as a decimal number; a
# hexadecimal float is neither (read as one, this text is about 4.6e18).
test_float_as_a_hexadecimal_float:
    #_ REGISTER_IN f3 0X3FF0000000000000
    fmr f1, f3
    blr
    #_ REGISTER_OUT f1 1.0

test_float_as_its_bits:
    #_ REGISTER_IN f3 0x3FF0000000000000
    fmr f1, f3
    blr
    #_ REGISTER_OUT f1 1.0

# A memory text is checked before the case runs as well: this one would
# stop at the trap otherwise.
test_expected_memory_of_an_odd_digit:
    twi 31, r0, -1
    blr
    #_ MEMORY_OUT 10001000 0

test_expected_memory_of_whole_pairs:
    blr
    #_ MEMORY_OUT 10001000 00
