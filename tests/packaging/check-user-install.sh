#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# A per-user install (prefix ~/.local) puts the plug-ins into the folders that
# hosts scan for one user, ~/.vst3 and ~/.lv2, and the programs into
# ~/.local/bin. Runs against a scratch home folder.
#   check-user-install.sh <build dir> <scratch home> [cmake]
set -eu

build=$1
home=$2
cmake=${3:-cmake}

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$home"
mkdir -p "$home"

# cmake --install rewrites the build tree's install manifest; keep the one a
# real install left there, so that it can still be used to uninstall.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then
    cp "$manifest" "$home/saved_manifest.txt"
    trap 'mv "$home/saved_manifest.txt" "$manifest"' EXIT
else
    trap 'rm -f "$manifest"' EXIT
fi

HOME=$(cd "$home" && pwd)
export HOME

if ! "$cmake" --install "$build" --prefix "$HOME/.local" >"$HOME/install.log" 2>&1; then
    cat "$HOME/install.log" >&2
    fail "cmake --install failed"
fi

arch=$(uname -m)

for path in \
    ".vst3/Sorvadine.vst3/Contents/$arch-linux/Sorvadine.so" \
    ".lv2/Sorvadine.lv2/manifest.ttl" \
    ".lv2/Sorvadine.lv2/dsp.ttl" \
    ".local/bin/sorvadine" \
    ".local/bin/sorvadine-render" \
    ".local/share/applications/sorvadine.desktop" \
    ".local/share/icons/hicolor/scalable/apps/sorvadine.svg"
do
    [ -e "$HOME/$path" ] || fail "missing after a per-user install: ~/$path"
done

[ -n "$(find "$HOME/.lv2/Sorvadine.lv2" -maxdepth 1 -name '*.so')" ] \
    || fail "the LV2 bundle in ~/.lv2 holds no shared object"
grep -q "a lv2:Plugin , lv2:MIDIPlugin ;" "$HOME/.lv2/Sorvadine.lv2/manifest.ttl" \
    || fail "the installed LV2 manifest lost the MIDI plug-in class"

# The documentation, with the README's links and pictures resolving.
. "$(dirname "$0")/check-doc-links.sh"
check_doc_links "$HOME/.local/share/doc/sorvadine" "the per-user install"

# Nothing lands where only a system-wide install belongs.
for path in .local/lib/vst3 .local/lib/lv2; do
    [ ! -e "$HOME/$path" ] || fail "per-user install wrote ~/$path"
done

# Every installed file is in the manifest, so it can be removed again.
grep -qF "$HOME/.lv2/Sorvadine.lv2/manifest.ttl" "$manifest" || fail "the LV2 bundle is not in $manifest"

echo "per-user install checks passed"
