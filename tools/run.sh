#!/usr/bin/env bash
# Builds the test runner and runs it over the PowerPC suites, with the log on
# the console. Extra arguments (flags, a suite name) go to the runner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/build.sh"
build=${CALVORA_BUILD_DIR:-$root/build}
cd "$root"
exec "$build/src/calvora/cpu/frontend/testing/calvora-cpu-frontend-tests" --log_file=/dev/stdout "$@"
