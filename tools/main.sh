#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# From a fresh clone to a working install: installs what the build needs,
# builds the plug-ins, installs them for the current user (VST3 into ~/.vst3,
# LV2 into ~/.lv2, the Standalone program and sorvadine-render into
# ~/.local/bin) and renders a short demo to out/demo.mid.
set -eu
cd "$(dirname "$0")/.."

./tools/install-deps.sh

# The tests and benchmarks need tools that only tools/test.sh installs.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
    -DSORVADINE_BUILD_TESTS=OFF -DSORVADINE_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)" --target Sorvadine_VST3 Sorvadine_LV2 Sorvadine_Standalone sorvadine-render sorvadine-docs

# A prefix of ~/.local sends the plug-in bundles to ~/.vst3 and ~/.lv2.
cmake --install build --prefix "$HOME/.local"

# Desktops pick the new launcher up at once where the tool is there.
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$HOME/.local/share/applications" || true
fi

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Sorvadine.vst3"
echo "  LV2         $HOME/.lv2/Sorvadine.lv2"
echo "  Standalone  $HOME/.local/bin/sorvadine"
echo "  Renderer    $HOME/.local/bin/sorvadine-render"
echo

# Eight seconds of a C, E, G, A pattern, six notes a second.
mkdir -p out
"$HOME/.local/bin/sorvadine-render" --seconds 8 \
    --set notesPerSecond=6 --set noteLength=0.4 \
    --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A_Bool=1 \
    --midi out/demo.mid

echo
echo "Demo written to out/demo.mid"
