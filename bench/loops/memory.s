# Memory loop: lwzu, add, stw, bdnz over 8192 words, 300000 passes.
# The passes are counted by a recording add and a conditional branch.
    .machine ppc64
    .text

test_memory:
    #_ REGISTER_IN r3 8192
    #_ REGISTER_IN r6 3
    #_ REGISTER_IN r8 0x10001000
    #_ REGISTER_IN r9 300000
1:  addi r4, r8, -4
    mtctr r3
2:  lwzu r5, 4(r4)
    add r5, r5, r6
    stw r5, 0(r4)
    bdnz 2b
    addic. r9, r9, -1
    bne 1b
    blr
    #_ REGISTER_OUT r4 0x10008FFC
    #_ REGISTER_OUT r5 900000
    #_ REGISTER_OUT r9 0
