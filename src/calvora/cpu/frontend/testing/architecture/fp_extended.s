# Floating-point behaviour outside the round-to-nearest arithmetic core:
# unordered compares (FU in the CR field), signalling NaNs kept by
# single loads and quieted by arithmetic, and the Rc forms, which copy
# FPSCR[FX FEX VX OX] into CR1.
    .machine ppc64
    .text

test_fcmpu_unordered:
    #_ REGISTER_IN f1 0x7FF8000000000000
    #_ REGISTER_IN f2 1.0
    fcmpu cr0, f1, f2
    fcmpu cr7, f2, f1
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x10000001

test_fcmpu_unordered_branch:
    #_ REGISTER_IN f1 0x7FF8000000000000
    li r3, 0
    fcmpu cr1, f1, f1
    bun cr1, 1f
    li r3, 1
1:
    blr
    #_ REGISTER_OUT r3 0

test_fcmpu_clears_unordered:
    #_ REGISTER_IN r4 0xFFFFFFFF
    #_ REGISTER_IN f1 2.0
    mtcrf 0xFF, r4
    fcmpu cr2, f1, f1           # EQ only: LT, GT and FU are cleared
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0xFF2FFFFF

test_lfs_signalling_nan_kept:
    #_ MEMORY_IN 10001000 7F 80 00 01
    #_ REGISTER_IN r4 0x10001000
    lfs f1, 0(r4)
    stfd f1, -8(r1)
    ld r3, -8(r1)
    stfs f1, 4(r4)              # and back unchanged
    blr
    #_ REGISTER_OUT r3 0x7FF0000020000000
    #_ MEMORY_OUT 10001004 7F 80 00 01

test_arithmetic_quiets_signalling_nan:
    #_ REGISTER_IN f1 0x7FF0000000000001
    #_ REGISTER_IN f2 1.0
    fadd f3, f1, f2
    frsp f4, f1
    stfd f3, -8(r1)
    ld r3, -8(r1)
    stfd f4, -16(r1)
    ld r4, -16(r1)
    blr
    #_ REGISTER_OUT r3 0x7FF8000000000001
    #_ REGISTER_OUT r4 0x7FF8000000000000

test_fadd_record_clean:
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 2.0
    fadd. f3, f1, f2            # exact: no exception bits, CR1 = 0
    mfcr r3
    blr
    #_ REGISTER_OUT f3 3.0
    #_ REGISTER_OUT r3 0

test_fsub_record_invalid:
    #_ REGISTER_IN f1 0x7FF0000000000000
    fsub. f3, f1, f1            # invalid: FX and VX set, CR1 = 1010
    mfcr r3
    blr
    #_ REGISTER_OUT r3 0x0A000000
