#!/usr/bin/env bash
# Builds the windowed demo and runs it from the repository root on the
# current display; its flags follow. With --screenshot FILE first it runs on
# a private X server instead, saves a PNG of its window once it paints, and
# closes it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CALVORA_BUILD_DIR:-$root/build}
demo=$build/src/calvora/ui/demo/calvora-ui-window-gl-demo
shooter=$build/src/calvora/ui/demo/calvora-x-screenshot
name=calvora-ui-window-gl-demo

if [ "${CALVORA_DEMO_SCREENSHOT:-}" != "" ]; then
  # On the private server: start, wait for the context, capture, close.
  out=$CALVORA_DEMO_SCREENSHOT
  cd "$root"
  rm -f "$name.log"
  "$demo" "$@" &
  pid=$!
  for _ in $(seq 600); do
    grep -q "Successfully created OpenGL context:" "$name.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { echo "the demo ended early; see $name.log" >&2; exit 1; }
    sleep 0.1
  done
  window=$(xdotool search --sync --name "^$name\$" | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  status=0
  "$shooter" "$out" "$X" "$Y" "$WIDTH" "$HEIGHT" || status=$?
  xdotool windowfocus --sync "$window" key alt+F4 || true
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit "$status"
fi

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja ${CALVORA_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)" --target calvora-ui-window-gl-demo calvora-x-screenshot

if [ "${1:-}" = "--screenshot" ]; then
  if [ $# -lt 2 ]; then
    echo "usage: $0 --screenshot FILE [flags]" >&2
    exit 2
  fi
  file=$2
  shift 2
  case "$file" in
    /*) ;;
    *) file=$PWD/$file ;;
  esac
  CALVORA_DEMO_SCREENSHOT=$file exec "$root/tools/xvfb.sh" "$0" "$@"
fi

cd "$root"
exec "$demo" "$@"
