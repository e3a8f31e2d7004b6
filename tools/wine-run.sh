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

# Wine hands no QT_* variable of the Linux environment to Windows programs; the user's environment
# in the prefix's registry reaches them. It is written when the variables differ from the last run.
qt_environment=$(env | grep '^QT_' | sort || true)
stamp=$WINEPREFIX/.qt-environment
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    # Wine's services started here live on: they must not inherit the lock (9>&-).
    # The first start of a prefix sets it up; runs started together wait for that. Without a display
    # Wine's null driver still lets programs make their hidden windows.
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$wine" wineboot --init >/dev/null 2>&1 9>&- || true
        if [ -z "${DISPLAY:-}" ]; then
            "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1 9>&-
        fi
    fi
    if [ "$qt_environment" != "$(cat "$stamp" 2>/dev/null)" ]; then
        while IFS= read -r old; do
            [ -n "$old" ] && "$wine" reg delete 'HKCU\Environment' /v "${old%%=*}" /f >/dev/null 2>&1 9>&- || true
        done <"$stamp" 2>/dev/null || true
        while IFS= read -r line; do
            [ -n "$line" ] && "$wine" reg add 'HKCU\Environment' /v "${line%%=*}" /d "${line#*=}" /f >/dev/null 2>&1 9>&-
        done <<<"$qt_environment"
        printf '%s' "$qt_environment" >"$stamp"
    fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
