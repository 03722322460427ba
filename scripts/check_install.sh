#!/usr/bin/env bash
# Installs a build into a staging folder, checks what a desktop needs from it with the validators,
# and packages it: scripts/check_install.sh <build folder>. The .deb lands in <build folder>/package.
set -euo pipefail
dir=$(cd "$1" && pwd)
stage="$dir/stage"
rm -rf "$stage" "$dir/package"
cmake --install "$dir" --prefix "$stage/usr" >/dev/null
share="$stage/usr/share"
app_id=org.vendrisk.Vendrisk
status=0
fail() {
    echo "install: $*"
    status=1
}

[ -x "$stage/usr/bin/vendrisk" ] || fail "no executable in bin/"
# The installed program comes up and runs its window until it is ended (by its saved id).
QT_QPA_PLATFORM=offscreen "$stage/usr/bin/vendrisk" >"$dir/start.log" 2>&1 &
pid=$!
sleep 2
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
else
    wait "$pid" 2>/dev/null || true
    fail "the installed program did not keep running: $(cat "$dir/start.log")"
fi
desktop-file-validate "$share/applications/$app_id.desktop" || fail "desktop entry not valid"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    { appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || true
      fail "AppStream metainfo not valid"; }
for size in 16 22 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    # "PNG image data, 16 x 16, 8-bit/color RGBA, non-interlaced"
    file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA" ||
        fail "no ${size}x${size} icon ($icon)"
done

(cd "$dir" && cpack -G DEB -B "$dir/package" >"$dir/cpack.log" 2>&1) ||
    { cat "$dir/cpack.log"; fail "cpack -G DEB failed"; }
deb=$(find "$dir/package" -maxdepth 1 -name '*.deb' | head -n 1)
if [ -n "$deb" ]; then
    echo "package: $(basename "$deb"), depends: $(dpkg-deb -f "$deb" Depends)"
    dpkg-deb -c "$deb" | awk '{print "  " $6}' | grep -v '/$'
else
    fail "no .deb made"
fi

[ $status -eq 0 ] && echo "install: $(find "$stage" -type f | wc -l) files, validators passed"
exit $status
