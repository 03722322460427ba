#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each for a while:
# scripts/fuzz.sh [seconds per target, default 10]. Seeds come from fuzz/corpus/<target>/, which
# is only read; new inputs go to build/fuzz/corpus/<target>/ and crashes to build/fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
dir="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDRISK_WERROR=ON \
    -DVENDRISK_FUZZ=ON >/dev/null
cmake --build "$dir" --target fuzz_all -j4 >&2

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
mkdir -p "$dir/logs" "$dir/crashes"
while read -r target; do
    [ -n "$target" ] || continue
    mkdir -p "$dir/corpus/$target"
    seeds="$root/fuzz/corpus/$target"
    [ -d "$seeds" ] || seeds=""
    log="$dir/logs/$target.log"
    # The fuzzer's progress goes to its log; a failure shows the end of it.
    if "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/crashes/$target-" "$dir/corpus/$target" $seeds >"$log" 2>&1; then
        echo "fuzz $target: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$log"), no failure"
    else
        status=1
        echo "fuzz $target: FAILED (log: $log)"
        tail -n 60 "$log"
    fi
done <"$dir/fuzz/fuzz_targets.txt"
exit $status
