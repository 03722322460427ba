#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project does not match .clang-format.
# scripts/check_format.sh --fix formats them in place instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(find . \( -path './build*' -o -path ./.git \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("${f#./}")
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "not formatted (run scripts/check_format.sh --fix): ${bad[*]}"
    exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
