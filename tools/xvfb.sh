#!/usr/bin/env bash
# Runs a command against a private X server of its own: Xvfb picks a free
# display itself (-displayfd), so parallel runs never race for one.
# Usage: tools/xvfb.sh COMMAND [ARGS...]
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
work=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -dpi 96 -nolisten tcp \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
display=""
if ! read -r -t 30 display <"$work/display" || [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
export LP_NUM_THREADS=2
"$@"
