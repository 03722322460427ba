#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build/fuzz and runs each for a while:
# scripts/fuzz.sh [seconds per target, default 10]. Seeds come from fuzz/corpus/<target>/, which
# is only read; new inputs go to build/fuzz/corpus/<target>/ and crashes to build/fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
dir="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVENDRISK_FUZZ=ON >/dev/null
cmake --build "$dir" --target fuzz_all -j4 >&2

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
while read -r target; do
    [ -n "$target" ] || continue
    echo "=== $target: $seconds s ==="
    mkdir -p "$dir/corpus/$target" "$dir/crashes"
    seeds="$root/fuzz/corpus/$target"
    [ -d "$seeds" ] || seeds=""
    "$dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$dir/crashes/$target-" "$dir/corpus/$target" $seeds || status=1
done <"$dir/fuzz/fuzz_targets.txt"
exit $status
