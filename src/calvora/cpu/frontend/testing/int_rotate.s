# Rotate-and-mask, word and doubleword forms.
# Word forms whose mask wraps also fill the high word from the rotated
# value; those cases check the low word only (clrldi 32).
    .machine ppc64
    .text

test_rlwinm_extract_byte:
    #_ REGISTER_IN r4 0x12345678
    rlwinm r3, r4, 8, 24, 31
    blr
    #_ REGISTER_OUT r3 0x12

test_rlwinm_clears_high_word:
    #_ REGISTER_IN r4 0xFFFFFFFF87654321
    rlwinm r3, r4, 0, 0, 31     # low word, zero-extended
    blr
    #_ REGISTER_OUT r3 0x87654321

test_rlwinm_slwi_srwi:
    #_ REGISTER_IN r4 0x80000001
    slwi r3, r4, 4
    srwi r5, r4, 4
    rotlwi r6, r4, 1
    rotrwi r7, r4, 1
    blr
    #_ REGISTER_OUT r3 0x00000010
    #_ REGISTER_OUT r5 0x08000000
    #_ REGISTER_OUT r6 0x00000003
    #_ REGISTER_OUT r7 0xC0000000

test_rlwinm_clrlwi_clrrwi:
    #_ REGISTER_IN r4 0xFFFFFFFFFFFFFFFF
    clrlwi r3, r4, 20
    clrrwi r5, r4, 12
    blr
    #_ REGISTER_OUT r3 0x00000FFF
    #_ REGISTER_OUT r5 0xFFFFF000

test_rlwinm_single_bit:
    #_ REGISTER_IN r4 0x00000400
    rlwinm r3, r4, 22, 31, 31   # bit 10 down to bit 0
    rlwinm r5, r4, 0, 21, 21    # keep only that bit
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r5 0x400

test_rlwinm_wrapping_mask:
    #_ REGISTER_IN r4 0x12345678
    rlwinm r3, r4, 0, 28, 3     # keeps bits 28-31 and 0-3 of the word
    clrldi r3, r3, 32
    rlwinm r5, r4, 4, 30, 1
    clrldi r5, r5, 32
    blr
    #_ REGISTER_OUT r3 0x10000008
    #_ REGISTER_OUT r5 0x00000001

test_rlwinm_record:
    #_ REGISTER_IN r4 0x00000001
    rlwinm r3, r4, 31, 0, 31    # rotate the low bit to the top
    rlwinm. r5, r4, 0, 0, 30
    mfcr r7
    blr
    #_ REGISTER_OUT r3 0x80000000
    #_ REGISTER_OUT r5 0
    #_ REGISTER_OUT r7 0x20000000

test_rlwnm:
    #_ REGISTER_IN r4 0x0000000012345678
    #_ REGISTER_IN r5 0xFFFFFFFFFFFFFF24     # only the low five bits: 4
    #_ REGISTER_IN r6 16
    rlwnm r3, r4, r5, 0, 31
    rlwnm r7, r4, r6, 16, 31
    rotlw r8, r4, r6
    blr
    #_ REGISTER_OUT r3 0x23456781
    #_ REGISTER_OUT r7 0x1234
    #_ REGISTER_OUT r8 0x56781234

test_rlwimi_insert_field:
    #_ REGISTER_IN r3 0xAAAAAAAAAAAAAAAA
    #_ REGISTER_IN r4 0x000000000000000F
    rlwimi r3, r4, 8, 20, 23    # insert 0xF into bits 8-11 of the word
    blr
    #_ REGISTER_OUT r3 0xAAAAAAAAAAAAAFAA

test_rlwimi_whole_word:
    #_ REGISTER_IN r3 0x1111111122222222
    #_ REGISTER_IN r4 0x3333333344445555
    rlwimi r3, r4, 16, 0, 31
    blr
    #_ REGISTER_OUT r3 0x1111111155554444

test_rlwimi_insrwi:
    #_ REGISTER_IN r3 0
    #_ REGISTER_IN r4 0xAB
    #_ REGISTER_IN r5 0xFFFFFFFF
    #_ REGISTER_IN r6 0xCD
    insrwi r3, r4, 8, 0         # low byte of r4 into the word's high byte
    insrwi r5, r6, 8, 16        # bits 16-23
    blr
    #_ REGISTER_OUT r3 0xAB000000
    #_ REGISTER_OUT r5 0xFFFFCDFF

test_rldicl:
    #_ REGISTER_IN r4 0x123456789ABCDEF0
    rldicl r3, r4, 8, 0         # rotate left by 8
    rldicl r5, r4, 0, 32        # clrldi 32
    srdi r6, r4, 4
    rldicl r7, r4, 4, 60        # extrdi: top nibble
    blr
    #_ REGISTER_OUT r3 0x3456789ABCDEF012
    #_ REGISTER_OUT r5 0x9ABCDEF0
    #_ REGISTER_OUT r6 0x0123456789ABCDEF
    #_ REGISTER_OUT r7 1

test_rldicl_edge:
    #_ REGISTER_IN r4 0x8000000000000001
    rldicl r3, r4, 1, 63        # the top bit alone
    srdi r5, r4, 63
    rotldi r6, r4, 63
    clrldi r7, r4, 63
    blr
    #_ REGISTER_OUT r3 1
    #_ REGISTER_OUT r5 1
    #_ REGISTER_OUT r6 0xC000000000000000
    #_ REGISTER_OUT r7 1

test_rldicr:
    #_ REGISTER_IN r4 0x123456789ABCDEF0
    sldi r3, r4, 4
    rldicr r5, r4, 0, 31        # clrrdi 32
    rldicr r6, r4, 8, 7         # extldi: top byte after rotation
    rldicr r7, r4, 0, 63
    blr
    #_ REGISTER_OUT r3 0x23456789ABCDEF00
    #_ REGISTER_OUT r5 0x1234567800000000
    #_ REGISTER_OUT r6 0x3400000000000000
    #_ REGISTER_OUT r7 0x123456789ABCDEF0

test_sldi_by_32:
    #_ REGISTER_IN r4 0x00000000CAFEBABE
    sldi r3, r4, 32
    srdi r5, r3, 32
    blr
    #_ REGISTER_OUT r3 0xCAFEBABE00000000
    #_ REGISTER_OUT r5 0xCAFEBABE

test_rldimi:
    #_ REGISTER_IN r3 0xFFFFFFFFFFFFFFFF
    #_ REGISTER_IN r4 0x0000000000001234
    rldimi r3, r4, 32, 16       # r4 rotated by 32, mask bits 16-31
    blr
    #_ REGISTER_OUT r3 0xFFFF1234FFFFFFFF

test_rldimi_insert_high_word:
    #_ REGISTER_IN r3 0x00000000DEADBEEF
    #_ REGISTER_IN r4 0x00000000CAFEF00D
    rldimi r3, r4, 32, 0        # insrdi r3, r4, 32, 0
    blr
    #_ REGISTER_OUT r3 0xCAFEF00DDEADBEEF
