#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, with the DLLs it needs on Wine's search path:
#   tools/wine-run.sh [--deps=DIR] PROGRAM.exe [ARGS...]
# DIR is the folder of tools/build-windows-deps.sh (default: $M47_WINDOWS_DEPS). The Wine prefix is
# $WINEPREFIX, else build/wineprefix of this checkout; a new one is set up on first use.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=${M47_WINDOWS_DEPS:-}
case "${1:-}" in
--deps=*)
    deps=${1#--deps=}
    shift
    ;;
esac

# Debian's wine64 keeps its programs in /usr/lib/wine (the package wine adds the wrappers in /usr/bin).
export PATH=$PATH:/usr/lib/wine
wine=$(command -v wine64 || command -v wine) || {
    echo "wine-run: no wine64 (Debian package wine64)" >&2
    exit 127
}
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Z: is the root of the Linux file system in every Wine prefix.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
if [ -n "$deps" ]; then
    export WINEPATH="$(windows_path "$deps/bin");$(windows_path "$deps/runtime")"
    export QT_PLUGIN_PATH=$(windows_path "$deps/plugins")
fi

# The first start of a prefix sets it up; runs started together wait for that.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$wine" wineboot --init >/dev/null 2>&1 || true
            wineserver -w
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
