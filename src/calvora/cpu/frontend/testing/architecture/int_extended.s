# Integer forms beyond the common core: the rotates rldic, rldcl and
# rldcr, the record forms of the doubleword rotates, mcrf, lmw/stmw,
# the overflow (o) forms with XER[OV] and XER[SO] read back through mfxer,
# SO copied into CR0 and compares, store-conditional failure, and a return
# through CTR.
# XER reads are masked to SO, OV and CA (0xE0000000).
    .machine ppc64
    .text

test_rldic:
    #_ REGISTER_IN r4 0x00000000000000FF
    rldic r3, r4, 8, 48         # rotate by 8, keep bits 48..55
    rldic r5, r4, 60, 0         # mask 0..3: the low nibble to the top
    blr
    #_ REGISTER_OUT r3 0x000000000000FF00
    #_ REGISTER_OUT r5 0xF000000000000000

test_rldcl_rldcr:
    #_ REGISTER_IN r4 0x123456789ABCDEF0
    #_ REGISTER_IN r5 0xFFFFFFFFFFFFFF48     # only six bits: 8
    rldcl r3, r4, r5, 32        # rotate by 8, clear the high word
    rldcr r6, r4, r5, 7         # rotate by 8, keep the top byte
    rotld r7, r4, r5
    blr
    #_ REGISTER_OUT r3 0x00000000BCDEF012
    #_ REGISTER_OUT r6 0x3400000000000000
    #_ REGISTER_OUT r7 0x3456789ABCDEF012

test_rldicl_record:
    #_ REGISTER_IN r4 0xFFFFFFFF00000000
    rldicl. r3, r4, 0, 32
    mfcr r6
    rldicr. r5, r4, 0, 0        # only the sign bit is left: negative
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0x20000000
    #_ REGISTER_OUT r5 0x8000000000000000
    #_ REGISTER_OUT r7 0x80000000

test_rldimi_record:
    #_ REGISTER_IN r3 0
    #_ REGISTER_IN r4 1
    rldimi. r3, r4, 4, 59
    mfcr r6
    blr
    #_ REGISTER_OUT r3 0x10
    #_ REGISTER_OUT r6 0x40000000

test_mcrf:
    #_ REGISTER_IN r4 0x12345678
    mtcrf 0xFF, r4
    mcrf cr0, cr7               # field 7 (8) into field 0
    mcrf cr5, cr1               # field 1 (2) into field 5
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x82345278

test_lmw_stmw:
    #_ MEMORY_IN 10001000 00 00 00 01 00 00 00 02 00 00 00 03 FF FF FF FF
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r28 0xAAAAAAAA00000000
    lmw r28, 0(r4)              # r28..r31; the word is zero-extended
    addi r5, r4, 0x20
    stmw r29, 0(r5)             # r29..r31
    blr
    #_ REGISTER_OUT r28 1
    #_ REGISTER_OUT r29 2
    #_ REGISTER_OUT r30 3
    #_ REGISTER_OUT r31 0xFFFFFFFF
    #_ MEMORY_OUT 10001020 00 00 00 02 00 00 00 03 FF FF FF FF

test_addo_overflow:
    #_ REGISTER_IN r4 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 1
    addo r3, r4, r5
    mfxer r6
    rlwinm r6, r6, 0, 0, 2
    blr
    #_ REGISTER_OUT r3 0x8000000000000000
    #_ REGISTER_OUT r6 0xC0000000

test_addo_no_overflow_keeps_so:
    #_ REGISTER_IN r4 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 1
    #_ REGISTER_IN r7 2
    addo r3, r4, r5             # sets OV and SO
    addo r8, r5, r7             # clears OV; SO is sticky
    mfxer r6
    rlwinm r6, r6, 0, 0, 2
    blr
    #_ REGISTER_OUT r8 3
    #_ REGISTER_OUT r6 0x80000000

test_subfo_nego:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 1
    subfo r3, r5, r4            # most negative - 1 overflows
    mfxer r6
    rlwinm r6, r6, 0, 0, 2
    li r0, 0
    mtxer r0
    nego r7, r4                 # -(most negative) overflows too
    mfxer r8
    rlwinm r8, r8, 0, 0, 2
    blr
    #_ REGISTER_OUT r3 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_OUT r6 0xC0000000
    #_ REGISTER_OUT r7 0x8000000000000000
    #_ REGISTER_OUT r8 0xC0000000

test_addco_sets_ca_and_ov:
    #_ REGISTER_IN r4 0x8000000000000000
    addco r3, r4, r4            # carries and overflows
    mfxer r6
    rlwinm r6, r6, 0, 0, 2
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0xE0000000

test_mullwo_divwo:
    #_ REGISTER_IN r4 0x10000
    #_ REGISTER_IN r5 0x10000
    #_ REGISTER_IN r7 0x80000000
    #_ REGISTER_IN r8 -1
    mullwo r3, r4, r5           # 2^32 does not fit in a word
    mfxer r6
    rlwinm r6, r6, 0, 0, 2
    li r0, 0
    mtxer r0
    divwo r9, r7, r8            # most negative / -1
    mfxer r10
    rlwinm r10, r10, 0, 0, 2
    blr
    #_ REGISTER_OUT r6 0xC0000000
    #_ REGISTER_OUT r10 0xC0000000

test_so_into_cr0_and_compares:
    #_ REGISTER_IN r4 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r5 1
    addo. r3, r4, r5            # CR0 = LT and SO
    cmpwi cr1, r5, 1            # EQ and SO
    cmpld cr2, r4, r5           # GT and SO
    mfcr r6
    blr
    #_ REGISTER_OUT r6 0x93500000

test_mtxer_mfxer:
    #_ REGISTER_IN r4 0x20000000
    mtxer r4                    # CA only
    mfxer r3
    rlwinm r3, r3, 0, 0, 2
    li r7, 0
    addze r7, r7
    blr
    #_ REGISTER_OUT r3 0x20000000
    #_ REGISTER_OUT r7 1

test_stwcx_without_reservation_fails:
    #_ MEMORY_IN 10001000 11 11 11 11
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x22222222
    stwcx. r5, 0, r4            # no lwarx before
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0
    #_ MEMORY_OUT 10001000 11 11 11 11

test_stwcx_reservation_used_up:
    #_ MEMORY_IN 10001000 00 00 00 01
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 2
    #_ REGISTER_IN r6 3
    lwarx r7, 0, r4
    stwcx. r5, 0, r4            # succeeds and clears the reservation
    mfcr r3
    stwcx. r6, 0, r4            # fails
    mfcr r8
    blr
    #_ REGISTER_OUT r3 0x20000000
    #_ REGISTER_OUT r8 0
    #_ MEMORY_OUT 10001000 00 00 00 02

test_stwcx_copies_so:
    #_ MEMORY_IN 10001000 00 00 00 00
    #_ REGISTER_IN r4 0x10001000
    #_ REGISTER_IN r5 0x7FFFFFFFFFFFFFFF
    #_ REGISTER_IN r6 1
    addo r7, r5, r6             # sets SO
    lwarx r8, 0, r4
    stwcx. r6, 0, r4
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x30000000

# A function that returns with bctr to its return address: only a branch
# through LR is checked against the address the function was entered with,
# so this one calls the code behind the bl instead of returning to it.
test_return_through_ctr:
    mflr r10
    bl int_extended_ctr_return
    li r4, 7
    mtlr r10
    blr
    #_ REGISTER_OUT r3 3
    #_ REGISTER_OUT r4 7

int_extended_ctr_return:
    mflr r5
    mtctr r5
    li r3, 3
    bctr
