# The machine-state register as this model keeps it, derived from its
# definition rather than from the architecture: mfmsr reads 0x8000 while no
# guest thread holds the global lock and 0 while one does; mtmsrd and mtmsr
# with L set enter the lock when the source register is r13 and leave it
# for any other. A user-mode reference cannot run these privileged forms,
# so the oracle check skips this suite.
    .machine ppc64
    .text

test_mfmsr_follows_the_global_lock:
    mfmsr r3
    mtmsrd r13, 1               # enter
    mfmsr r4
    mtmsrd r12, 1               # leave
    mfmsr r5
    blr
    #_ REGISTER_OUT r3 0x8000
    #_ REGISTER_OUT r4 0
    #_ REGISTER_OUT r5 0x8000

test_mtmsr_with_l_set:
    mtmsr r13, 1
    mfmsr r4
    mtmsr r3, 1
    mfmsr r5
    blr
    #_ REGISTER_OUT r4 0
    #_ REGISTER_OUT r5 0x8000
