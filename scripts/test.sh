#!/usr/bin/env bash
# Sets up, checks the format, builds and runs every test: once in the Release build users get,
# once under ASan + UBSan; then builds the program alone as a packager does and checks its install,
# and builds everything with clang.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_deps.sh"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
passed=0
failed=0

echo "=== format ==="
"$root/scripts/check_format.sh" || status=1

for flavour in release asan; do
    echo "=== $flavour build ==="
    dir=$("$root/scripts/build.sh" "$flavour")
    echo "=== $flavour tests ==="
    ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300 \
        | tee "$dir/ctest.log" || status=1
    # "100% tests passed, 0 tests failed out of 342"
    line=$(grep -E 'tests failed out of [0-9]+' "$dir/ctest.log" | tail -n 1)
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$line")
    [ -n "$line" ] || { total=0; bad=1; status=1; }
    passed=$((passed + total - bad))
    failed=$((failed + bad))
done

# Without the test dependencies, installed into a staging folder and packaged.
echo "=== program build, install and package ==="
dir=$("$root/scripts/build.sh" program)
"$root/scripts/check_install.sh" "$dir" || status=1

# Everything once more with clang, for its warnings.
echo "=== clang build ==="
"$root/scripts/build.sh" clang >/dev/null || status=1

# Each fuzz target for a short fixed time; scripts/fuzz.sh <seconds> runs them longer.
echo "=== fuzz targets ==="
"$root/scripts/fuzz.sh" 10 || status=1

echo "=== all builds ==="
echo "tests: $passed passed, $failed failed"
exit $status
