# Traps whose condition does not hold, and one that holds (a taken trap
# logs "Trap!" and the guest goes on after it), the time base, and moves to
# and from LR and CTR by SPR number.
    .machine ppc64
    .text

test_tw_not_taken:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 6
    li r3, 1
    tweq r4, r5                 # TO 4
    twgt r4, r5                 # TO 8: 5 > 6 is false
    twlgt r4, r5                # TO 1
    tw 0, r4, r4                # TO 0 never traps
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_tw_compares_words:
    #_ REGISTER_IN r4 0x0000000100000005
    #_ REGISTER_IN r5 0x0000000000000006
    li r3, 1
    twge r4, r5                 # the words: 5 >= 6 is false
    twllt r5, r4                # 6 <u 5 is false
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_taken_trap_goes_on:
    #_ REGISTER_IN r4 5
    li r3, 1
    tweq r4, r4                 # taken: logged, then the next instruction
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_twi_not_taken:
    #_ REGISTER_IN r4 -1
    li r3, 1
    twlti r4, -1                # -1 < -1 is false
    twlgti r4, -1               # 0xFFFFFFFF >u 0xFFFFFFFF is false
    twnei r4, -1
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_td_tdi_not_taken:
    #_ REGISTER_IN r4 0x8000000000000000
    #_ REGISTER_IN r5 0x7FFFFFFFFFFFFFFF
    li r3, 1
    tdgt r4, r5                 # signed: most negative > most positive is false
    tdlgt r5, r4                # unsigned: 0x7F.. > 0x80.. is false
    tdeqi r4, 0
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_mftb_counts_up:
    mftb r4
    li r6, 100
    mtctr r6
1:
    bdnz 1b
    mftb r5
    cmpld r5, r4                # later reading is never smaller
    mfcr r3
    rlwinm r3, r3, 0, 0, 0      # LT only
    blr
    #_ REGISTER_OUT r3 0

test_mfspr_mtspr_lr_ctr:
    #_ REGISTER_IN r4 0x12345678
    mfspr r0, 8                 # mflr
    mtspr 9, r4                 # mtctr
    mfspr r3, 9                 # mfctr
    mtspr 8, r4
    mfspr r5, 8
    mtspr 8, r0
    blr
    #_ REGISTER_OUT r3 0x12345678
    #_ REGISTER_OUT r5 0x12345678

test_ctr_holds_64_bits:
    #_ REGISTER_IN r4 0xFEDCBA9876543210
    mtctr r4
    mfctr r3
    blr
    #_ REGISTER_OUT r3 0xFEDCBA9876543210

test_sync_family_no_effect:
    #_ REGISTER_IN r4 7
    sync
    lwsync
    isync
    eieio
    addi r3, r4, 1
    blr
    #_ REGISTER_OUT r3 8
