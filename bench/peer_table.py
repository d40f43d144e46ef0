#!/usr/bin/env python3
"""Times every guest loop of bench/loops/ three ways and prints a table.

ours:   BM_Guest<Name>Loop of calvora-bench (this translator);
QEMU:   the same suite case under QEMU's PowerPC user-mode emulator, through
        the ppc-oracle tool (which also checks the case's expected values),
        less the time of an empty case (start-up, harness build);
native: BM_Native<Name>Loop, the same work in C built with the bench.

Each time is the best of --runs runs (wall time). From the repository root,
after tools/build.sh:

    python3 bench/peer_table.py [--runs 3] [--loops memory,crc32] [-- BENCH FLAGS]

Flags after -- go to calvora-bench (e.g. --enable_haswell_instructions=false).
"""

import argparse
import json
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOOPS_DIR = os.path.join(ROOT, "bench", "loops")
DEFAULT_BENCH = os.path.join(ROOT, "build", "bench", "calvora-bench")
DEFAULT_ORACLE = os.path.join(ROOT, "..", "shared", "tools", "ppc-oracle", "oracle.py")


def loop_names():
    names = [f[:-2] for f in sorted(os.listdir(LOOPS_DIR)) if f.endswith(".s") and f != "empty.s"]
    return names


def describe(name):
    """The first sentence of the comment that opens the loop's suite."""
    words = []
    with open(os.path.join(LOOPS_DIR, name + ".s")) as f:
        for line in f:
            if not line.startswith("#"):
                break
            words += line[1:].split()
    text = " ".join(words)
    end = text.find(". ")
    return (text[:end + 1] if end >= 0 else text) or name


def haswell_setting(extra):
    """The enable_haswell_instructions setting the bench flags ask for."""
    setting = True
    for flag in extra:
        if flag in ("--noenable_haswell_instructions", "--enable_haswell_instructions=false"):
            setting = False
        elif flag in ("--enable_haswell_instructions", "--enable_haswell_instructions=true"):
            setting = True
    return setting


def bench_ms(bench, stem, runs, extra):
    """Best wall time in milliseconds of BM_<stem>, or None when it failed.
    A benchmark that takes the host-feature setting as its argument runs
    with the one the flags ask for."""
    arg = "/haswell:%d" % haswell_setting(extra)
    cmd = [bench, "--benchmark_filter=^BM_%s(%s)?$" % (stem, arg), "--benchmark_format=json",
           "--benchmark_repetitions=%d" % runs] + extra
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        return None
    try:
        entries = json.loads(done.stdout)["benchmarks"]
    except (ValueError, KeyError):
        sys.stderr.write("no benchmark BM_%s\n" % stem)
        return None
    best = None
    for entry in entries:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        t = entry["real_time"] * scale
        best = t if best is None else min(best, t)
    return best


def qemu_seconds(oracle, suite, runs):
    """Best wall time of checking the one-case suite under QEMU."""
    best = None
    for _ in range(runs):
        start = time.monotonic()
        done = subprocess.run([sys.executable, oracle, "check", "--jobs", "1", "--timeout", "3600",
                               suite], capture_output=True, text=True)
        elapsed = time.monotonic() - start
        if done.returncode != 0 or "1 passed" not in done.stdout:
            sys.stderr.write("%s under QEMU:\n%s%s" % (suite, done.stdout, done.stderr))
            return None
        best = elapsed if best is None else min(best, elapsed)
    return best


def ratio(a, b):
    return "%.1f" % (a / b) if a is not None and b else "-"


def ms(value):
    return "-" if value is None else ("%.0f ms" % value if value >= 10 else "%.1f ms" % value)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--bench", default=DEFAULT_BENCH, help="calvora-bench program")
    ap.add_argument("--oracle", default=DEFAULT_ORACLE, help="the ppc-oracle tool's oracle.py")
    ap.add_argument("--runs", type=int, default=3, help="runs of each measurement (best counts)")
    ap.add_argument("--loops", default="", help="comma-separated loop names (default: all)")
    ap.add_argument("--no-qemu", action="store_true", help="leave the QEMU column out")
    ap.add_argument("bench_flags", nargs="*", help="flags for calvora-bench (after --)")
    args = ap.parse_args()
    names = [n for n in args.loops.split(",") if n] or loop_names()
    use_qemu = not args.no_qemu and os.path.exists(args.oracle)
    empty = None
    if use_qemu:
        empty = qemu_seconds(args.oracle, os.path.join(LOOPS_DIR, "empty.s"), args.runs)
        use_qemu = empty is not None
    print("| loop | ours | QEMU | native | ours / native | QEMU / native |")
    print("|---|---|---|---|---|---|")
    for name in names:
        stem = name[0].upper() + name[1:]
        ours = bench_ms(args.bench, "Guest%sLoop" % stem, args.runs, args.bench_flags)
        native = bench_ms(args.bench, "Native%sLoop" % stem, args.runs, args.bench_flags)
        qemu = None
        if use_qemu:
            seconds = qemu_seconds(args.oracle, os.path.join(LOOPS_DIR, name + ".s"), args.runs)
            qemu = None if seconds is None else max(seconds - empty, 0.0) * 1e3
        print("| %s (`%s`) | %s | %s | %s | %s | %s |" % (
            describe(name), name, ms(ours), ms(qemu), ms(native), ratio(ours, native),
            ratio(qemu, native)))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
