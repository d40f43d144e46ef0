# The runner's verdict on guest memory that nothing has committed: a guest
# load or store there faults and fails its case as an access violation at
# that guest address, a memory annotation there fails its case without a
# host fault, and the next case runs and passes. Committed memory is the
# data area at 0x10001000, the image at 0x80000000 and the stack and control
# region at 0x7F000000.. (the first 16 MiB of physical memory).
    .machine ppc64
    .text

# No heap has anything at 0x50000000.
test_load_where_nothing_is_allocated:
    lis r4, 0x5000
    lwz r3, 0(r4)
    blr

test_data_area_loads_after_a_wild_load:
    #_ MEMORY_IN 10001000 11 22 33 44
    lis r4, 0x1000
    ori r4, r4, 0x1000
    lwz r3, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x11223344

test_store_where_nothing_is_allocated:
    #_ REGISTER_IN r3 7
    lis r4, 0x5000
    stw r3, 0(r4)
    blr

test_data_area_stores_after_a_wild_store:
    #_ REGISTER_IN r3 0x55667788
    lis r4, 0x1000
    ori r4, r4, 0x1000
    stw r3, 4(r4)
    blr
    #_ MEMORY_OUT 10001004 55 66 77 88

test_doubleword_store_into_heap_40:
    #_ REGISTER_IN r3 0x0102030405060708
    lis r4, 0x6000
    ori r4, r4, 0x1230
    std r3, 0(r4)
    blr

test_stack_stores_after_a_wild_doubleword_store:
    #_ REGISTER_IN r3 0x0102030405060708
    std r3, -8(r1)
    ld r5, -8(r1)
    blr
    #_ REGISTER_OUT r5 0x0102030405060708

# Heap A0 reserves 0x340000 bytes at its top when the address space is set
# up and commits none of them.
test_load_from_reserved_only_pages:
    lis r4, 0xBFCB
    lwz r3, 0(r4)
    blr

test_image_loads_after_a_reserved_page_load:
    lis r4, 0x8000
    lwz r3, 0(r4)
    blr
    #_ REGISTER_OUT r3 0x3C805000

# 256 MiB of 4 KiB frames below the initial r1 (0x80000000): the stack view
# holds 16 MiB; the frame below it, at 0x7EFFF000, lies in heap 40.
test_stack_of_256_mib:
    lis r0, 0x1
    mtctr r0
1:  stwu r1, -0x1000(r1)
    bdnz 1b
    blr

test_small_stack_after_a_deep_one:
    #_ REGISTER_IN r4 5
    stwu r1, -0x40(r1)
    stw r4, 8(r1)
    lwz r3, 8(r1)
    addi r1, r1, 0x40
    blr
    #_ REGISTER_OUT r3 5

test_memory_in_where_nothing_is_allocated:
    #_ MEMORY_IN 50000000 01
    li r3, 1
    blr

test_memory_in_after_a_wild_one:
    #_ MEMORY_IN 10001000 01
    lis r4, 0x1000
    ori r4, r4, 0x1000
    lbz r3, 0(r4)
    blr
    #_ REGISTER_OUT r3 1

test_memory_out_where_nothing_is_allocated:
    li r3, 1
    blr
    #_ MEMORY_OUT 50000000 00

test_memory_out_after_a_wild_one:
    li r3, 1
    blr
    #_ MEMORY_OUT 10001000 00
