#!/usr/bin/env bash
# Configures and builds one flavour: scripts/build.sh [release|asan|program|clang]. Prints the
# build folder. release is what users build (Release) with the tests; asan the same under ASan +
# UBSan; program the program and its build tools alone, as a packager builds it (no test
# dependencies); clang the release build with clang instead of the default compiler (GCC), so
# both compilers are held to no warnings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
case "$flavour" in
    release) dir="$root/build/release"; opts=(-DCMAKE_BUILD_TYPE=Release) ;;
    asan) dir="$root/build/asan"; opts=(-DCMAKE_BUILD_TYPE=Debug -DVENDRISK_SANITIZE=ON) ;;
    program) dir="$root/build/program-only"; opts=(-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF) ;;
    clang) dir="$root/build/clang"; opts=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++) ;;
    *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
# The project's own builds treat every warning as an error.
cmake -S "$root" -B "$dir" -G Ninja -DVENDRISK_WERROR=ON "${opts[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
