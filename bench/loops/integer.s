# Integer loop: mullw, rlwinm, xor, add, bdnz (400M turns).
    .machine ppc64
    .text

test_integer:
    #_ REGISTER_IN r3 400000000
    #_ REGISTER_IN r4 1
    #_ REGISTER_IN r5 0xFFFFFFFF9E3779B1
    #_ REGISTER_IN r7 0
    mtctr r3
1:  mullw r4, r4, r5
    rlwinm r6, r4, 3, 0, 28
    xor r7, r7, r6
    add r4, r4, r7
    bdnz 1b
    blr
    #_ REGISTER_OUT r4 0x1F2F9172C23B1001
    #_ REGISTER_OUT r7 0x0000000038A88000
