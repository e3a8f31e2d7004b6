#!/usr/bin/env bash
# Installs what building and testing M47Format needs on Debian 12 (run as root, or with sudo).
set -euo pipefail

packages=(
    build-essential cmake git pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
    libzip-dev libtinyxml2-dev
    xvfb xauth locales clang-format-14
    clang
    python3-ezdxf
    g++-mingw-w64-x86-64-posix googletest wine64 nsis
    desktop-file-utils xdg-utils libfile-mimeinfo-perl shared-mime-info man-db
)

. "$(dirname "$0")/lib.sh"
install_missing "${packages[@]}"

# The number tests also run under a Turkish locale (comma as decimal separator).
if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
    as_root sed -i 's/^# *tr_TR.UTF-8 UTF-8/tr_TR.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^tr_TR.UTF-8 UTF-8' /etc/locale.gen || echo 'tr_TR.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi

# The independent DWG readers the drawing file tests run (npm packages, into build/drawing-readers).
bash "$(dirname "$0")/install-drawing-readers.sh"
