#!/usr/bin/env bash
# Sets up the machine, builds the dev configuration (sanitizers, warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

# Sources stay in the project's format (clang-format 14, as Debian 12 ships it).
unformatted=0
if git rev-parse --git-dir >/dev/null 2>&1; then
    unformatted=$(git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run 2>&1 | grep -c 'warning:' || true)
fi
if [ "$unformatted" != "0" ]; then
    git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run 2>&1 | grep 'warning:' | cut -d: -f1 | sort -u
    echo "Biçim: yukarıdaki dosyalar clang-format-14 ile biçimlenmeli." >&2
    exit 1
fi

cmake --preset dev
cmake --build --preset dev -j"$(nproc)"
ctest --preset dev -j"$(nproc)"

# The fuzz targets with libFuzzer (clang), a few seconds each beside their seed corpus.
cmake --preset fuzz
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz

# The Debian package, built, installed, checked and removed (the Windows program: tools/windows-check.sh).
bash tools/delivery-test.sh build/dev/cli/m47conv
