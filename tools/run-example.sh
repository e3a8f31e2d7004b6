#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and opens the bundled example in m47format.
# Without a display it converts the examples with m47conv instead, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target m47format m47conv

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/release/app/m47format examples/ada.m47
fi

echo "Ekran bulunamadı: m47format açılamıyor, örnekler m47conv ile çevriliyor."
out=build/examples-out
mkdir -p "$out"
conv=build/release/cli/m47conv
# Coordinate lists are read in the layout of the chosen coordinate type, as in the program.
"$conv" -o "$out" examples/ada.m47 examples/parsel.gsi examples/kadastro.ncn
"$conv" -o "$out" --coord xyz examples/yol.xyz
"$conv" -o "$out" --coord nkt examples/bina.nkt
echo "Çıktılar: $(cd "$out" && pwd)"
