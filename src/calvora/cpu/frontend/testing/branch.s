# Branches: unconditional, conditional on CR bits and on CTR, calls and
# returns through LR and CTR. Addresses are never checked absolutely, only
# as distances between labels, so the cases do not depend on where the
# image is loaded.
    .machine ppc64
    .text

test_b_forward:
    li r3, 1
    b 1f
    li r3, 2                    # skipped
1:
    addi r3, r3, 10
    blr
    #_ REGISTER_OUT r3 11

test_b_over_several:
    li r3, 0
    cmpwi r3, 0
    beq 1f
    li r3, 99
1:
    b 2f
    li r3, 98
    li r3, 97
2:
    addi r3, r3, 5
    blr
    #_ REGISTER_OUT r3 5

test_beq_taken:
    #_ REGISTER_IN r4 7
    li r3, 0
    cmpwi r4, 7
    beq 1f
    li r3, 1
1:
    blr
    #_ REGISTER_OUT r3 0

test_beq_not_taken:
    #_ REGISTER_IN r4 6
    li r3, 0
    cmpwi r4, 7
    beq 1f
    li r3, 1
1:
    blr
    #_ REGISTER_OUT r3 1

test_bne_blt_bgt:
    #_ REGISTER_IN r4 -3
    li r3, 0
    cmpwi cr3, r4, 0
    bne cr3, 1f
    ori r3, r3, 1               # skipped
1:
    bgt cr3, 2f
    ori r3, r3, 2               # runs
2:
    blt cr3, 3f
    ori r3, r3, 4               # skipped
3:
    blr
    #_ REGISTER_OUT r3 2

test_ble_bge_equal:
    #_ REGISTER_IN r4 9
    li r3, 0
    cmplwi cr6, r4, 9
    ble cr6, 1f
    ori r3, r3, 1
1:
    bge cr6, 2f
    ori r3, r3, 2
2:
    blr
    #_ REGISTER_OUT r3 0

test_bc_raw_bo_bi:
    #_ REGISTER_IN r4 0x00000010    # CR bit 27 (cr6.so) set
    li r3, 0
    mtcrf 0xFF, r4
    bc 12, 27, 1f               # branch if bit 27 set
    ori r3, r3, 1
1:
    bc 4, 27, 2f                # branch if bit 27 clear: not taken
    ori r3, r3, 2
2:
    bc 20, 0, 3f                # branch always
    ori r3, r3, 4
3:
    blr
    #_ REGISTER_OUT r3 2

test_branch_on_record_form:
    #_ REGISTER_IN r4 5
    #_ REGISTER_IN r5 5
    li r3, 0
    subf. r6, r4, r5
    bne 1f
    li r3, 1
1:
    blr
    #_ REGISTER_OUT r3 1

test_backward_loop:
    #_ REGISTER_IN r4 10
    li r3, 0
1:
    add r3, r3, r4
    addic. r4, r4, -1
    bne 1b
    blr
    #_ REGISTER_OUT r3 55
    #_ REGISTER_OUT r4 0

test_bdnz_loop:
    li r4, 8
    mtctr r4
    li r3, 0
1:
    addi r3, r3, 3
    bdnz 1b
    mfctr r5
    blr
    #_ REGISTER_OUT r3 24
    #_ REGISTER_OUT r5 0

test_bdnz_once:
    li r4, 1
    mtctr r4
    li r3, 0
1:
    addi r3, r3, 1
    bdnz 1b                     # CTR becomes 0: falls through
    blr
    #_ REGISTER_OUT r3 1

test_bdz:
    li r4, 2
    mtctr r4
    li r3, 0
    bdz 1f                      # CTR 1: not taken
    ori r3, r3, 1
    bdz 1f                      # CTR 0: taken
    ori r3, r3, 2
1:
    mfctr r5
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r5 0

test_bdnz_ctr_wraps:
    li r4, 0
    mtctr r4
    li r3, 0
    bdnz 1f                     # 0 - 1 is not zero: taken
    li r3, 1
1:
    mfctr r5
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r5 0xFFFFFFFFFFFFFFFF

test_bdnzt_bdnzf:
    li r4, 3
    mtctr r4
    li r3, 0
    cmpwi r4, 3                 # cr0.eq set
    bdnzt eq, 1f                # CTR 2 and eq: taken
    ori r3, r3, 1
1:
    bdnzf eq, 2f                # eq set: not taken, CTR 1
    ori r3, r3, 2
2:
    bdzt eq, 3f                 # CTR 0 and eq: taken
    ori r3, r3, 4
3:
    mfctr r5
    blr
    #_ REGISTER_OUT r3 2
    #_ REGISTER_OUT r5 0

test_bcctr_not_decremented:
    mflr r0
    li r3, 0
    bcl 20, 31, 1f
1:
    mflr r5
    mtlr r0
    addi r5, r5, 2f - 1b
    mtctr r5
    li r4, 0xBC
    cmpwi r4, 0xBC
    beqctr                      # taken; CTR is not counted down
    li r3, 1
2:
    mfctr r6
    subf r6, r5, r6
    blr
    #_ REGISTER_OUT r3 0
    #_ REGISTER_OUT r6 0

test_bnectr_not_taken:
    mflr r0
    li r3, 0
    bcl 20, 31, 1f
1:
    mflr r5
    mtlr r0
    addi r5, r5, 2f - 1b
    mtctr r5
    cmpwi r3, 0
    bnectr                      # eq is set: falls through
    li r3, 1
2:
    blr
    #_ REGISTER_OUT r3 1

test_bcl_reads_pc:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r3
    bcl 20, 31, 2f
    nop
2:
    mflr r4
    mtlr r0
    subf r3, r3, r4             # LR is the word after each bcl
    blr
    #_ REGISTER_OUT r3 8

test_bl_leaf_call:
    mflr r0
    li r3, 4
    bl branch_double_r3
    bl branch_double_r3
    mtlr r0
    blr
    #_ REGISTER_OUT r3 16

test_bl_sets_lr:
    mflr r0
    bl branch_return_lr
1:
    mflr r5                     # branch_return_lr put its LR in r4
    mtlr r0
    bcl 20, 31, 2f
2:
    mflr r6
    mtlr r0
    subf r3, r4, r6             # 2b - 1b
    blr
    #_ REGISTER_OUT r3 12

test_bctrl_call:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_add_seven - 1b
    mtctr r5
    li r3, 1
    bctrl
    bctrl                       # CTR still holds the target
    mtlr r0
    blr
    #_ REGISTER_OUT r3 15

test_blrl_call:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_add_seven - 1b
    li r3, 0
    mtlr r5
    blrl                        # jumps to LR and sets LR to the next word
    mtlr r0
    blr
    #_ REGISTER_OUT r3 7

test_bctrl_ignores_low_target_bits:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_add_seven - 1b + 3
    mtctr r5
    li r3, 1
    bctrl                       # the two low bits of CTR are not part of the address
    mtlr r0
    blr
    #_ REGISTER_OUT r3 8

test_blrl_ignores_low_target_bits:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_add_seven - 1b + 2
    li r3, 0
    mtlr r5
    blrl
    mtlr r0
    blr
    #_ REGISTER_OUT r3 7

# In 32-bit mode only the low 32 bits of LR and CTR are the target. The
# high bits are set after the address is formed, and a branch to the next
# block makes the target a register value, not a constant.
test_bctrl_ignores_high_target_bits:
    mflr r0
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_add_seven - 1b
    li r6, -1
    rldimi r5, r6, 32, 0        # high word all ones
    cmpwi r5, 0
    bne 2f
2:
    mtctr r5
    li r3, 1
    bctrl
    mtlr r0
    blr
    #_ REGISTER_OUT r3 8

test_bnectr_ignores_high_target_bits:
    mflr r10
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, 3f - 1b
    li r6, -1
    rldimi r5, r6, 32, 0
    cmpwi r5, 0
    bne 2f
2:
    mtctr r5
    li r3, 1
    cmpwi r3, 0
    bnectr                      # taken: r3 is not 0
    li r3, 5
    blr
3:
    li r3, 9
    mtlr r10
    blr
    #_ REGISTER_OUT r3 9

test_blr_ignores_high_target_bits:
    mflr r10
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, 3f - 1b
    li r6, -1
    rldimi r5, r6, 32, 0
    cmpwi r5, 0
    bne 2f
2:
    mtlr r5
    li r3, 5
    blr                         # to 3f, not to an address above 4 GiB
3:
    li r3, 9
    mtlr r10
    blr
    #_ REGISTER_OUT r3 9

test_return_check_ignores_high_bits:
    mflr r4
    li r6, -1
    rldimi r4, r6, 32, 0        # the entry return address with its high word set
    cmpwi r4, 0
    bne 1f
1:
    mtlr r4
    li r3, 3
    blr                         # returns to the caller
    li r3, 4
    blr
    #_ REGISTER_OUT r3 3

# The callee forms its caller's return address as a constant (bcl, mflr,
# addi in one block) and returns through it: still a return, not a call of
# the code behind the bl.
test_return_to_constant_address:
    mflr r10
    bl branch_return_through_constant
branch_constant_return:
    li r4, 7
    mtlr r10
    blr
    #_ REGISTER_OUT r3 3
    #_ REGISTER_OUT r4 7

test_conditional_return:
    #_ REGISTER_IN r4 0
    li r3, 1
    cmpwi r4, 0
    beqlr                       # returns here
    li r3, 2
    blr
    #_ REGISTER_OUT r3 1

test_conditional_return_not_taken:
    #_ REGISTER_IN r4 1
    li r3, 1
    cmpwi r4, 0
    beqlr
    li r3, 2
    blr
    #_ REGISTER_OUT r3 2

test_bdnzlr:
    li r4, 2
    mtctr r4
    li r3, 0
    bdnzlr                      # CTR 1: returns
    li r3, 5
    blr
    #_ REGISTER_OUT r3 0

test_tail_call:
    li r3, 20
    b branch_add_seven          # returns to our caller
    #_ REGISTER_OUT r3 27

test_recursive_factorial:
    #_ REGISTER_IN r3 5
    mflr r0
    stdu r1, -64(r1)
    std r0, 48(r1)
    bl branch_factorial
    ld r0, 48(r1)
    addi r1, r1, 64
    mtlr r0
    blr
    #_ REGISTER_OUT r3 120
    #_ REGISTER_OUT r1 0x80000000

# Helpers for the calls above (not cases of their own).
branch_double_r3:
    add r3, r3, r3
    blr

branch_return_lr:
    mflr r4
    blr

branch_add_seven:
    addi r3, r3, 7
    blr

branch_return_through_constant:
    bcl 20, 31, 1f
1:
    mflr r5
    addi r5, r5, branch_constant_return - 1b
    mtlr r5
    li r3, 3
    blr

# r3 = r3!, recursively; uses a stack frame per level.
branch_factorial:
    cmpwi r3, 1
    bgt 1f
    li r3, 1
    blr
1:
    mflr r0
    std r0, 16(r1)
    std r3, 24(r1)
    stdu r1, -32(r1)
    addi r3, r3, -1
    bl branch_factorial
    addi r1, r1, 32
    ld r4, 24(r1)
    mulld r3, r3, r4
    ld r0, 16(r1)
    mtlr r0
    blr

test_bctrl_calls_and_returns:
    mflr r10
    bl 1f
1:
    mflr r4
    addi r4, r4, 2f-1b          # the callee below
    mtctr r4
    li r3, 1
    bctrl
    addi r3, r3, 10             # runs after the callee returns
    mtlr r10
    blr
2:
    addi r3, r3, 5
    blr
    #_ REGISTER_OUT r3 16
