# The runner's verdict on a case that reaches code the translator marked as
# untranslatable (trap type 0xFFFF, as for an unimplemented instruction):
# the case fails as an unsupported instruction, and the next case runs and
# passes.
    .machine ppc64
    .text

test_reaches_untranslatable_code:
    li r3, 1
    twi 31, r0, -1
    blr

test_runs_after_untranslatable_code:
    #_ REGISTER_IN r4 41
    addi r3, r4, 1
    blr
    #_ REGISTER_OUT r3 42
