#!/usr/bin/env bash
# Starts the real program on a virtual X display, checks that its window appears titled
# "Vendrisk" at 569 x 357, closes it as a window manager would and checks the exit status.
# Usage: start_under_xvfb_test.sh <vendrisk> <close_x_window>
set -euo pipefail
program=$1
closer=$2

if [ -z "${VENDRISK_ON_XVFB:-}" ]; then
    export VENDRISK_ON_XVFB=1
    exec bash "$(dirname "$0")/../support/with_xvfb.sh" bash "$0" "$@"
fi

# The real X platform, not the offscreen one the other tests use.
unset QT_QPA_PLATFORM
# In the sanitizer build: Qt's X platform hands strndup() reply buffers that have no final NUL,
# which the strict string check reports although strndup stops at its length.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
"$program" &
pid=$!

# Wait for the window to be mapped (bounded: 30 s), as a person would wait for it to appear.
window=""
for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name '^Vendrisk$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "FAIL: the program ended before showing its window"; exit 1; }
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: no window titled Vendrisk appeared"
    kill "$pid"
    exit 1
fi

status=0
title=$(xdotool getwindowname "$window")
geometry=$(xdotool getwindowgeometry "$window")
echo "window $window: $title"
echo "$geometry"
[ "$title" = "Vendrisk" ] || { echo "FAIL: title is '$title'"; status=1; }
echo "$geometry" | grep -q "Geometry: 569x357" || { echo "FAIL: not 569x357"; status=1; }
echo "$geometry" | grep -q "Position: 345,230" || { echo "FAIL: not at 345,230"; status=1; }

"$closer" "$window"
# The program must end by itself once its window is closed (bounded: 30 s).
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the program still runs after its window was closed"
    kill "$pid"
fi
set +e
wait "$pid"
exit_status=$?
set -e
echo "exit status $exit_status"
[ "$exit_status" -eq 0 ] || { echo "FAIL: exit status $exit_status"; status=1; }
exit $status
