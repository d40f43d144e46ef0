# Dependent float loop: fmul, fadd, fdiv, bdnz (160M turns).
# x = (x * 0.5 + 0.25) / 1.25 settles at 1/3.
    .machine ppc64
    .text

test_float:
    #_ REGISTER_IN r3 160000000
    #_ REGISTER_IN f1 1.0
    #_ REGISTER_IN f2 0.5
    #_ REGISTER_IN f3 0.25
    #_ REGISTER_IN f4 1.25
    mtctr r3
1:  fmul f1, f1, f2
    fadd f1, f1, f3
    fdiv f1, f1, f4
    bdnz 1b
    blr
    #_ REGISTER_OUT f1 0.33333333333333337
