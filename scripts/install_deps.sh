#!/usr/bin/env bash
# Installs what building, running and testing Vendrisk needs on Debian. Quiet when all is there.
# The program alone needs a compiler, cmake, Qt 6 Widgets, libcurl and ICU; the rest is for the
# tests (GoogleTest, Xvfb and the X tools, ImageMagick's screenshots, the MinGW resource compiler),
# the fuzzers (clang), the benchmarks' peer tools (ripgrep, curl), the format check, the
# desktop-entry and AppStream validators, and the Debian package (file, for its library checks).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libcurl4-openssl-dev libicu-dev
    libgtest-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth xdotool xclip imagemagick libx11-dev
    binutils-mingw-w64-x86-64 ripgrep curl
    desktop-file-utils appstream file
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
