# The per-case time limit: a case that never returns fails as a timeout
# after 60 s of wall time, and what it held (here the global lock) does not
# pass to the next case, which runs and passes. The only case of the suites
# that waits out the limit.
    .machine ppc64
    .text

test_endless_loop_holding_the_global_lock:
    mtmsrd r13, 1               # enter the global lock
1:
    b 1b

test_runs_after_the_endless_loop:
    mfmsr r3                    # no guest thread holds the lock
    mtmsrd r12, 1               # a leave without an enter changes nothing
    mfmsr r4
    li r5, 7
    blr
    #_ REGISTER_OUT r3 0x8000
    #_ REGISTER_OUT r4 0x8000
    #_ REGISTER_OUT r5 7
