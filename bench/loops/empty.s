# The peer's fixed cost (start-up, set-up, the return): one empty case.
    .machine ppc64
    .text

test_empty:
    blr
