# A case that ends holding the global lock, by returning (a warning, no
# failure) or by a fault, leaves it free for the next case: no guest thread
# holds it there, and a leave without an enter changes nothing.
    .machine ppc64
    .text

test_returns_holding_the_global_lock:
    mtmsrd r13, 1               # enter
    mfmsr r3
    blr
    #_ REGISTER_OUT r3 0

test_lock_is_free_after_a_return_holding_it:
    mfmsr r3
    mtmsrd r12, 1               # leave
    mfmsr r4
    blr
    #_ REGISTER_OUT r3 0x8000
    #_ REGISTER_OUT r4 0x8000

test_faults_holding_the_global_lock:
    mtmsrd r13, 1
    mtmsrd r13, 1               # twice deep
    twi 31, r0, -1              # untranslatable: the case stops here
    blr

test_lock_is_free_after_a_fault_holding_it:
    mfmsr r3
    mtmsrd r12, 1
    mfmsr r4
    blr
    #_ REGISTER_OUT r3 0x8000
    #_ REGISTER_OUT r4 0x8000
