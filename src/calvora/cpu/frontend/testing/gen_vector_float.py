#!/usr/bin/env python3
"""Writes the random vector float suites whose inputs include denormals.

  gen_vector_float.py [--oracle DIR] [--seed N] [--cases K] [--sequences K] [OUTDIR]

gen_vmx_fp_denormal.s: the ppc-oracle generator's vmx_fp family, one
instruction per case, with denormal lanes and tiny normals mixed into its
float inputs. gen_vmx_fp_sequences.s: sequences of 15 to 40 vector
instructions (float arithmetic, compares, rounding, conversions and the
moves between them) over all 32 vector registers, every register written
checked at the end. Expected values come from QEMU through the oracle's
fill, with VSCR[NJ] = 1 (non-Java mode). The oracle folder defaults to
../shared/tools/ppc-oracle beside the repository.
"""

import argparse
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", "..", "..", ".."))
DEFAULT_ORACLE = os.path.join(ROOT, "..", "shared", "tools", "ppc-oracle")


def words(ws):
    return struct.pack(">4I", *[w & 0xFFFFFFFF for w in ws])


def unwords(b16):
    return list(struct.unpack(">4I", b16))


# -- Float words -------------------------------------------------------------

DENORMAL_EDGE = [0x00000001, 0x007FFFFF, 0x00400000, 0x00012345]
SPECIAL = [0x00000000, 0x80000000, 0x3F800000, 0xBF800000, 0x00800000, 0x80800000,
           0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000,
           0x7F800001, 0x7FC12345, 0x3F000000, 0x4B800000, 0x4F000000, 0xCF000000]


def denormal(r):
    sign = r.getrandbits(1) << 31
    if r.random() < 0.3:
        return sign | r.choice(DENORMAL_EDGE)
    return sign | r.randrange(1, 0x00800000)


def float_word(r, lo=-20, hi=20):
    return (r.getrandbits(1) << 31) | ((127 + r.randint(lo, hi)) << 23) | r.getrandbits(23)


def tiny_normal(r):
    """A normal single with an exponent near the bottom: sums, differences and
    products of such values are often denormal."""
    return (r.getrandbits(1) << 31) | (r.randint(1, 12) << 23) | r.getrandbits(23)


def mixed_word(r):
    x = r.random()
    if x < 0.22:
        return denormal(r)
    if x < 0.34:
        return tiny_normal(r)
    if x < 0.50:
        return r.choice(SPECIAL)
    if x < 0.58:
        # factors that carry a small value down into the denormal range
        return float_word(r, -70, -20)
    if x < 0.66:
        return struct.unpack(">I", struct.pack(">f", float(r.randint(-300, 300))))[0]
    return float_word(r)


def mixed_vector(r):
    return words([mixed_word(r) for _ in range(4)])


def with_denormals(base):
    """A gen.py value generator with denormals and tiny normals in some lanes."""
    def wrapped(r):
        ws = unwords(base(r))
        for k in range(4):
            x = r.random()
            if x < 0.25:
                ws[k] = denormal(r)
            elif x < 0.35:
                ws[k] = tiny_normal(r)
        return words(ws)
    return wrapped


# -- One instruction per case: the oracle generator's family ---------------------

def write_family_suite(oracle_dir, outdir, seed, cases, common):
    sys.path.insert(0, oracle_dir)
    sys.dont_write_bytecode = True
    import gen  # noqa: E402  (the oracle's generator)
    for name in ("vfp", "vfpcmp", "vfprnd", "vfpconv"):
        gen.VGEN[name] = with_denormals(gen.VGEN[name])
    with tempfile.TemporaryDirectory(prefix="vmx-fp-") as tmp:
        rc = gen.main([tmp, "--families", "vmx_fp", "--seed", str(seed), "--cases", str(cases),
                       "--no-sat"] + common)
        if rc:
            return rc
        with open(os.path.join(tmp, "vmx_fp.s")) as f:
            body = f.read().split("\n", 2)[2]  # the generator's own two comment lines
    header = ("# Random vmx_fp cases (seed %d) with denormal lanes and tiny normals in the\n"
              "# inputs; no SAT read-back; expected values from the PowerPC oracle tool in\n"
              "# non-Java mode. Written by gen_vector_float.py.\n" % seed)
    with open(os.path.join(outdir, "gen_vmx_fp_denormal.s"), "w") as f:
        f.write(header + body.replace("test_vmx_fp_", "test_vmx_fp_denormal_"))
    return 0


# -- Sequences ---------------------------------------------------------------------

# (mnemonic, operands, weight): v a vector register (the first one the
# destination), u a 5-bit immediate, h a 4-bit shift, w a word index.
SEQUENCE_OPS = [
    ("vaddfp", "vvv", 6), ("vsubfp", "vvv", 6), ("vmaddfp", "vvvv", 8), ("vnmsubfp", "vvvv", 6),
    ("vmaxfp", "vvv", 4), ("vminfp", "vvv", 4),
    ("vcmpeqfp", "vvv", 2), ("vcmpgtfp", "vvv", 2), ("vcmpgefp", "vvv", 2), ("vcmpbfp", "vvv", 2),
    ("vcmpeqfp.", "vvv", 1), ("vcmpgtfp.", "vvv", 1), ("vcmpgefp.", "vvv", 1),
    ("vcmpbfp.", "vvv", 1),
    ("vrfin", "vv", 2), ("vrfiz", "vv", 2), ("vrfip", "vv", 2), ("vrfim", "vv", 2),
    ("vcfsx", "vvu", 2), ("vcfux", "vvu", 2), ("vctsxs", "vvu", 2), ("vctuxs", "vvu", 2),
    ("vsel", "vvvv", 2), ("vperm", "vvvv", 2), ("vsldoi", "vvvh", 2), ("vmrghw", "vvv", 2),
    ("vmrglw", "vvv", 2), ("vspltw", "vvw", 2), ("vxor", "vvv", 1), ("vand", "vvv", 1),
    ("vor", "vvv", 1),
]


def sequence_case(r, n):
    ops = [op for op, _, weight in SEQUENCE_OPS for _ in range(weight)]
    shapes = {op: shape for op, shape, _ in SEQUENCE_OPS}
    body, read, written = [], set(), []
    recorded = False
    for _ in range(r.randint(15, 40)):
        op = r.choice(ops)
        fields = []
        # The destination may be a source; the sources differ from each
        # other, so that no constant (vxor of a register with itself is
        # zero) arises for the passes to fold.
        registers = [r.randrange(32)] + r.sample(range(32), 3)
        for kind in shapes[op]:
            if kind == "v":
                reg = registers[len(fields)]
                if fields and reg not in written:
                    read.add(reg)
                fields.append("v%d" % reg)
            elif kind == "u":
                fields.append(str(r.choice([0, 1, 31]) if r.random() < 0.3 else r.randrange(32)))
            elif kind == "h":
                fields.append(str(r.randrange(16)))
            else:
                fields.append(str(r.randrange(4)))
        if registers[0] not in written:
            written.append(registers[0])
        body.append("    %s %s" % (op, ", ".join(fields)))
        recorded |= op.endswith(".")
    # Inputs for what is read before it is written; every written register
    # is checked.
    lines = ["test_vmx_fp_sequence_%03d:" % n]
    for v in sorted(read):
        lines.append("    #_ REGISTER_IN v%d [%08X, %08X, %08X, %08X]" % ((v,) + tuple(unwords(mixed_vector(r)))))
    lines += body
    if recorded:
        lines.append("    mfcr r3")
    lines.append("    blr")
    lines += ["    #_ REGISTER_OUT v%d ?" % v for v in sorted(written)]
    if recorded:
        lines.append("    #_ REGISTER_OUT r3 ?")
    return "\n".join(lines) + "\n"


def write_sequence_suite(oracle_dir, outdir, seed, count, common):
    r = random.Random("%d/sequences" % seed)
    header = ("# Random sequences (seed %d) of 15 to 40 vector instructions over all 32\n"
              "# registers, inputs with denormals, tiny normals and special values; every\n"
              "# register written is checked, CR through mfcr when a compare records.\n"
              "# Expected values from the PowerPC oracle tool in non-Java mode. Written by\n"
              "# gen_vector_float.py.\n"
              "    .machine ppc64\n"
              "    .text\n\n" % seed)
    text = header + "\n".join(sequence_case(r, n) for n in range(count))
    with tempfile.TemporaryDirectory(prefix="vmx-seq-") as tmp:
        unfilled = os.path.join(tmp, "gen_vmx_fp_sequences.s")
        with open(unfilled, "w") as f:
            f.write(text)
        return subprocess.call([sys.executable, os.path.join(oracle_dir, "oracle.py"), "fill",
                                unfilled, os.path.join(outdir, "gen_vmx_fp_sequences.s")] + common)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("outdir", nargs="?", default=HERE)
    ap.add_argument("--oracle", default=DEFAULT_ORACLE, help="the ppc-oracle folder")
    ap.add_argument("--seed", type=int, default=27)
    ap.add_argument("--cases", type=int, default=150, help="single-instruction cases")
    ap.add_argument("--sequences", type=int, default=120, help="sequence cases")
    ap.add_argument("--jobs", "-j", type=int, default=4)
    args = ap.parse_args(argv)
    if not os.path.exists(os.path.join(args.oracle, "oracle.py")):
        sys.stderr.write("gen_vector_float: no oracle.py in %s (see --oracle)\n" % args.oracle)
        return 2
    common = ["--jobs", str(args.jobs), "--vscr", "0x00010000"]
    rc = write_family_suite(args.oracle, args.outdir, args.seed, args.cases, common)
    if rc == 0:
        rc = write_sequence_suite(args.oracle, args.outdir, args.seed, args.sequences, common)
    return rc


if __name__ == "__main__":
    sys.exit(main())
