#!/usr/bin/env bash
# Configures and builds everything into build/ (or $CALVORA_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
build=${CALVORA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja ${CALVORA_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
