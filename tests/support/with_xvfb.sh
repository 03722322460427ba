#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: with_xvfb.sh <command> [args...]
# Xvfb picks a free display number itself (-displayfd), so tests that run side by side never
# race for one; the server is ended by the process id saved here.
set -euo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true' EXIT

display=""
read -r -t 30 display <&3 || true
exec 3<&-
if [ -z "$display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY
set +e
"$@"
status=$?
set -e
exit $status
