#!/usr/bin/env bash
# The Windows program, checked under Wine on this machine (CI runs it after tools/test.sh):
#  1. tools/build-windows.sh: the dependencies (cached), the program and its tests, the program
#     folder and the installer;
#  2. every test program under Wine with the offscreen platform (ctest --preset windows);
#  3. the installer, silently into a fresh Wine prefix: the program folder, the Start menu entry,
#     the five file types opening in m47format.exe;
#  4. the installed m47conv.exe against the Linux m47conv on every example: the lists, job pairs and
#     DXF byte for byte, the .cad's doc.vec byte for byte, the DWG's entities as LibreDWG reads them
#     (the drawing identifiers in a DWG header differ from file to file by design);
#  5. the installed m47format.exe under Xvfb through the windows platform plugin: it opens
#     examples/ada.m47 from its command line, shows tab 3 (screenshot build/windows/tab3.png), a
#     second start warns and ends while the first runs on, the registry holds the two choices;
#  6. the uninstaller: no file, shortcut or file type of ours is left.
# Usage: tools/windows-check.sh [LINUX_M47CONV]   (default: the dev build's m47conv)
# Runs as root or with sudo (apt-get).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_conv=$(realpath "${1:-build/dev/cli/m47conv}")
[ -x "$linux_conv" ] || { echo "no Linux m47conv at $linux_conv (build the dev preset first)" >&2; exit 1; }

. tools/lib.sh
needed=(wine64 xvfb xauth xdotool imagemagick)
# A node or python3 from elsewhere (the machine's own) serves as well as Debian's.
command -v python3 >/dev/null || needed+=(python3)
command -v node >/dev/null && command -v npm >/dev/null || needed+=(nodejs npm)
install_missing "${needed[@]}"

# ------------------------------------------------------------------------------------------------
bash tools/build-windows.sh
out=$root/build/windows
deps=$(bash tools/build-windows-deps.sh --print)
version=$(sed -n 's/^project(M47Format VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$out/M47Format-$version-win64.exe
[ -f "$installer" ] || fail "no installer at $installer"
work=$out/check
rm -rf "$work"
mkdir -p "$work"

export PATH=$PATH:/usr/lib/wine
wine=$(command -v wine64)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
new_prefix() {
    export WINEPREFIX=$1
    rm -rf "$WINEPREFIX"
    "$wine" wineboot --init >"$work/wineboot-$(basename "$1").log" 2>&1 || true
    wineserver -w
}
# One server for the many short runs that follow: a client that starts while an idle server is
# shutting down fails with "Connection reset by peer". wineserver -w waits for ever on such a server.
keep_server() {
    wineserver -w
    wineserver -p
}
end_prefix() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
}
trap end_prefix EXIT

# ------------------------------------------------------------------------------------------------
step "test programs under Wine (offscreen platform)"
new_prefix "$out/wineprefix"
keep_server
ctest --preset windows -j"$(nproc)" >"$work/ctest.log" 2>&1 || {
    grep -E 'FAIL|Failed|\*\*\*' -B2 -A20 "$work/ctest.log" | head -120
    fail "tests under Wine (log: $work/ctest.log)"
}
grep -E '^[0-9]+% tests passed' "$work/ctest.log"
pass "Wine: $(grep -cE 'Test +#[0-9]+: .* Passed' "$work/ctest.log") test programs passed"
grep -hE '^SKIP|^\[  SKIPPED \]' "$work/ctest.log" | sort | uniq -c || true
end_prefix
took "tests under Wine"

# ------------------------------------------------------------------------------------------------
step "installer, silently into a fresh prefix"
new_prefix "$out/wineprefix-install"
"$wine" "$installer" /S || fail "installer exit status"
wineserver -w
inst_unix="$WINEPREFIX/drive_c/Program Files/M47Format"
inst_win='C:\Program Files\M47Format'
for f in m47format.exe m47conv.exe uninstall.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll \
    platforms/qwindows.dll translations/qtbase_tr.qm libstdc++-6.dll; do
    [ -f "$inst_unix/$f" ] || fail "the installer did not put in $f"
done
[ -f "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/M47Format.lnk" ] ||
    fail "no Start menu entry"
reg_default() {
    "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}
for kind in m47 gsi ncn xyz nkt; do
    progid=$(reg_default "HKLM\\Software\\Classes\\.$kind")
    [ "$progid" = "M47Format.${kind^^}" ] || fail ".$kind is registered as '$progid'"
    command=$(reg_default "HKLM\\Software\\Classes\\$progid\\shell\\open\\command")
    [ "$command" = "\"$inst_win\\m47format.exe\" \"%1\"" ] || fail "$progid opens with '$command'"
done
(cd "$inst_unix" && find . -type f | sort) >"$work/installed-files.txt"
pass "installer: $(basename "$installer") $(stat -c %s "$installer") bytes," \
    "$(wc -l <"$work/installed-files.txt") files, Start menu entry, .m47 .gsi .ncn .xyz .nkt open m47format.exe"
took "installer"

# ------------------------------------------------------------------------------------------------
step "installed m47conv.exe against m47conv on every example"
export SOURCE_DATE_EPOCH=1709629622
conv_exe="$inst_unix/m47conv.exe"
keep_server
compare_runs() {
    local name=$1
    shift
    local lin=$work/linux/$name exe=$work/wine/$name
    setup_inputs "$lin"
    setup_inputs "$exe"
    local inputs=()
    for f in "$lin"/*; do inputs+=("$(basename "$f")"); done
    # Twice: the second run backs up what the first one wrote.
    for run in 1 2; do
        convert_in "$lin" "$linux_conv" "$@" "${inputs[@]}"
        convert_in "$exe" "$wine" "$conv_exe" "$@" "${inputs[@]}"
        # The Windows console ends its lines with CR LF; the messages themselves must match.
        sed -i 's/\r$//' "$exe/.out" "$exe/.err"
        # Drawings are compared below by what they hold; everything else byte for byte.
        diff -r -x '*.cad' -x '*.cad.~' -x '*.dwg' -x '*.dwg.~' "$lin" "$exe" >"$work/diff-$name.txt" || {
            head -40 "$work/diff-$name.txt"
            fail "m47conv.exe and m47conv differ ($name, run $run)"
        }
    done
    [ -f "$exe/$wide_name.m47" ] && [ -n "$(find "$exe" -name "$wide_name.*" ! -name '*.m47')" ] ||
        fail "no output for $wide_name.m47 from m47conv.exe"
    compared=$((compared + $(find "$exe" -type f ! -name '.*' | wc -l) - ${#inputs[@]}))
}
compared=0
for angle in yde ymk; do
    for coord in ncn xyz nkt; do
        compare_runs "$angle-$coord" --angle "$angle" --coord "$coord"
    done
done
compare_runs drawing-dxf --drawing dxf
compare_runs drawing-cad --drawing cad
compare_runs drawing-dwg --drawing dwg
pass "installed m47conv.exe: $compared outputs and backups, messages and exit statuses identical to Linux" \
    "(6 list types and 3 drawing kinds, two runs each; $wide_name.m47 included)"

# The .cad archive: its one entry, doc.vec, byte for byte (the entry's time is the time of writing).
cads=0
while IFS= read -r cad; do
    rel=${cad#"$work/linux/drawing-cad/"}
    python3 - "$cad" "$work/wine/drawing-cad/$rel" <<'EOF' || fail "doc.vec of $rel differs"
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])
assert a.namelist() == b.namelist() == ["doc.vec"], (a.namelist(), b.namelist())
assert a.read("doc.vec") == b.read("doc.vec")
EOF
    cads=$((cads + 1))
done < <(find "$work/linux/drawing-cad" -name '*.cad')
[ "$cads" -gt 0 ] || fail "no .cad written"
pass "installed m47conv.exe: the doc.vec of $cads .cad archives identical to Linux"

# The DWG files: every entity as LibreDWG lists it.
bash tools/install-drawing-readers.sh
readers=${M47_DRAWING_READERS:-$root/build/drawing-readers}
dwgs=0
while IFS= read -r dwg; do
    rel=${dwg#"$work/linux/drawing-dwg/"}
    node tests/cadkit/readers/libredwg-list.mjs "$readers" "$dwg" >"$work/dwg-linux.txt" ||
        fail "LibreDWG cannot read the Linux $rel"
    node tests/cadkit/readers/libredwg-list.mjs "$readers" "$work/wine/drawing-dwg/$rel" >"$work/dwg-wine.txt" ||
        fail "LibreDWG cannot read the Windows $rel"
    [ "$(wc -l <"$work/dwg-linux.txt")" -gt 1 ] || fail "LibreDWG lists nothing in $rel"
    cmp -s "$work/dwg-linux.txt" "$work/dwg-wine.txt" || {
        diff "$work/dwg-linux.txt" "$work/dwg-wine.txt" | head -20
        fail "the entities of $rel differ"
    }
    dwgs=$((dwgs + 1))
done < <(find "$work/linux/drawing-dwg" -name '*.dwg')
[ "$dwgs" -gt 0 ] || fail "no .dwg written"
pass "installed m47conv.exe: the entities of $dwgs DWG files identical to Linux (LibreDWG)"
end_prefix
took "m47conv.exe"

# ------------------------------------------------------------------------------------------------
step "installed m47format.exe under Xvfb (windows platform plugin)"
unset QT_QPA_PLATFORM
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
end_window_check() {
    kill "$xvfb_pid" 2>/dev/null || true
    end_prefix
}
trap end_window_check EXIT
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.2; done

# Waits up to 60 s for a window whose title matches the pattern; prints its id.
wait_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.2
    done
    return 1
}
example_win="Z:${root//\//\\}\\examples\\ada.m47"
(cd "$work" && "$wine" "$inst_win\\m47format.exe" "$example_win" >"$work/first.log" 2>&1) &
first_pid=$!
main=$(wait_window '^M47Format \[[0-9]+\] - .*ada\.m47$') || {
    cat "$work/first.log"
    fail "no window captioned M47Format [version] - ...ada.m47"
}
caption=$(xdotool getwindowname "$main")
# From tab 1, where the loaded file leaves the window, two steps right to tab 3 (CAD).
# Keys go through XTEST to the focused window (Wine ignores keys sent to a window directly); there is
# no window manager, so the test gives the focus itself.
xdotool windowfocus --sync "$main"
sleep 1
xdotool key ctrl+Tab
sleep 0.5
xdotool key ctrl+Tab
sleep 2
import -window root "$out/tab3.png"
pass "window: '$caption' shows tab 3 (screenshot $out/tab3.png)"

(cd "$work" && "$wine" "$inst_win\\m47format.exe" >"$work/second.log" 2>&1) &
second_pid=$!
warning=$(wait_window '^Uyarı$') || fail "the second start showed no warning"
import -window root "$out/second-start.png"
xdotool windowfocus --sync "$warning"
sleep 0.5
xdotool key Return
for _ in $(seq 150); do kill -0 "$second_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$second_pid" 2>/dev/null && fail "the second start did not end after its warning"
xdotool getwindowname "$main" >/dev/null 2>&1 || fail "the first window went away with the second start"
kill -0 "$first_pid" 2>/dev/null || fail "the first program ended with the second start"
pass "single instance: a second start warned (\"Uyarı\") and ended; the first runs on"

settings=$("$wine" reg query 'HKCU\Software\Tavo\M47' 2>/dev/null | tr -d '\r')
echo "$settings" | grep -qE 'CoordOrder[[:space:]]+REG_SZ[[:space:]]+0' || fail "no CoordOrder in the registry: $settings"
echo "$settings" | grep -qE 'AngleOrder[[:space:]]+REG_SZ[[:space:]]+0' || fail "no AngleOrder in the registry: $settings"
pass "registry: HKCU\\Software\\Tavo\\M47 holds CoordOrder and AngleOrder as text"

"$wine" taskkill /im m47format.exe >/dev/null 2>&1 || true
for _ in $(seq 150); do kill -0 "$first_pid" 2>/dev/null || break; sleep 0.2; done
kill -0 "$first_pid" 2>/dev/null && fail "the window did not close"
took "window"

# ------------------------------------------------------------------------------------------------
step "uninstaller"
"$wine" "$inst_unix/uninstall.exe" /S || fail "uninstaller exit status"
wineserver -w
[ ! -e "$inst_unix" ] || {
    find "$inst_unix"
    fail "the uninstaller left files"
}
[ ! -e "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/M47Format.lnk" ] ||
    fail "the uninstaller left the Start menu entry"
for kind in m47 gsi ncn xyz nkt; do
    [ -z "$(reg_default "HKLM\\Software\\Classes\\.$kind")" ] || fail "the uninstaller left .$kind registered"
done
if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\M47Format' >/dev/null 2>&1; then
    fail "the uninstaller left its registry entry"
fi
pass "uninstaller: no file, shortcut, file type or registry entry of ours left"
took "uninstaller"
echo "windows: $passed passed, 0 failed"
