"""The cases of the compiled suites: for each C source, the entries to run
and their inputs. Each entry is t_NAME(a, b, out): `a` and `b` are typed
arrays the suite puts into guest memory (b may be absent), `out` is the
output array, (type, count), whose bytes the suite checks.

Types: u8 u16 u32 u64 i16 i32 i64 f32 f64. Float values are numbers, or ints
standing for their bit patterns. The data come from a fixed seed, so the
generated suites are the same on every run.
"""

import random
import struct

_rng = random.Random(20250101)


def words(n, bits=32):
    return [_rng.getrandbits(bits) for _ in range(n)]


def signed(n, bits=32):
    return [_rng.getrandbits(bits) - (1 << (bits - 1)) for _ in range(n)]


def floats(n, low, high, single=False):
    values = [_rng.uniform(low, high) for _ in range(n)]
    if single:  # exactly representable, so both builds read the same value
        values = [struct.unpack(">f", struct.pack(">f", v))[0] for v in values]
    return values


class Case:
    def __init__(self, name, a, b=None, out=("u32", 1)):
        self.name = name  # the entry is t_<name>
        self.a = a
        self.b = b
        self.out = out


def _bytecode_program():
    # The sum of ((7 * i) << 1) ^ 0x55 for i from 20 down to 1, the stack
    # holding i below the sum.
    return bytes([
        0, 20,      # 0: push 20                       i
        0, 0,       # 2: push 0                        i sum
        0, 1,       # 4: push 1 (dropped at the loop head)
        10,         # 6: drop                          i sum
        11,         # 7: over                          i sum i
        0, 7,       # 8: push 7
        3,          # 10: mul                          i sum 7i
        9, 1,       # 11: shl 1                        i sum 14i
        0, 0x55,    # 13: push 0x55
        8,          # 15: xor                          i sum t
        1,          # 16: add                          i sum+t
        5,          # 17: swap                         sum i
        7,          # 18: dec                          sum i-1
        6, 23,      # 19: jnz 23
        10,         # 21: drop                         sum
        12,         # 22: halt
        5,          # 23: swap                         i-1 sum
        0, 1,       # 24: push 1
        6, 6,       # 26: jnz 6
    ])


def _tree():
    # 31 nodes of a random binary tree, node 0 the empty child.
    count = 31
    nodes = [[0, 0, 0, 0] for _ in range(count + 1)]
    for i in range(1, count + 1):
        nodes[i][0] = _rng.getrandbits(16)
    for i in range(2, count + 1):
        while True:
            parent = _rng.randrange(1, i)
            side = _rng.randrange(1, 3)
            if nodes[parent][side] == 0:
                nodes[parent][side] = i
                break
    return [w for node in nodes for w in node]


def _strings():
    # Three NUL-padded strings of 16 bytes: two that differ late, one number.
    return b"".join(text.ljust(16, b"\0") for text in
                    (b"Hello, compiled", b"Hello, compiler!", b"   -1234567xyz"))


def _with_edges(values, edges):
    return edges + values[len(edges):]


CASES = {
    "calls.c": [
        Case("bytecode", ("u8", _bytecode_program()), out=("u32", 2)),
        Case("classify", ("u32", [0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 100, 999,
                                  1000, 0xFFFFFFFF, 5]),
             ("u32", [20]), out=("u32", 20)),
        Case("op_table", ("u32", words(24)), ("u32", [24, 0x12345678]), out=("u32", 24)),
        Case("sort_with_comparators",
             ("i32", _with_edges(signed(40), [0, -1, 0x7FFFFFFF, -0x80000000, 1, 1, -1])),
             ("u32", [40]), out=("i32", 120)),
        Case("recursion", ("u32", [20, 5, 3, 12]), out=("u32", 27)),
        Case("tree", ("u32", _tree()), ("u32", [1]), out=("u32", 2)),
        Case("large_frames", ("u32", [6, 0x2468ACE1]), out=("u32", 1)),
        Case("computed_goto", ("u8", bytes([0, 1, 1, 2, 3, 0, 1, 3, 3, 2, 0, 0, 1, 4])),
             ("u32", [5]), out=("u32", 2)),
        Case("backtracking", ("u32", [7, 6]), out=("u32", 3)),
        Case("varargs_doubles", ("f64", floats(12, -1000.0, 1000.0)), ("i32", signed(12, 16)),
             out=("f64", 2)),
        Case("arguments", ("u32", words(11, 16)),
             ("f64", [1.5, -2.25, 1e5, 3.0, -7.5, 0.125, 100.0, -1e-3, 42.0, 6.5]),
             out=("u32", 8)),
    ],
    "integers.c": [
        Case("lcg64", ("u64", [0x0123456789ABCDEF]), ("u32", [12]), out=("u64", 12)),
        Case("xorshift64star", ("u64", [0x9E3779B97F4A7C15]), ("u32", [12]), out=("u64", 12)),
        Case("wide_add_sub",
             ("u64", [0xFFFFFFFFFFFFFFFF, 0xFFFFFFFF00000000, 0x00000000FFFFFFFF, 0x8000000000000001]),
             ("u64", [0x0000000000000001, 0x0000000100000000, 0x0000000000000001, 0x8000000000000001]),
             out=("u64", 10)),
        Case("multiply_128",
             ("u64", [0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0x00000000FFFFFFFF, 0x00000001FFFFFFFF,
                      0x8000000000000000, 0x7FFFFFFFFFFFFFFF] + words(10, 64)),
             ("u32", [8]), out=("u64", 24)),
        Case("divide",
             ("i64", [100, 7, -100, 7, 100, -7, 0x7FFFFFFFFFFFFFFF, 3, 1 << 40, (1 << 32) + 1,
                      -12345678901234, 987654321, 5, 1 << 62, 0xFFFFFFFF, 0xFFFF]),
             ("u32", [8]), out=("i64", 32)),
        Case("shifts",
             ("u64", [0x8000000000000001, 0x0123456789ABCDEF, 0, 1, 0xFFFFFFFF00000000,
                      0x00000000FFFFFFFF]),
             ("u32", [1, 31, 32, 33, 63, 36]), out=("u64", 42)),
        Case("sort_signed",
             ("i64", _with_edges(signed(24, 64), [0, -1, 1, (1 << 63) - 1, -(1 << 63),
                                                  0xFFFFFFFF, -0x100000000])),
             ("u32", [24]), out=("i64", 26)),
        Case("fnv1a64", ("u8", bytes(words(96, 8))), ("u32", [96]), out=("u64", 1)),
        Case("checksums", ("u8", bytes(words(200, 8))), ("u32", [200]), out=("u32", 2)),
        Case("bits", ("u32", [0, 1, 0x80000000, 0xFFFFFFFF, 0x12345678] + words(3)),
             ("u32", [0, 31, 32, 1, 0xFFFF8000] + words(3)), out=("u32", 96)),
        Case("divisions", ("i32", [0, 1, -1, 0x7FFFFFFF, -0x80000000, 1234567, -7654321, 100]),
             ("i32", [1, -1, 3, 0, 2, -17, 1000, 7]), out=("i32", 80)),
        Case("strings", ("u8", _strings()), ("u32", [4000000123]), out=("u32", 9)),
        Case("narrow", ("u16", words(64, 16)), ("i16", signed(64, 16)), out=("i32", 5)),
    ],
    "floats.c": [
        Case("horner", ("f64", floats(8, -2.0, 2.0)), ("f64", floats(8, -10.0, 10.0)),
             out=("f64", 8)),
        Case("sums", ("f32", floats(64, -100.0, 100.0, single=True)),
             ("f64", floats(32, -1e8, 1e8) + floats(32, -1e-3, 1e-3)), out=("f64", 4)),
        Case("matrix", ("f32", floats(16, -4.0, 4.0, single=True)),
             ("f32", floats(16, -4.0, 4.0, single=True)), out=("f32", 32)),
        Case("roots", ("f64", [2.0, 1e-6, 12345.678, 0.5, 1e300, 27.0]), out=("f64", 12)),
        Case("mandelbrot", ("f64", [-2.0, -1.125, 0.25, 0.25]), ("u32", [10, 10, 60]),
             out=("u32", 100)),
        Case("conversions", ("f64", [1.5, -1.5, 2147483520.0, -2147483648.0, 0.75, 3e9,
                                     123456789.987, -0.0]),
             ("i32", [0, -1, 0x7FFFFFFF, -0x80000000, 16777217, -16777217, 123456789, 5]),
             out=("u32", 64)),
        Case("compare_select",
             ("f64", [1.0, -2.0, float("inf"), 0.0, -0.0, float("nan"), 1e-310, 5.5]),
             ("f64", [2.0, -2.0, 1e308, -0.0, 3.0, 1.0, -1e-310, float("-inf")]),
             out=("f64", 48)),
        Case("fused", ("f64", [1.0 + 2 ** -30, 1.0 - 2 ** -30, -1.0, 0.1, 0.2, 0.3,
                               1e308, 10.0, -1e308, 3.0, 1.0 / 3.0, -1.0]),
             ("f32", floats(12, -3.0, 3.0, single=True)), out=("f64", 12)),
        Case("single_loop", ("f32", floats(32, 0.5, 1.5, single=True)),
             ("f32", floats(32, 1.0, 3.0, single=True)), out=("f32", 35)),
    ],
    "vectors.c": [
        Case("saxpy", ("f32", floats(64, -50.0, 50.0, single=True) + [1.75]),
             ("f32", floats(64, -50.0, 50.0, single=True)), out=("f32", 64)),
        Case("dot_reduce", ("f32", floats(64, -8.0, 8.0, single=True)),
             ("f32", floats(64, -8.0, 8.0, single=True)), out=("f32", 4)),
        Case("transform", ("f32", floats(16, -2.0, 2.0, single=True)),
             ("f32", floats(64, -100.0, 100.0, single=True)), out=("f32", 64)),
        Case("clamp", ("f32", floats(32, -20.0, 20.0, single=True)), ("f32", [-5.0] * 4 + [7.5] * 4),
             out=("f32", 96)),
        Case("word_lanes", ("u32", words(32)), ("u32", words(32)), out=("u32", 132)),
        Case("byte_lanes", ("u8", bytes(words(128, 8))), ("u8", bytes(words(128, 8))),
             out=("u8", 512)),
        Case("halfword_lanes", ("u16", words(32, 16)), ("u16", words(32, 16)), out=("u16", 160)),
    ],
}
