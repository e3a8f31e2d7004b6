#!/usr/bin/env bash
# Builds the Windows installer on Debian 12 (as root, or with sudo for apt-get):
#   1. the Windows Qt, libzip, zlib and tinyxml2 from Debian's sources (tools/build-windows-deps.sh;
#      cached);
#   2. m47format.exe, m47conv.exe and the tests with MinGW-w64 (preset windows);
#   3. the program gathered with its DLLs, platform plugin and Turkish translations in
#      build/windows/M47Format (what windeployqt does on Windows);
#   4. the installer build/windows/M47Format-<version>-win64.exe (NSIS).
# Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

. tools/lib.sh
install_missing nsis googletest binutils-mingw-w64-x86-64

step "Windows dependencies (Qt, libzip, zlib, tinyxml2)"
deps=$(bash tools/build-windows-deps.sh | tail -1)
tinyxml2=$(bash tools/build-windows-deps.sh --print-tinyxml2)
took "dependencies"
export M47_WINDOWS_DEPS=$deps M47_WINDOWS_TINYXML2=$tinyxml2

step "the program for Windows (MinGW-w64)"
out=$root/build/windows
mkdir -p "$out"
cmake --preset windows -DM47_WINDOWS_DEPS="$deps" -DM47_WINDOWS_TINYXML2="$tinyxml2" >"$out/configure.log" || {
    cat "$out/configure.log"
    exit 1
}
cmake --build --preset windows -j"$(nproc)" >"$out/build.log" 2>&1 || {
    grep -E 'error|Error' -A3 "$out/build.log" | head -60
    echo "build failed (log: $out/build.log)" >&2
    exit 1
}
took "program and tests"

step "the program folder with its DLLs"
version=$(sed -n 's/^project(M47Format VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deploy=$out/M47Format
rm -rf "$deploy"
mkdir -p "$deploy/platforms" "$deploy/styles" "$deploy/translations"
# Qt puts the programs of a Windows build in the top of the build folder, beside their DLLs.
cp "$out/m47format.exe" "$out/m47conv.exe" "$deploy/"
cp "$deps/plugins/platforms/qwindows.dll" "$deploy/platforms/"
# The native look of Windows 10 and 11 (buttons, dialogs, menus).
cp "$deps/plugins/styles/qwindowsvistastyle.dll" "$deploy/styles/"
cp "$deps/translations/qtbase_tr.qm" "$deploy/translations/"

# Every DLL that a program file or plugin names and that is not part of Windows, until none is
# missing: the Qt, libzip and zlib DLLs and the compiler's runtime.
dll_names() {
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
find_dll() {
    local dir
    for dir in "$deps/bin" "$deps/runtime"; do
        if [ -f "$dir/$1" ]; then
            echo "$dir/$1"
            return
        fi
    done
}
changed=1
while [ "$changed" = 1 ]; do
    changed=0
    while IFS= read -r file; do
        while IFS= read -r name; do
            [ -f "$deploy/$name" ] && continue
            found=$(find_dll "$name")
            [ -n "$found" ] || continue
            cp "$found" "$deploy/"
            changed=1
        done < <(dll_names "$file")
    done < <(find "$deploy" -name '*.exe' -o -name '*.dll')
done
x86_64-w64-mingw32-strip --strip-unneeded "$deploy"/*.exe "$deploy"/*.dll "$deploy"/*/*.dll
took "gathering"

step "installer (NSIS)"
# The installer's file list and the uninstaller's, made from the folder: the uninstaller removes
# exactly what was installed.
files_nsh=$out/installer-files.nsh
{
    echo '!macro InstallFiles'
    (cd "$deploy" && find . -type d | sort) | while IFS= read -r dir; do
        dir=${dir#./}
        win_dir=${dir//\//\\}
        if [ "$dir" = . ]; then echo '  SetOutPath "$INSTDIR"'; else echo "  SetOutPath \"\$INSTDIR\\$win_dir\""; fi
        (cd "$deploy/$dir" && find . -maxdepth 1 -type f | sort) | while IFS= read -r f; do
            echo "  File \"$deploy/${dir#.}/${f#./}\"" | sed 's|//|/|g'
        done
    done
    echo '!macroend'
    echo '!macro RemoveFiles'
    (cd "$deploy" && find . -type f | sort) | while IFS= read -r f; do
        f=${f#./}
        echo "  Delete \"\$INSTDIR\\${f//\//\\}\""
    done
    (cd "$deploy" && find . -mindepth 1 -type d | sort -r) | while IFS= read -r dir; do
        dir=${dir#./}
        echo "  RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
    echo '!macroend'
} >"$files_nsh"
installer=$out/M47Format-$version-win64.exe
makensis -V2 -WX -DFILES_NSH="$files_nsh" -DOUT_FILE="$installer" "$out/m47format.nsi" >"$out/makensis.log" 2>&1 || {
    cat "$out/makensis.log"
    exit 1
}
took "installer"
echo "installer: $installer ($(stat -c %s "$installer") bytes)"
