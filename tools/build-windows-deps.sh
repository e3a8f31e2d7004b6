#!/usr/bin/env bash
# Cross-builds what the Windows program needs and Debian ships only for Linux, from Debian's own
# source packages, with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   zlib and libzip (shared), Qt 6 qtbase of the host's version (shared: Core, Gui, Widgets, Network,
#   OpenGL, Test; the windows and offscreen platform plugins), Qt's Turkish translations.
# Everything goes into one cache folder outside the clone, named after the versions and the recipe:
#   ${M47_WINDOWS_DEPS_CACHE:-~/.cache/m47format}/windows-deps-r<recipe>-qt<v>-zlib<v>-libzip<v>
# tinyxml2 (static, for the LandXML reader) has a folder of its own beside it, so that adding or
# changing it never costs the hour of rebuilding Qt:
#   ${M47_WINDOWS_DEPS_CACHE:-~/.cache/m47format}/windows-tinyxml2-r<recipe>-<v>
# A folder that is complete (it holds .complete) is used as it is. The last line printed is the
# folder of Qt, zlib and libzip. Runs as root or with sudo (apt-get).
#   tools/build-windows-deps.sh                   builds when needed, prints the folder
#   tools/build-windows-deps.sh --print           prints the folder only, builds nothing
#   tools/build-windows-deps.sh --print-tinyxml2  prints tinyxml2's folder only, builds nothing
#   tools/build-windows-deps.sh --tinyxml2        builds tinyxml2 alone when needed, prints its folder
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/lib.sh"
log() { echo "windows-deps: $*" >&2; }

# Debian's version of a binary package, without its epoch, as a folder name can hold it.
version_of() {
    dpkg-query -W -f='${Version}' "$1" 2>/dev/null | sed 's/^[0-9]*://; s/[^A-Za-z0-9.+~-]/_/g'
}

needed=(qt6-base-dev-tools qt6-base-dev qt6-translations-l10n zlib1g-dev libzip-dev libtinyxml2-dev
        g++-mingw-w64-x86-64-posix cmake ninja-build perl dpkg-dev xz-utils)
install_missing "${needed[@]}"

# Raise it with every change to what is built or how, so that no cache of an older recipe is used.
recipe=1
qt_version=$(version_of qt6-base-dev-tools)
zlib_version=$(version_of zlib1g-dev)
libzip_version=$(version_of libzip-dev)
cache_root=${M47_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/m47format}
prefix=$cache_root/windows-deps-r$recipe-qt$qt_version-zlib$zlib_version-libzip$libzip_version
# tinyxml2's own recipe: raise it with every change to how tinyxml2 is built.
tinyxml2_recipe=1
tinyxml2_version=$(version_of libtinyxml2-dev)
tinyxml2_prefix=$cache_root/windows-tinyxml2-r$tinyxml2_recipe-$tinyxml2_version

case "${1:-}" in
--print)
    echo "$prefix"
    exit 0
    ;;
--print-tinyxml2)
    echo "$tinyxml2_prefix"
    exit 0
    ;;
esac

# The helpers below use the variables work, prefix and toolchain of their caller: the build of
# Qt, zlib and libzip sets them globally, build_tinyxml2 as its locals (bash scopes dynamically).

# Debian's source entries (deb-src), added once.
add_deb_src() {
    apt-get source --print-uris qt6-base >/dev/null 2>&1 && return 0
    log "adding Debian's source entries (deb-src)"
    . /etc/os-release
    as_root tee /etc/apt/sources.list.d/m47format-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $VERSION_CODENAME-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
}
# The source packages of exactly the installed versions.
source_of() {
    local bin=$1 src=$2 full
    full=$(dpkg-query -W -f='${source:Version}' "$bin")
    (cd "$work" && apt-get source -qq --only-source "$src=$full" >/dev/null 2>"$work/$src-source.log") || {
        cat "$work/$src-source.log" >&2
        log "apt-get source $src=$full failed"
        exit 1
    }
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$src*" | head -1
}

jobs=$(nproc)
write_toolchain() {
    cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

# Builds one CMake project from SRC into the prefix; the log stays in the work folder.
cmake_build() {
    local name=$1 src=$2
    shift 2
    local started=$SECONDS
    log "building $name"
    {
        cmake -G Ninja -S "$src" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
            cmake --build "$work/build-$name" -j"$jobs" &&
            cmake --install "$work/build-$name"
    } >"$work/$name.log" 2>&1 || {
        tail -60 "$work/$name.log" >&2
        log "$name failed (log: $work/$name.log)"
        exit 1
    }
    log "$name built in $((SECONDS - started)) s"
}

# pkg-config files name the folder relative to themselves, so the cache can move.
relocate_pkgconfig() {
    find "$prefix" -name '*.pc' -path '*/pkgconfig/*' -exec sed -i "s|$prefix|\${pcfiledir}/../..|g" {} +
}

# tinyxml2 as a static library (nothing to ship beside the programs), in its own folder and work
# folder, so that it builds while another run of this script uses the shared work folder.
build_tinyxml2() {
    [ -f "$tinyxml2_prefix/.complete" ] && return 0
    local prefix=$tinyxml2_prefix work=$cache_root/work-tinyxml2
    local toolchain=$work/mingw-w64-posix.cmake src
    rm -rf "$prefix" "$work"
    mkdir -p "$prefix" "$work"
    add_deb_src
    log "fetching the sources of tinyxml2"
    src=$(source_of libtinyxml2-dev tinyxml2)
    write_toolchain
    cmake_build tinyxml2 "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -Dtinyxml2_BUILD_TESTING=OFF
    relocate_pkgconfig
    rm -rf "$work"
    touch "$prefix/.complete"
    log "ready: $prefix"
}

build_tinyxml2
if [ "${1:-}" = --tinyxml2 ]; then
    echo "$tinyxml2_prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work=$cache_root/work
toolchain=$work/mingw-w64-posix.cmake
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
add_deb_src
log "fetching the sources"
qt_src=$(source_of qt6-base-dev-tools qt6-base)
zlib_src=$(source_of zlib1g-dev zlib)
libzip_src=$(source_of libzip-dev libzip)
write_toolchain

# Debian's repacked zlib leaves out the win32 folder, whose version resource its CMake build links
# into the DLL; a one-string resource script stands in for it.
mkdir -p "$zlib_src/win32"
[ -f "$zlib_src/win32/zlib1.rc" ] || printf 'STRINGTABLE\nBEGIN\n  1 "zlib"\nEND\n' >"$zlib_src/win32/zlib1.rc"
cmake_build zlib "$zlib_src" -DBUILD_SHARED_LIBS=ON
cmake_build libzip "$libzip_src" -DBUILD_SHARED_LIBS=ON -DZLIB_ROOT="$prefix" \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF

# Qt: the host's moc, rcc and uic of the same version do the generating (QT_HOST_PATH). Debian's
# repacked source lacks the Wacom tablet header, so tablet events are off; TLS stays on (Schannel,
# no OpenSSL) and OpenGL too, without which the windows plugin of 6.4 does not compile.
cmake_build qtbase "$qt_src" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_jpeg=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_glib=OFF -DFEATURE_icu=OFF

# Qt's Turkish texts: the .qm files are the same on every system; Debian's package of this
# version holds them.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_tr.qm "$prefix/translations/"

# The compiler's runtime, which every program and DLL built here needs beside it.
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
mkdir -p "$prefix/runtime"
cp "$gcc_dir/libstdc++-6.dll" "$gcc_dir/libgcc_s_seh-1.dll" "$prefix/runtime/"
cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)" "$prefix/runtime/"
for f in "$prefix"/runtime/*.dll; do
    [ -s "$f" ] || { log "no $(basename "$f") from MinGW-w64"; exit 1; }
done

relocate_pkgconfig
rm -rf "$work"
touch "$prefix/.complete"
log "ready: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
