#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the Debian package from the install rules, unpacks it into a scratch
# root and checks that every part is where hosts and desktops look for it and
# works from there.
#   check-package.sh <build dir> <scratch dir> [cpack]
set -eu

build=$1
scratch=$(mkdir -p "$2" && cd "$2" && pwd)
cpack=${3:-cpack}

uri="https://sorvadine.org/plugins/sorvadine"
arch=$(uname -m)

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "${scratch:?}"/*

# CPack's install step rewrites the build tree's install manifest; keep the
# one a real install left there, so that it can still be used to uninstall.
manifest="$build/install_manifest.txt"
if [ -f "$manifest" ]; then
    cp "$manifest" "$scratch/saved_manifest.txt"
    trap 'cp "$scratch/saved_manifest.txt" "$manifest"' EXIT
else
    trap 'rm -f "$manifest"' EXIT
fi

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack could not build the package"
fi

set -- "$scratch"/out/sorvadine_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one sorvadine_*.deb in $scratch/out, found: $*"
deb=$1
echo "package: $(basename "$deb")"

# Control fields ----------------------------------------------------------

field()
{
    dpkg-deb --field "$deb" "$1"
}

[ "$(field Package)" = sorvadine ] || fail "package name is '$(field Package)'"
[ "$(field Section)" = sound ]     || fail "section is '$(field Section)'"
[ -n "$(field Maintainer)" ]       || fail "no maintainer"
[ -n "$(field Description)" ]      || fail "no description"

# The dependencies come from dpkg-shlibdeps, so they name the libraries the
# binaries really link.
depends=$(field Depends)
echo "depends: $depends"
for library in libc6 libstdc++6; do
    case ", $depends," in
        *", $library "*|*", $library,"*) ;;
        *) fail "Depends lacks $library: $depends" ;;
    esac
done

# Files in place ----------------------------------------------------------

root="$scratch/root"
dpkg -x "$deb" "$root"
usr="$root/usr"

vst3="$usr/lib/vst3/Sorvadine.vst3/Contents/$arch-linux/Sorvadine.so"
[ -f "$vst3" ] || fail "VST3 binary missing: $vst3"
nm -D --defined-only "$vst3" | grep -qw GetPluginFactory || fail "VST3 binary exports no GetPluginFactory"

lv2="$usr/lib/lv2/Sorvadine.lv2"
for file in manifest.ttl dsp.ttl; do
    [ -f "$lv2/$file" ] || fail "LV2 bundle lacks $file"
done
lv2binary=$(find "$lv2" -maxdepth 1 -name '*.so' | head -n 1)
[ -n "$lv2binary" ] || fail "LV2 bundle holds no shared object"

for program in sorvadine sorvadine-render; do
    [ -x "$usr/bin/$program" ] || fail "program missing: /usr/bin/$program"
done

# Every library that the binaries need is on this system.
for binary in "$vst3" "$lv2binary" "$usr/bin/sorvadine" "$usr/bin/sorvadine-render"; do
    if ldd "$binary" | grep -q "not found"; then
        ldd "$binary" >&2
        fail "unresolved libraries in $binary"
    fi
done

# Desktop entry and icon --------------------------------------------------

desktop="$usr/share/applications/sorvadine.desktop"
icon="$usr/share/icons/hicolor/scalable/apps/sorvadine.svg"
[ -f "$desktop" ] || fail "desktop entry missing"
[ -f "$icon" ]    || fail "icon missing"

desktop-file-validate "$desktop" || fail "desktop entry does not validate"
grep -qx "Exec=sorvadine" "$desktop"  || fail "desktop entry does not start /usr/bin/sorvadine"
grep -qx "Icon=sorvadine" "$desktop"  || fail "desktop entry does not name the installed icon"
grep -q "^Categories=.*Midi;" "$desktop" || fail "desktop entry lacks the Midi category"
xmllint --noout "$icon" || fail "icon is not well-formed SVG"

# LV2: found and described by a host library ------------------------------

LV2_PATH="$usr/lib/lv2"
export LV2_PATH

lv2ls | grep -qxF "$uri" || { lv2ls >&2; fail "lv2ls does not list $uri"; }

lv2info "$uri" >"$scratch/lv2info.txt" 2>&1 || { cat "$scratch/lv2info.txt" >&2; fail "lv2info failed"; }

# The binary lilv found is the one in the unpacked bundle.
grep -q "Binary: *file://$lv2binary\$" "$scratch/lv2info.txt" \
    || { cat "$scratch/lv2info.txt" >&2; fail "lv2info does not name $lv2binary as the binary"; }

# Hosts file it as a MIDI plug-in. lilv names the class only with LV2's core
# vocabulary on the path, so that bundle is put beside the unpacked one.
mkdir "$scratch/core"
ln -s /usr/lib/lv2/core.lv2 "$scratch/core/core.lv2"
LV2_PATH="$usr/lib/lv2:$scratch/core" lv2info "$uri" 2>&1 | grep -q "^[[:space:]]*Class: *MIDI Plugin\$" \
    || { LV2_PATH="$usr/lib/lv2:$scratch/core" lv2info "$uri" >&2; fail "lv2info does not give the class MIDI Plugin"; }

# The atom ports lilv reports, as "InputPort in" and "OutputPort out".
atomPorts=$(awk '
    function flush() { if (atom && direction != "" && symbol != "") print direction, symbol }
    /^[[:space:]]*Port [0-9]+:/        { flush(); atom = 0; direction = ""; symbol = ""; next }
    /atom#AtomPort/                    { atom = 1 }
    /lv2core#InputPort/                { direction = "InputPort" }
    /lv2core#OutputPort/               { direction = "OutputPort" }
    /^[[:space:]]*Symbol:/             { symbol = $2 }
    END                                { flush() }
' "$scratch/lv2info.txt")

# lv2info does not show which events a port carries; the bundle's data does.
midiSymbols=$(n=0; for ttl in "$lv2"/*.ttl; do
    n=$((n + 1))
    serdi -i turtle -o ntriples -p "f$n" "$ttl"
done | awk '
    $2 == "<http://lv2plug.in/ns/ext/atom#supports>" && $3 == "<http://lv2plug.in/ns/ext/midi#MidiEvent>" { midi[$1] = 1 }
    $2 == "<http://lv2plug.in/ns/lv2core#symbol>" { gsub (/"/, "", $3); symbol[$1] = $3 }
    END { for (node in midi) if (node in symbol) print symbol[node] }
')

hasMidiPort()
{
    echo "$atomPorts" | while read -r direction symbol; do
        if [ "$direction" = "$1" ] && echo "$midiSymbols" | grep -qx "$symbol"; then
            echo yes
        fi
    done | grep -q yes
}

hasMidiPort InputPort  || { cat "$scratch/lv2info.txt" >&2; fail "no MIDI input port (atom ports: $atomPorts; MIDI: $midiSymbols)"; }
hasMidiPort OutputPort || { cat "$scratch/lv2info.txt" >&2; fail "no MIDI output port (atom ports: $atomPorts; MIDI: $midiSymbols)"; }

# The documentation: the README's links and pictures resolve -------------

. "$(dirname "$0")/check-doc-links.sh"
check_doc_links "$usr/share/doc/sorvadine" "the package"

# The render tool runs from the unpacked package --------------------------

params=$("$usr/bin/sorvadine-render" --list-params) || fail "sorvadine-render --list-params failed"
count=$(printf '%s\n' "$params" | grep -c .)
[ "$count" -eq 20 ] || { printf '%s\n' "$params" >&2; fail "--list-params printed $count lines, not 20"; }

echo "package checks passed"
