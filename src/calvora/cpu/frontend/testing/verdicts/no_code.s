# A call or branch to a guest address where no code is fails its case with
# the address, whichever way generated code reaches it: outside the code
# table, inside it where nothing is declared, and in the declared code range
# past the image (through the late-binding thunk). Each is followed by a
# case that passes.
    .machine ppc64
    .text

test_call_outside_the_code_table:
    lis r3, 0x1234
    mtctr r3
    bctrl
    blr

test_runs_after_a_call_outside_the_code_table:
    li r3, 1
    blr
    #_ REGISTER_OUT r3 1

test_branch_into_the_code_table_where_nothing_is_declared:
    lis r3, 0x9000
    mtctr r3
    bctr

test_runs_after_a_branch_into_the_code_table:
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_call_past_the_image:
    lis r3, 0x800F
    mtctr r3
    bctrl
    blr

test_runs_after_a_call_past_the_image:
    li r3, 3
    blr
    #_ REGISTER_OUT r3 3
