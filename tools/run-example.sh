#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and converts the bundled examples.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target m47conv

out=build/examples-out
mkdir -p "$out"
conv=build/release/cli/m47conv
# Coordinate lists are read in the layout of the chosen coordinate type, as in the program.
"$conv" -o "$out" examples/ada.m47 examples/parsel.gsi examples/kadastro.ncn
"$conv" -o "$out" --coord xyz examples/yol.xyz
"$conv" -o "$out" --coord nkt examples/bina.nkt
echo "Çıktılar: $(cd "$out" && pwd)"
