# Integer compares into every CR field, read back with mfcr.
# Field n sits at bits 31-4n..28-4n of the CR word: LT 8, GT 4, EQ 2, SO 1.
    .machine ppc64
    .text

test_cmpw_lt_gt_eq:
    #_ REGISTER_IN r4 1
    #_ REGISTER_IN r5 2
    cmpw cr0, r4, r5
    cmpw cr1, r5, r4
    cmpw cr2, r4, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x84200000

test_cmpw_signed:
    #_ REGISTER_IN r4 -1
    #_ REGISTER_IN r5 1
    cmpw cr3, r4, r5
    cmpw cr4, r5, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00084000

test_cmpw_low_word_only:
    #_ REGISTER_IN r4 0x0000000100000000
    #_ REGISTER_IN r5 0
    #_ REGISTER_IN r6 0xFFFFFFFF00000005
    #_ REGISTER_IN r7 0x0000000000000005
    cmpw cr5, r4, r5            # low words both 0
    cmpw cr6, r6, r7
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000220

test_cmpw_extremes:
    #_ REGISTER_IN r4 0x80000000
    #_ REGISTER_IN r5 0x7FFFFFFF
    cmpw cr7, r4, r5            # most negative word < most positive
    cmpw cr0, r5, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x40000008

test_cmplw:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN r5 1
    cmplw cr0, r4, r5           # unsigned: 0xFFFFFFFF > 1
    cmplw cr1, r5, r4
    cmplw cr2, r5, r5
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x48200000

test_cmplw_high_word_ignored:
    #_ REGISTER_IN r4 0xFFFFFFFF00000001
    #_ REGISTER_IN r5 0x0000000000000002
    cmplw cr7, r4, r5
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00000008

test_cmpd:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r6 0x0000000100000000
    #_ REGISTER_IN r7 0
    cmpd cr0, r4, r5
    cmpd cr1, r6, r7            # the high word decides here
    cmpd cr2, r6, r6
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x84200000

test_cmpld:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 0x7FFFFFFFFFFFFFFF
    cmpld cr3, r4, r5
    cmpld cr4, r5, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00048000

test_cmpwi:
    #_ REGISTER_IN r4 -5
    #_ REGISTER_IN r5 0x0000000100000000
    cmpwi cr0, r4, -5
    cmpwi cr1, r4, 0
    cmpwi cr2, r5, 0            # low word zero
    cmpwi cr3, r4, -32768
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x28240000

test_cmpwi_default_field:
    #_ REGISTER_IN r4 7
    cmpwi r4, 3
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x40000000

test_cmplwi:
    #_ REGISTER_IN r4 0xFFFF
    #_ REGISTER_IN r5 0x10000
    #_ REGISTER_IN r6 0xFFFFFFFF
    cmplwi cr7, r4, 0xFFFF      # the immediate is zero-extended
    cmplwi cr6, r5, 0xFFFF
    cmplwi cr5, r6, 0xFFFF
    cmplwi cr4, r4, 0x10000 - 1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x00002442

test_cmpdi:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    #_ REGISTER_IN r5 0
    cmpdi cr0, r4, 0            # negative as a doubleword
    cmpdi cr1, r5, 0
    cmpdi cr2, r5, -1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x82400000

test_cmpldi:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    #_ REGISTER_IN r5 0x8000
    cmpldi cr0, r4, 0
    cmpldi cr1, r5, 0x8000
    cmpldi cr2, r5, 0xFFFF
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x42800000

test_compare_overwrites_field:
    #_ REGISTER_IN r4 1
    cmpwi cr1, r4, 2
    cmpwi cr1, r4, 1            # the second result replaces the first
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x02000000

test_compare_keeps_other_fields:
    #_ REGISTER_IN r4 1
    #_ REGISTER_IN r5 0xEEEEEEEE
    mtcrf 0xFF, r5              # LT, GT and EQ set in every field
    cmpwi cr3, r4, 1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0xEEE2EEEE

test_compares_and_records_clear_stale_so:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN r5 5
    #_ REGISTER_IN r6 7
    mtcrf 0xFF, r4              # every bit set, so included
    cmpw cr1, r5, r6
    cmplwi cr2, r6, 7
    cmpd cr3, r6, r5
    add. r7, r5, r6             # CR0 from a record form
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x4824FFFF
