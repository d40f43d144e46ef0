# Vector instructions beyond the element-wise core: the saturation bit
# VSCR[SAT] read through mfvscr (masked to SAT, since NJ may differ) and
# cleared with mtvscr, carries, even/odd multiplies, multiply-sums, sums
# across, the multiply-high-add forms and the 1-5-5-5 pixel pack/unpack.
    .machine ppc64
    .text

test_sat_set_by_saturating_add:
    #_ REGISTER_IN v1 [FF000000, 00000000, 00000000, 00000000]
    #_ REGISTER_IN v2 [01000000, 00000000, 00000000, 00000000]
    vaddubs v3, v1, v2
    mfvscr v4
    vspltisw v5, 1
    vand v4, v4, v5
    blr
    #_ REGISTER_OUT v3 [FF000000, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT v4 [00000000, 00000000, 00000000, 00000001]

test_sat_not_set_by_modulo_add:
    #_ REGISTER_IN v1 [FF000000, 00000000, 00000000, 00000000]
    #_ REGISTER_IN v2 [01000000, 00000000, 00000000, 00000000]
    vaddubm v3, v1, v2
    vaddubs v6, v2, v2          # no saturation either
    mfvscr v4
    vspltisw v5, 1
    vand v4, v4, v5
    blr
    #_ REGISTER_OUT v4 [00000000, 00000000, 00000000, 00000000]

test_sat_is_sticky_until_mtvscr:
    #_ REGISTER_IN v1 [7FFFFFFF, 00000000, 00000000, 00000000]
    #_ REGISTER_IN v2 [00000001, 00000000, 00000000, 00000000]
    vaddsws v3, v1, v2          # saturates
    vaddsws v3, v2, v2          # does not, SAT stays
    mfvscr v4
    vspltisw v5, 1
    vand v4, v4, v5
    vxor v6, v6, v6
    mtvscr v6
    mfvscr v7
    vand v7, v7, v5
    blr
    #_ REGISTER_OUT v4 [00000000, 00000000, 00000000, 00000001]
    #_ REGISTER_OUT v7 [00000000, 00000000, 00000000, 00000000]

test_sat_from_pack_and_convert:
    #_ REGISTER_IN v1 [01000000, 00000000, 00000000, 00000000]
    #_ REGISTER_IN v2 [4F32D05E, 00000000, 00000000, 00000000]    # 3e9
    vspltisw v5, 1
    vpkuhus v3, v1, v1          # 0x0100 saturates
    mfvscr v4
    vand v4, v4, v5
    vxor v6, v6, v6
    mtvscr v6
    vctsxs v7, v2, 0            # 3e9 saturates
    mfvscr v8
    vand v8, v8, v5
    blr
    #_ REGISTER_OUT v4 [00000000, 00000000, 00000000, 00000001]
    #_ REGISTER_OUT v7 [7FFFFFFF, 00000000, 00000000, 00000000]
    #_ REGISTER_OUT v8 [00000000, 00000000, 00000000, 00000001]

test_vaddcuw_vsubcuw:
    #_ REGISTER_IN v1 [FFFFFFFF, 7FFFFFFF, 80000000, 00000000]
    #_ REGISTER_IN v2 [00000001, 00000001, 80000000, 00000000]
    #_ REGISTER_IN v3 [00000005, 00000003, 00000000, 00000000]
    #_ REGISTER_IN v4 [00000003, 00000005, 00000000, 00000001]
    vaddcuw v5, v1, v2          # carry out of each word
    vsubcuw v6, v3, v4          # 1 where no borrow
    blr
    #_ REGISTER_OUT v5 [00000001, 00000000, 00000001, 00000000]
    #_ REGISTER_OUT v6 [00000001, 00000000, 00000001, 00000000]

test_even_odd_byte_multiplies:
    #_ REGISTER_IN v1 [02030405, FF01FF01, 80000000, 10203040]
    #_ REGISTER_IN v2 [03040506, FF020203, 80000100, 02020202]
    vmuleub v3, v1, v2
    vmuloub v4, v1, v2
    vmulesb v5, v1, v2
    vmulosb v6, v1, v2
    blr
    #_ REGISTER_OUT v3 [00060014, FE0101FE, 40000000, 00200060]
    #_ REGISTER_OUT v4 [000C001E, 00020003, 00000000, 00400080]
    #_ REGISTER_OUT v5 [00060014, 0001FFFE, 40000000, 00200060]
    #_ REGISTER_OUT v6 [000C001E, 00020003, 00000000, 00400080]

test_even_odd_halfword_multiplies:
    #_ REGISTER_IN v1 [FFFF0002, 80000003, 00100001, 7FFF7FFF]
    #_ REGISTER_IN v2 [FFFF0004, 80000005, 00100001, 80008000]
    vmuleuh v3, v1, v2
    vmulouh v4, v1, v2
    vmulesh v5, v1, v2
    vmulosh v6, v1, v2
    blr
    #_ REGISTER_OUT v3 [FFFE0001, 40000000, 00000100, 3FFF8000]
    #_ REGISTER_OUT v4 [00000008, 0000000F, 00000001, 3FFF8000]
    #_ REGISTER_OUT v5 [00000001, 40000000, 00000100, C0008000]
    #_ REGISTER_OUT v6 [00000008, 0000000F, 00000001, C0008000]

test_byte_multiply_sums:
    #_ REGISTER_IN v1 [01020304, FFFFFFFF, 00000000, 80808080]
    #_ REGISTER_IN v2 [01010101, FFFFFFFF, 12345678, 02020202]
    #_ REGISTER_IN v3 [00000010, 00000001, FFFFFFFF, 00000000]
    vmsumubm v4, v1, v2, v3
    vmsummbm v5, v1, v2, v3     # vA bytes signed, vB bytes unsigned
    blr
    #_ REGISTER_OUT v4 [0000001A, 0003F805, FFFFFFFF, 00000400]
    #_ REGISTER_OUT v5 [0000001A, FFFFFC05, FFFFFFFF, FFFFFC00]

test_halfword_multiply_sums:
    #_ REGISTER_IN v1 [00010002, 7FFF7FFF, FFFF0001, FFFFFFFF]
    #_ REGISTER_IN v2 [00030004, 7FFF7FFF, 00010001, FFFFFFFF]
    #_ REGISTER_IN v3 [00000005, 00100000, 00000000, 80000000]
    vmsumshm v4, v1, v2, v3
    vmsumshs v5, v1, v2, v3
    vmsumuhm v6, v1, v2, v3
    vmsumuhs v7, v1, v2, v3
    blr
    #_ REGISTER_OUT v4 [00000010, 800E0002, 00000000, 80000002]
    #_ REGISTER_OUT v5 [00000010, 7FFFFFFF, 00000000, 80000002]
    #_ REGISTER_OUT v6 [00000010, 800E0002, 00010000, 7FFC0002]
    #_ REGISTER_OUT v7 [00000010, 800E0002, 00010000, FFFFFFFF]

test_vsum4:
    #_ REGISTER_IN v1 [01020304, FFFFFFFF, 00000000, 80808080]
    #_ REGISTER_IN v2 [00000010, 00000001, FFFFFFFF, 7FFFFFFF]
    vsum4ubs v3, v1, v2
    vsum4sbs v4, v1, v2
    vsum4shs v5, v1, v2
    blr
    #_ REGISTER_OUT v3 [0000001A, 000003FD, FFFFFFFF, 800001FF]
    #_ REGISTER_OUT v4 [0000001A, FFFFFFFD, FFFFFFFF, 7FFFFDFF]
    #_ REGISTER_OUT v5 [00000416, FFFFFFFF, FFFFFFFF, 7FFF00FF]

test_vsum2sws_vsumsws:
    #_ REGISTER_IN v1 [00000001, 00000002, 7FFFFFFF, 00000001]
    #_ REGISTER_IN v2 [AAAAAAAA, 00000003, BBBBBBBB, 00000000]
    #_ REGISTER_IN v3 [00000001, 00000002, 00000003, 00000004]
    #_ REGISTER_IN v4 [AAAAAAAA, BBBBBBBB, CCCCCCCC, 0000000A]
    vsum2sws v5, v1, v2
    vsumsws v6, v3, v4
    blr
    #_ REGISTER_OUT v5 [00000000, 00000006, 00000000, 7FFFFFFF]
    #_ REGISTER_OUT v6 [00000000, 00000000, 00000000, 00000014]

test_multiply_high_add:
    #_ REGISTER_IN v1 [40007FFF, 8000FFFF, 00000000, 00000000]
    #_ REGISTER_IN v2 [40007FFF, 80000001, 00000000, 00000000]
    #_ REGISTER_IN v3 [00010010, 00000000, 00000000, 00000000]
    vmhaddshs v4, v1, v2, v3
    vmhraddshs v5, v1, v2, v3
    blr
    #_ REGISTER_OUT v4 [20017FFF, 7FFFFFFF, 00000000, 00000000]
    #_ REGISTER_OUT v5 [20017FFF, 7FFF0000, 00000000, 00000000]

test_vmladduhm:
    #_ REGISTER_IN v1 [00020003, FFFF8000, 00000000, 00000000]
    #_ REGISTER_IN v2 [00040005, 00020002, 00000000, 00000000]
    #_ REGISTER_IN v3 [00010001, 00010000, 00000000, 00000000]
    vmladduhm v4, v1, v2, v3    # (a * b + c) modulo 2^16
    blr
    #_ REGISTER_OUT v4 [00090010, FFFF0000, 00000000, 00000000]

test_vpkpx:
    #_ REGISTER_IN v1 [01FF0000, 0000FF00, 000000FF, 01FFFFFF]
    #_ REGISTER_IN v2 [00000000, FFFFFFFF, 00080808, 80000000]
    vpkpx v3, v1, v2            # 1 bit of byte 0, then 5 bits of each colour byte
    blr
    #_ REGISTER_OUT v3 [FC0003E0, 001FFFFF, 0000FFFF, 04210000]

test_vupkpx:
    #_ REGISTER_IN v1 [FC0003E0, 001FFFFF, 04218000, 7FFF0001]
    vupkhpx v2, v1
    vupklpx v3, v1
    blr
    #_ REGISTER_OUT v2 [FF1F0000, 00001F00, 0000001F, FF1F1F1F]
    #_ REGISTER_OUT v3 [00010101, FF000000, 001F1F1F, 00000001]
