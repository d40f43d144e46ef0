#!/usr/bin/env bash
# Builds everything and runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
build=${CALVORA_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The toolkit's tests once more under AddressSanitizer, where teardown and
# re-entrancy faults show first. Only the toolkit: the CPU runner's code
# cache sits at fixed host addresses and cannot run under it.
asan=${CALVORA_ASAN_BUILD_DIR:-$root/build-asan}
cmake -S "$root" -B "$asan" -G Ninja -DCALVORA_ASAN=ON ${CALVORA_CMAKE_ARGS:-}
cmake --build "$asan" -j "$(nproc)" --target vlq_tests vlq_default_resources_tests
ctest --test-dir "$asan/src/vlq" --output-on-failure -j "$(nproc)"
