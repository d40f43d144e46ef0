# Load-and-reserve / store-conditional pairs: the successful path, read
# back through CR0 (EQ set on success) and memory, the usual retry loops
# built on them, and the store-conditionals that fail: to another address,
# of another width, after the reserved word changed, or after an earlier
# store-conditional ended the reservation.
    .machine ppc64
    .text

test_lwarx_stwcx_success:
    #_ MEMORY_IN 10001000 00 00 00 29
    #_ REGISTER_IN r4 0x10001000
    lwarx r3, 0, r4
    addi r5, r3, 1
    stwcx. r5, 0, r4
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x29
    #_ REGISTER_OUT r6 0x20000000
    #_ MEMORY_OUT 10001000 00 00 00 2A

test_lwarx_zero_extends:
    #_ MEMORY_IN 10001004 FF FF FF FE
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 4
    lwarx r3, r4, r5
    stwcx. r3, r4, r5
    blr
    #_ REGISTER_OUT r3 0xFFFFFFFE
    #_ MEMORY_OUT 10001004 FF FF FF FE

test_atomic_increment_loop:
    #_ MEMORY_IN 10001010 7F FF FF FF
    #_ REGISTER_IN r4 0x10001010
1:
    lwarx r5, 0, r4
    addi r5, r5, 1
    stwcx. r5, 0, r4
    bne- 1b
    lwz r3, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ MEMORY_OUT 10001010 80 00 00 00

test_atomic_exchange_loop:
    #_ MEMORY_IN 10001020 11 22 33 44
    #_ REGISTER_IN r4 0x10001020
    #_ REGISTER_IN r5 0x55667788
1:
    lwarx r3, 0, r4
    stwcx. r5, 0, r4
    bne- 1b
    blr
    #_ REGISTER_OUT r3 0x11223344
    #_ MEMORY_OUT 10001020 55 66 77 88

test_compare_and_swap_match:
    #_ MEMORY_IN 10001030 00 00 00 05
    #_ REGISTER_IN r4 0x10001030
    #_ REGISTER_IN r5 5             # expected
    #_ REGISTER_IN r6 9             # new value
    li r3, 0
1:
    lwarx r7, 0, r4
    cmpw r7, r5
    bne- 2f
    stwcx. r6, 0, r4
    bne- 1b
    li r3, 1
2:
    blr
    #_ REGISTER_OUT r3 1
    #_ MEMORY_OUT 10001030 00 00 00 09

test_compare_and_swap_mismatch:
    #_ MEMORY_IN 10001030 00 00 00 06
    #_ REGISTER_IN r4 0x10001030
    #_ REGISTER_IN r5 5
    #_ REGISTER_IN r6 9
    li r3, 0
1:
    lwarx r7, 0, r4
    cmpw r7, r5
    bne- 2f
    stwcx. r6, 0, r4
    bne- 1b
    li r3, 1
2:
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r7 6
    #_ MEMORY_OUT 10001030 00 00 00 06

test_ldarx_stdcx_success:
    #_ MEMORY_IN 10001040 01 23 45 67 89 AB CD EF
    #_ REGISTER_IN r4 0x10001040
    ldarx r3, 0, r4
    not r5, r3
    stdcx. r5, 0, r4
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x0123456789ABCDEF
    #_ REGISTER_OUT r6 0x20000000
    #_ MEMORY_OUT 10001040 FE DC BA 98 76 54 32 10

test_atomic_add_doubleword_loop:
    #_ MEMORY_IN 10001048 00 00 00 00 FF FF FF FF
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x48
1:
    ldarx r6, r4, r5
    addi r6, r6, 1
    stdcx. r6, r4, r5
    bne- 1b
    ld r3, 0x48(r4)
    blr
    #_ REGISTER_OUT r3 0x0000000100000000
    #_ MEMORY_OUT 10001048 00 00 00 01 00 00 00 00

test_stwcx_sets_only_cr0:
    #_ MEMORY_IN 10001050 00 00 00 00
    #_ REGISTER_IN r4 0x10001050
    #_ REGISTER_IN r7 0x0EEEEEEE
    mtcrf 0xFF, r7
    lwarx r5, 0, r4
    stwcx. r7, 0, r4
    mfcr r3
    sync
    blr
    #_ REGISTER_OUT r3 0x2EEEEEEE
    #_ MEMORY_OUT 10001050 0E EE EE EE

test_store_conditional_clears_stale_so:
    #_ MEMORY_IN 10001060 00 00 00 00 00 00 00 00
    #_ REGISTER_IN r4 0x10001060
    #_ REGISTER_IN r7 0xFFFFFFFF
    mtcrf 0xFF, r7              # every bit set, so included
    lwarx r5, 0, r4
    stwcx. r7, 0, r4
    mfcr r3
    mtcrf 0xFF, r7
    ldarx r5, 0, r4
    stdcx. r7, 0, r4
    mfcr r6
    sync
    blr
    #_ REGISTER_OUT r3 0x2FFFFFFF
    #_ REGISTER_OUT r6 0x2FFFFFFF
    #_ MEMORY_OUT 10001060 00 00 00 00 FF FF FF FF

test_stwcx_to_another_address_fails:
    #_ MEMORY_IN 10001000 00 00 00 01 00 00 00 02
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x10001004
    #_ REGISTER_IN r6 0x77
    lwarx r3, 0, r4
    stwcx. r6, 0, r5            # not the reserved word: no store
    mfcr r7
    stwcx. r6, 0, r4            # the reservation ended with the first
    mfcr r8
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r8 0
    #_ MEMORY_OUT 10001000 00 00 00 01 00 00 00 02

test_stdcx_after_lwarx_fails:
    #_ MEMORY_IN 10001008 00 00 00 05 00 00 00 06
    #_ REGISTER_IN r4 0x10001008
    #_ REGISTER_IN r6 -1
    lwarx r3, 0, r4
    stdcx. r6, 0, r4            # a word was reserved, not a doubleword
    mfcr r7
    blr
    #_ REGISTER_OUT r3 5
    #_ REGISTER_OUT r7 0
    #_ MEMORY_OUT 10001008 00 00 00 05 00 00 00 06

test_stwcx_after_the_word_changed_fails:
    #_ MEMORY_IN 10001010 00 00 00 0A
    #_ REGISTER_IN r4 0x10001010
    #_ REGISTER_IN r5 0x0B
    #_ REGISTER_IN r6 0x0C
    lwarx r3, 0, r4
    stw r5, 0(r4)               # memory no longer holds the reserved value
    stwcx. r6, 0, r4
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0x0A
    #_ REGISTER_OUT r7 0
    #_ MEMORY_OUT 10001010 00 00 00 0B

test_ldarx_stdcx_fails_after_change:
    #_ MEMORY_IN 10001018 11 11 11 11 22 22 22 22
    #_ REGISTER_IN r4 0x10001018
    #_ REGISTER_IN r5 0x3333333344444444
    #_ REGISTER_IN r6 0x5555555566666666
    ldarx r3, 0, r4
    stw r5, 4(r4)               # the low word of the doubleword changes
    stdcx. r6, 0, r4
    mfcr r7
    ld r8, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x1111111122222222
    #_ REGISTER_OUT r7 0
    #_ REGISTER_OUT r8 0x1111111144444444

test_reservation_outlives_a_call:
    #_ MEMORY_IN 10001020 00 00 00 30
    #_ REGISTER_IN r4 0x10001020
    mflr r10
    lwarx r3, 0, r4
    bl atomic_add_ten           # another function runs in between
    stwcx. r5, 0, r4
    mfcr r7
    mtlr r10
    blr
    #_ REGISTER_OUT r3 0x30
    #_ REGISTER_OUT r5 0x3A
    #_ REGISTER_OUT r7 0x20000000
    #_ MEMORY_OUT 10001020 00 00 00 3A

atomic_add_ten:
    addi r5, r3, 10
    blr

# A misaligned reservation, which the architecture leaves undefined (an
# alignment interrupt): here the pair works, without being atomic.
test_misaligned_pair_is_not_refused:
    #_ MEMORY_IN 10001031 00 00 01 00
    #_ REGISTER_IN r4 0x10001031
1:
    lwarx r3, 0, r4
    addi r5, r3, 1
    stwcx. r5, 0, r4
    bne- 1b
    blr
    #_ REGISTER_OUT r3 0x100
    #_ MEMORY_OUT 10001031 00 00 01 01
