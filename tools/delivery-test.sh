#!/usr/bin/env bash
# What Linux users get, checked on this machine: the Debian package is built, installed with
# dpkg -i, its desktop entry, MIME types and m47conv checked, and removed again. (The Windows
# program and installer: tools/windows-check.sh.)
# Usage: tools/delivery-test.sh [LINUX_M47CONV]   (default: the dev build's m47conv)
# Runs as root or with sudo (dpkg). tools/test.sh runs it after ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_conv=$(realpath "${1:-build/dev/cli/m47conv}")
[ -x "$linux_conv" ] || { echo "no Linux m47conv at $linux_conv (build the dev preset first)" >&2; exit 1; }

# Each check that passed says so; the last line counts them for CI.
. tools/lib.sh

# Fixed job header time on both systems, so the outputs can be compared byte for byte.
export SOURCE_DATE_EPOCH=1709629622
work=$root/build/delivery
rm -rf "$work"
mkdir -p "$work"


# ------------------------------------------------------------------------------------------------
# The Debian package

step "Debian package (CPack)"
cmake --preset package >"$work/package-configure.log"
cmake --build --preset package -j"$(nproc)" >"$work/package-build.log" || {
    tail -40 "$work/package-build.log"
    fail "package build"
}
(cd build/package && cpack -G DEB >"$work/cpack.log") || {
    cat "$work/cpack.log"
    fail "cpack"
}
deb=$(ls build/package/m47format_*.deb)
dpkg-deb -c "$deb" | awk '{print $1, $6}' | tee "$work/deb-contents.txt"
dpkg-deb -f "$deb"

if dpkg-query -W -f='${Status}' m47format 2>/dev/null | grep -q "install ok installed"; then
    fail "m47format is already installed here; remove it first (dpkg -r m47format)"
fi
remove_package() { as_root dpkg -r m47format >/dev/null 2>&1 || true; }
trap remove_package EXIT
as_root dpkg -i "$deb" >"$work/dpkg-i.log" 2>&1 || {
    cat "$work/dpkg-i.log"
    fail "dpkg -i"
}

desktop-file-validate /usr/share/applications/m47format.desktop || fail "desktop-file-validate"
kinds=(m47:ada.m47 gsi:parsel.gsi ncn:kadastro.ncn xyz:yol.xyz nkt:bina.nkt)
mime_dir=$work/mime
mkdir -p "$mime_dir"
for k in "${kinds[@]}"; do
    kind=${k%%:*}
    example=${k#*:}
    stem=${example%.*}
    cp "examples/$example" "$mime_dir/$stem.$kind"
    cp "examples/$example" "$mime_dir/$stem.${kind^^}"
    for f in "$mime_dir/$stem.$kind" "$mime_dir/$stem.${kind^^}"; do
        got=$(xdg-mime query filetype "$f")
        [ "$got" = "application/x-m47format-$kind" ] || fail "xdg-mime query filetype $(basename "$f"): $got"
    done
    default=$(xdg-mime query default "application/x-m47format-$kind")
    [ "$default" = "m47format.desktop" ] || fail "xdg-mime query default application/x-m47format-$kind: $default"
    echo "$stem.$kind, $stem.${kind^^}: application/x-m47format-$kind -> $default"
done
[ -f /usr/share/icons/hicolor/scalable/apps/m47format.svg ] || fail "no scalable icon"
grep -q ' ./usr/share/man/man1/m47conv.1.gz$' "$work/deb-contents.txt" || fail "no manual page in the package"
# Where dpkg is told to leave out manual pages (slim images), only the package's list can show it.
if [ -f /usr/share/man/man1/m47conv.1.gz ]; then
    man -w m47conv >/dev/null || fail "man m47conv"
fi

pkg=$work/package-run
ref=$work/package-reference
setup_inputs "$pkg"
setup_inputs "$ref"
convert_in "$pkg" /usr/bin/m47conv --angle ymk --coord xyz ada.m47 parsel.gsi
convert_in "$ref" "$linux_conv" --angle ymk --coord xyz ada.m47 parsel.gsi
[ "$(cat "$pkg/.status")" = 0 ] || fail "installed m47conv: $(cat "$pkg/.err")"
[ -f "$pkg/PARSEL.DAT" ] || fail "installed m47conv wrote no PARSEL.DAT"
diff -r "$pkg" "$ref" || fail "installed m47conv and $linux_conv differ"
pass "installed m47conv: ada.m47 and parsel.gsi give the bytes of $linux_conv"

as_root dpkg -r m47format >"$work/dpkg-r.log" 2>&1 || fail "dpkg -r"
trap - EXIT
[ ! -e /usr/bin/m47conv ] && [ ! -e /usr/share/applications/m47format.desktop ] || fail "dpkg -r left files"
xdg-mime query filetype "$mime_dir/ada.m47" | grep -vq x-m47format || fail "MIME type still known after dpkg -r"
pass "package: $(basename "$deb") installed, checked and removed"
echo "delivery: $passed passed, 0 failed"
