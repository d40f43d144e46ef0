#!/usr/bin/env python3
"""Generates the suites of compiled code, compiled_*.s in the suite folder
(the parent of this one), from the C sources of this folder.

A suite is one C source built by clang for 32-bit big-endian PowerPC
(freestanding, no PIC) and linked at 0x80000000, where the runner loads a
suite's image, with its constants, jump tables and function pointers in the
image; then one case per entry that cases.py lists: a stub that calls the
entry with its two input arrays in the data area and an output array there,
and checks the output bytes. The expected bytes are what the same C source
computes when built natively. Before a suite is written, its image runs
under QEMU's 32-bit PowerPC emulator (in the mode the model runs compiled
code in) and must give the same bytes.

    generate.py                 the committed suites
    generate.py --matrix DIR    every source at every optimisation level and
                                processor model, into DIR with their images
                                and maps in DIR/bin, for a local run:
        calvora-cpu-frontend-tests --test_path=DIR/ --test_bin_path=DIR/bin/
    generate.py --check SUITE.s ...
                                runs generated suites under QEMU against the
                                outputs they expect (no clang needed)

Needs clang, binutils-powerpc64-linux-gnu and qemu-user.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source folder
import cases as case_table  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SUITE_DIR = os.path.dirname(HERE)
CROSS = "powerpc64-linux-gnu-"

IMAGE_BASE = 0x80000000
A_ADDRESS = 0x10001000
B_ADDRESS = 0x10004000
OUT_ADDRESS = 0x10008000
DATA_END = 0x10010000

# The committed suites: (name, source, optimisation, processor).
SUITES = [
    ("compiled_calls", "calls.c", "-O2", "7450"),
    ("compiled_calls_small", "calls.c", "-Os", "750"),
    ("compiled_integers", "integers.c", "-O1", "750"),
    ("compiled_float", "floats.c", "-O3", "7400"),
    ("compiled_vector", "vectors.c", "-O2", "7400"),
]

MATRIX_LEVELS = ["-O1", "-O2", "-Os", "-O3"]
MATRIX_CPUS = ["750", "7400", "7450", "970", "g4", "603e", "pwr4", "pwr5"]
ALTIVEC_CPUS = {"7400", "7450", "970", "g4"}
VECTOR_SOURCES = {"vectors.c"}
# clang's processor name -> QEMU's; processors QEMU's 32-bit emulator lacks
# are not checked there.
QEMU_CPUS = {"750": "750", "7400": "7400", "7450": "7450", "g4": "g4", "603e": "603e"}

TYPES = {"u8": "B", "u16": "H", "u32": "I", "u64": "Q", "i16": "h", "i32": "i", "i64": "q",
         "f32": "f", "f64": "d"}


class GenerationError(Exception):
    pass


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise GenerationError("%s failed:\n%s" % (" ".join(args),
                                                 result.stderr.decode(errors="replace")))
    return result.stdout


def pack(kind, values, order):
    """The bytes of typed values, in '>' (guest) or '<' (host) order."""
    code = TYPES[kind]
    if kind in ("f32", "f64"):
        bits = "I" if kind == "f32" else "Q"
        out = b""
        for v in values:
            out += struct.pack(order + (bits if isinstance(v, int) else code), v)
        return out
    if kind == "u8":
        return bytes(values)
    return b"".join(struct.pack(order + code, v) for v in values)


def size_of(kind):
    return struct.calcsize(TYPES[kind])


def to_guest_order(kind, host_bytes):
    size = size_of(kind)
    return b"".join(host_bytes[i:i + size][::-1] for i in range(0, len(host_bytes), size))


def clang_flags(opt, cpu, vector):
    flags = ["--target=powerpc-unknown-linux-gnu", "-ffreestanding", "-fno-pic",
             "-ffp-contract=off", opt, "-mcpu=" + cpu, "-Wall", "-Werror"]
    # Generic vector compares give masks either way; clang warns that it may
    # change how AltiVec mode treats them.
    return flags + (["-maltivec", "-Wno-deprecated-altivec-src-compat"] if vector else [])


def clang_version():
    return run(["clang", "--version"]).decode().splitlines()[0]


# -- The compiled image -----------------------------------------------------------

IMAGE_SCRIPT = """
SECTIONS {
  . = 0x%08X;
  .text : {
    *(.text .text.*)
    *(.rodata .rodata.* .data.rel.ro .data.rel.ro.* .sdata2 .sdata2.*)
    *(.data .data.* .sdata .sdata.*)
    *(.sbss .sbss.* .bss .bss.* COMMON)
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.llvm_addrsig) }
}
""" % IMAGE_BASE


class Image:
    """The linked code of one source: its bytes from IMAGE_BASE on, the
    address of each function, and a listing line per code word."""

    def __init__(self, data, functions, listing):
        self.data = data
        self.functions = functions  # name -> (address, size)
        self.listing = listing      # address -> disassembly text


def build_image(source, opt, cpu, work):
    vector = source in VECTOR_SOURCES
    obj = os.path.join(work, "code.o")
    elf = os.path.join(work, "code.elf")
    script = os.path.join(work, "code.ld")
    with open(script, "w") as f:
        f.write(IMAGE_SCRIPT)
    run(["clang"] + clang_flags(opt, cpu, vector) +
        ["-c", os.path.join(HERE, source), "-o", obj])
    run([CROSS + "ld", "-m", "elf32ppc", "-T", script, "-o", elf, obj])
    sections = run([CROSS + "readelf", "-SW", elf]).decode()
    for m in re.finditer(r"\]\s+(\S+)\s+\S+\s+[0-9a-f]+\s+[0-9a-f]+\s+[0-9a-f]+\s+\S+\s+(\S*)",
                         sections):
        if "A" in m.group(2) and m.group(1) != ".text":
            raise GenerationError("%s: section %s lies outside the image" % (source, m.group(1)))
    relocations = run([CROSS + "readelf", "-rW", elf]).decode()
    if "Relocation section" in relocations:
        raise GenerationError("%s: the linked image keeps relocations" % source)
    binary = os.path.join(work, "code.bin")
    run([CROSS + "objcopy", "-O", "binary", "-j", ".text", elf, binary])
    with open(binary, "rb") as f:
        data = f.read()
    functions = {}
    for line in run([CROSS + "readelf", "-sW", elf]).decode().splitlines():
        fields = line.split()
        if len(fields) >= 8 and fields[3] == "FUNC":
            functions[fields[7]] = (int(fields[1], 16), int(fields[2]))
    listing = {}
    disassembly = run([CROSS + "objdump", "-d", "--no-show-raw-insn", "-M", "altivec", elf])
    for line in disassembly.decode().splitlines():
        m = re.match(r"\s*([0-9a-f]+):\s+(.*)$", line)
        if m:
            listing[int(m.group(1), 16)] = re.sub(r"\s+", " ", m.group(2)).strip()
    return Image(data, functions, listing)


# -- Expected outputs from the native build -------------------------------------------

def native_outputs(source, cases, work):
    harness = ["#include <stdint.h>", "#include <stdio.h>", "#include <string.h>", ""]
    for case in cases:
        harness.append("void t_%s(const void* a, const void* b, void* out);" % case.name)
    harness.append("static unsigned char zero[16384] __attribute__((aligned(16)));")
    harness.append("static unsigned char out[%d] __attribute__((aligned(16)));"
                   % (DATA_END - OUT_ADDRESS))
    for index, case in enumerate(cases):
        for which, array in (("a", case.a), ("b", case.b)):
            if array:
                data = pack(array[0], array[1], "<")
                harness.append("static const unsigned char %s%d[] __attribute__((aligned(16))) "
                               "= {%s};" % (which, index, ",".join(str(b) for b in data)))
    harness.append("int main(void) {")
    for index, case in enumerate(cases):
        a = "a%d" % index if case.a else "zero"
        b = "b%d" % index if case.b else "zero"
        harness.append("  memset(out, 0, sizeof out);")
        harness.append("  t_%s(%s, %s, out);" % (case.name, a, b))
        harness.append("  fwrite(out, 1, %d, stdout);" % (size_of(case.out[0]) * case.out[1]))
    harness.append("  return 0;\n}")
    harness_path = os.path.join(work, "native_main.c")
    with open(harness_path, "w") as f:
        f.write("\n".join(harness) + "\n")
    program = os.path.join(work, "native")
    run(["clang", "-O2", "-ffp-contract=off", "-Wall", "-Werror", "-Wno-unused-variable",
         "-o", program, os.path.join(HERE, source), harness_path, "-lm"])
    raw = run([program])
    outputs, at = [], 0
    for case in cases:
        length = size_of(case.out[0]) * case.out[1]
        outputs.append(to_guest_order(case.out[0], raw[at:at + length]))
        at += length
    return outputs


# -- The suite text -------------------------------------------------------------------

def hex_lines(key, address, data):
    lines = []
    for at in range(0, len(data), 32):
        chunk = data[at:at + 32]
        groups = [chunk[i:i + 4].hex().upper() for i in range(0, len(chunk), 4)]
        lines.append("    #_ %s %08X %s" % (key, address + at, " ".join(groups)))
    return lines


def check_fits(case):
    for array, room in ((case.a, B_ADDRESS - A_ADDRESS), (case.b, OUT_ADDRESS - B_ADDRESS)):
        if array and len(pack(array[0], array[1], ">")) > room:
            raise GenerationError("case %s: an input does not fit its area" % case.name)
    if size_of(case.out[0]) * case.out[1] > DATA_END - OUT_ADDRESS:
        raise GenerationError("case %s: the output does not fit its area" % case.name)


def label(name):
    return "cc_" + re.sub(r"[^A-Za-z0-9_]", "_", name)


def suite_text(name, source, opt, cpu, image, cases, outputs, qemu_cpu):
    checked = ("checked under QEMU's 32-bit PowerPC emulator (-cpu %s)" % qemu_cpu
               if qemu_cpu else "not run under QEMU, which has no 32-bit model of this "
               "processor")
    lines = [
        "# Compiled code: compiled/%s built by %s" % (source, clang_version()),
        "# for 32-bit PowerPC (%s -mcpu=%s, freestanding, no PIC) and linked at 0x%08X,"
        % (opt, cpu, IMAGE_BASE),
        "# where the image loads, then one case per entry: a stub calls t_NAME(a, b, out)",
        "# with a at %08X, b at %08X and out at %08X. The expected output is what the"
        % (A_ADDRESS, B_ADDRESS, OUT_ADDRESS),
        "# same C computes built natively; %s." % checked,
        "# Generated by compiled/generate.py from compiled/cases.py: do not edit.",
        "    .text",
        "",
        "# A case's stub: calls the entry with its three arrays and returns.",
        "    .macro call_entry entry",
        "    mflr r0",
        "    stwu r1, -16(r1)",
        "    stw r0, 8(r1)               # in this frame: the one above is the image",
        "    lis r3, 0x%04X" % (A_ADDRESS >> 16),
        "    ori r3, r3, 0x%04X" % (A_ADDRESS & 0xFFFF),
        "    lis r4, 0x%04X" % (B_ADDRESS >> 16),
        "    ori r4, r4, 0x%04X" % (B_ADDRESS & 0xFFFF),
        "    lis r5, 0x%04X" % (OUT_ADDRESS >> 16),
        "    ori r5, r5, 0x%04X" % (OUT_ADDRESS & 0xFFFF),
        "    bl \\entry",
        "    lwz r0, 8(r1)",
        "    addi r1, r1, 16",
        "    mtlr r0",
        "    blr",
        "    .endm",
        "",
    ]
    starts = {}
    for function, (address, _) in image.functions.items():
        starts.setdefault(address, []).append(function)
    code = set()
    for address, size in image.functions.values():
        code.update(range(address, address + size, 4))
    for offset in range(0, len(image.data), 4):
        address = IMAGE_BASE + offset
        for function in sorted(starts.get(address, [])):
            lines.append("%s:" % label(function))
        word = image.data[offset:offset + 4].ljust(4, b"\0")
        text = image.listing.get(address, "") if address in code else "data"
        lines.append("    .long 0x%s    # %08X  %s" % (word.hex().upper(), address, text))
    for case, output in zip(cases, outputs):
        entry = "t_" + case.name
        if entry not in image.functions:
            raise GenerationError("%s has no entry %s" % (source, entry))
        lines.append("")
        lines.append("test_%s:" % case.name)
        if case.a:
            lines += hex_lines("MEMORY_IN", A_ADDRESS, pack(case.a[0], case.a[1], ">"))
        if case.b:
            lines += hex_lines("MEMORY_IN", B_ADDRESS, pack(case.b[0], case.b[1], ">"))
        lines.append("    call_entry %s" % label(entry))
        lines += hex_lines("MEMORY_OUT", OUT_ADDRESS, output)
    return "\n".join(lines) + "\n"


# -- The image under QEMU -----------------------------------------------------------

HARNESS_SCRIPT = """
ENTRY(_start)
PHDRS { data PT_LOAD FLAGS(6); stack PT_LOAD FLAGS(6); image PT_LOAD FLAGS(7);
        harness PT_LOAD FLAGS(5); }
SECTIONS {
  .data_area 0x10000000 (NOLOAD) : { *(.data_area) } :data
  .stack_area 0x7FFF0000 (NOLOAD) : { *(.stack_area) } :stack
  .text 0x%08X : { suite.o(.text) } :image
  .harness 0x81000000 : { *(.harness) } :harness
  /DISCARD/ : { *(.comment) *(.note .note.*) }
}
""" % IMAGE_BASE


def load_address(register, value):
    return ["    lis %s, 0x%04X" % (register, value >> 16),
            "    ori %s, %s, 0x%04X" % (register, register, value & 0xFFFF)]


class Run:
    """One case as the harness runs it: the bytes it puts into the data area
    and how many output bytes it reads back."""

    def __init__(self, name, inputs, out_length):
        self.name = name
        self.inputs = inputs  # (address, bytes)
        self.out_length = out_length


def runs_of(cases):
    runs = []
    for case in cases:
        inputs = [(address, pack(array[0], array[1], ">"))
                  for array, address in ((case.a, A_ADDRESS), (case.b, B_ADDRESS)) if array]
        runs.append(Run(case.name, inputs, size_of(case.out[0]) * case.out[1]))
    return runs


def qemu_outputs(suite_path, runs, qemu_cpu, work):
    """Runs each case's stub in the suite's image under qemu-ppc, as the
    runner would: the data area cleared, the inputs written, r1 at the
    image's base. Answers each case's output bytes."""
    suite_obj = os.path.join(work, "suite.o")
    run([CROSS + "as", "-mregnames", "-a32", "-mbig", "-maltivec", "-o", suite_obj, suite_path])
    symbols = {}
    for line in run([CROSS + "nm", suite_obj]).decode().splitlines():
        fields = line.split()
        if len(fields) == 3:
            symbols[fields[2]] = IMAGE_BASE + int(fields[0], 16)
    body = ["    .section .data_area, \"aw\", @nobits", "    .space 0x10000",
            "    .section .stack_area, \"aw\", @nobits", "    .space 0x10000",
            "    .section .harness, \"ax\"", "    .globl _start", "_start:"]
    data = []
    for index, case in enumerate(runs):
        # Clear the data area, one word at a time.
        body += load_address("r3", A_ADDRESS - 4) + load_address("r4", DATA_END - 4)
        body += ["    li r0, 0", "1:  stwu r0, 4(r3)", "    cmplw r3, r4", "    blt 1b"]
        for part, (address, raw) in enumerate(case.inputs):
            data += ["input_%d_%d:" % (index, part), "    .byte " + ",".join(str(b) for b in raw)]
            body += ["    lis r3, input_%d_%d@ha" % (index, part),
                     "    addi r3, r3, input_%d_%d@l" % (index, part)]
            body += load_address("r4", address) + load_address("r5", len(raw))
            body += ["    mtctr r5", "    addi r3, r3, -1", "    addi r4, r4, -1",
                     "1:  lbzu r0, 1(r3)", "    stbu r0, 1(r4)", "    bdnz 1b"]
        body += load_address("r1", IMAGE_BASE)
        body += load_address("r12", symbols["test_" + case.name])
        body += ["    mtctr r12", "    bctrl"]
        body += ["    li r0, 4", "    li r3, 1"] + load_address("r4", OUT_ADDRESS)
        body += load_address("r5", case.out_length) + ["    sc"]
    body += ["    li r0, 1", "    li r3, 0", "    sc", "    .balign 4"] + data
    harness_s = os.path.join(work, "harness.s")
    with open(harness_s, "w") as f:
        f.write("\n".join(body) + "\n")
    harness_obj = os.path.join(work, "harness.o")
    run([CROSS + "as", "-mregnames", "-a32", "-mbig", "-o", harness_obj, harness_s])
    script = os.path.join(work, "harness.ld")
    with open(script, "w") as f:
        f.write(HARNESS_SCRIPT)
    elf = os.path.join(work, "harness.elf")
    run([CROSS + "ld", "-m", "elf32ppc", "-T", script, "-o", elf, suite_obj, harness_obj],
        cwd=work)
    raw = run(["qemu-ppc", "-cpu", qemu_cpu, elf], timeout=120)
    outputs, at = [], 0
    for case in runs:
        outputs.append(raw[at:at + case.out_length])
        at += case.out_length
    return outputs


def compare(name, runs, expected, actual):
    for case, want, got in zip(runs, expected, actual):
        if want != got:
            at = next((i for i in range(min(len(want), len(got))) if want[i] != got[i]),
                      min(len(want), len(got)))
            raise GenerationError(
                "%s: case %s: QEMU and the expected output differ at byte %d "
                "(expected %s, QEMU %s)" % (name, case.name, at, want[at:at + 8].hex(),
                                           got[at:at + 8].hex()))


def check_suite(suite_path):
    """Runs a generated suite's cases under QEMU and compares their outputs
    with the suite's MEMORY_OUT bytes."""
    name = os.path.splitext(os.path.basename(suite_path))[0]
    with open(suite_path) as f:
        text = f.read()
    cpu = re.search(r"emulator \(-cpu (\S+)\)", text)
    if not cpu:
        return "%s: not run under QEMU" % name
    runs, expected = [], []
    for line in text.splitlines():
        m = re.match(r"test_(\w+):$", line)
        if m:
            runs.append(Run(m.group(1), [], 0))
            expected.append(b"")
            continue
        m = re.match(r"\s*#_ (MEMORY_IN|MEMORY_OUT) ([0-9A-F]+) (.*)$", line)
        if not m or not runs:
            continue
        address, raw = int(m.group(2), 16), bytes.fromhex(m.group(3).replace(" ", ""))
        if m.group(1) == "MEMORY_IN":
            runs[-1].inputs.append((address, raw))
        elif address == OUT_ADDRESS + len(expected[-1]):
            expected[-1] += raw
            runs[-1].out_length = len(expected[-1])
        else:
            raise GenerationError("%s: case %s: outputs are not one run from %08X"
                                  % (name, runs[-1].name, OUT_ADDRESS))
    with tempfile.TemporaryDirectory(prefix="calvora-compiled-") as work:
        compare(name, runs, expected, qemu_outputs(suite_path, runs, cpu.group(1), work))
    return "%s: %d cases agree under QEMU (-cpu %s)" % (name, len(runs), cpu.group(1))


# -- Suites ---------------------------------------------------------------------

def make_suite(name, source, opt, cpu, out_dir):
    cases = case_table.CASES[source]
    for case in cases:
        check_fits(case)
    qemu_cpu = QEMU_CPUS.get(cpu)
    with tempfile.TemporaryDirectory(prefix="calvora-compiled-") as work:
        image = build_image(source, opt, cpu, work)
        outputs = native_outputs(source, cases, work)
        text = suite_text(name, source, opt, cpu, image, cases, outputs, qemu_cpu)
        path = os.path.join(out_dir, name + ".s")
        scratch = os.path.join(work, name + ".s")
        with open(scratch, "w") as f:
            f.write(text)
        if qemu_cpu:
            runs = runs_of(cases)
            compare(name, runs, outputs, qemu_outputs(scratch, runs, qemu_cpu, work))
        with open(path, "w") as f:
            f.write(text)
    return path


def build_runner_files(suite_path, bin_dir):
    """The .bin and .map the runner reads, made as the build makes them."""
    name = os.path.splitext(os.path.basename(suite_path))[0]
    with tempfile.TemporaryDirectory(prefix="calvora-compiled-") as work:
        obj = os.path.join(work, name + ".o")
        run([CROSS + "as", "-mregnames", "-a64", "-mbig", "-maltivec", "-mppc64", "-o", obj,
             suite_path])
        run([CROSS + "objcopy", "-O", "binary", "-j", ".text", obj,
             os.path.join(bin_dir, name + ".bin")])
        with open(os.path.join(bin_dir, name + ".map"), "wb") as f:
            f.write(run([CROSS + "nm", "-n", obj]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--matrix", metavar="DIR",
                        help="build every source, level and processor into DIR")
    parser.add_argument("--check", metavar="SUITE", nargs="+",
                        help="run generated suites under QEMU against their expected outputs")
    args = parser.parse_args()
    try:
        if args.check:
            for suite in args.check:
                print(check_suite(suite))
            return 0
        if not args.matrix:
            for name, source, opt, cpu in SUITES:
                print(make_suite(name, source, opt, cpu, SUITE_DIR))
            return 0
        bin_dir = os.path.join(args.matrix, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        failures = 0
        for source in sorted(case_table.CASES):
            for opt in MATRIX_LEVELS:
                for cpu in MATRIX_CPUS:
                    if source in VECTOR_SOURCES and cpu not in ALTIVEC_CPUS:
                        continue
                    name = "m_%s_%s_%s" % (os.path.splitext(source)[0], opt[1:], cpu)
                    try:
                        build_runner_files(make_suite(name, source, opt, cpu, args.matrix),
                                           bin_dir)
                        print(name)
                    except GenerationError as e:
                        failures += 1
                        print("%s: %s" % (name, e), file=sys.stderr)
        return 1 if failures else 0
    except GenerationError as e:
        print(e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
