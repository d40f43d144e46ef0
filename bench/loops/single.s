# Single-precision products: lfsu, lfsu, fmuls, fadds, bdnz over 4096 pairs, 100000 passes.
# The case first fills both arrays: a[n] = (odd n: -1, else 1) * (1 + n / 4096),
# b[n] = 0.75 + (n % 7) / 8, built as bits (a: 0x3F800000 | n << 11 with the
# sign of n's low bit; b: 0x3F400000 + k << 21 for k = n % 7 below 2, else
# 0x3F800000 + (k - 2) << 20). The passes are counted by a recording add.
    .machine ppc64
    .text

test_single:
    #_ REGISTER_IN r3 4096
    #_ REGISTER_IN r8 0x10001000
    #_ REGISTER_IN r9 100000
    #_ REGISTER_IN r10 0x10005000
    #_ REGISTER_IN f1 0.0
    li r11, 0
    mr r12, r8
    mr r14, r10
    li r15, 0
fill:
    slwi r16, r11, 11
    oris r16, r16, 0x3F80
    rlwinm r17, r11, 31, 0, 0
    or r16, r16, r17
    stw r16, 0(r12)
    cmpwi r15, 2
    blt low
    addi r17, r15, -2
    slwi r17, r17, 20
    oris r17, r17, 0x3F80
    b store
low:
    slwi r17, r15, 21
    oris r17, r17, 0x3F40
store:
    stw r17, 0(r14)
    addi r15, r15, 1
    cmpwi r15, 7
    bne next
    li r15, 0
next:
    addi r11, r11, 1
    addi r12, r12, 4
    addi r14, r14, 4
    cmpw r11, r3
    blt fill
1:  addi r4, r8, -4
    addi r5, r10, -4
    mtctr r3
2:  lfsu f2, 4(r4)
    lfsu f3, 4(r5)
    fmuls f2, f2, f3
    fadds f1, f1, f2
    bdnz 2b
    addic. r9, r9, -1
    bne 1b
    blr
    #_ REGISTER_OUT f1 18192.962890625
