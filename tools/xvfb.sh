#!/usr/bin/env bash
# Runs a command against a private X server of its own: Xvfb picks a free
# display itself (-displayfd), so parallel runs never race for one.
# Usage: tools/xvfb.sh COMMAND [ARGS...]
set -uo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -dpi 96 -nolisten tcp \
  3>"$fifo_dir/display" >"$fifo_dir/server.log" 2>&1 &
server=$!
display=""
if ! read -r -t 30 display <"$fifo_dir/display" || [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$fifo_dir/server.log" >&2
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
export LP_NUM_THREADS=2
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
