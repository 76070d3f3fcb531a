#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The arm64 Debian package against the amd64 one made from build/: the same
# control fields apart from the architecture and the sizes, dependencies on
# the same packages, which Debian 12 arm64 has and apt resolves, the same
# files (the VST3 binary in its aarch64-linux folder instead of
# x86_64-linux), every file that is not a program byte for byte the same (the
# LV2 bundle's Turtle files among them), and every program an arm64 one.
#
#   tests/arm64/package.sh
#
# Needs build-arm64/packages/sorvadine_*_arm64.deb (tools/arm64.sh) and the
# x86-64 build in build/, from which CPack makes the amd64 package here.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "package: $*" >&2; exit 1; }

[ -f "$ROOT/build/CPackConfig.cmake" ] || fail "no x86-64 build in build/ (the main build makes it)"

. "$ROOT/tests/arm64/qemu.sh"
unpack_package
ARM=$PACKAGE
ARM_ROOT=$PACKAGE_ROOT
echo "package: $(basename "$ARM"), $(stat -c %s "$ARM") bytes"

# The amd64 package, made from build/ as the packaging test makes it: CPack's
# install step rewrites the build tree's install manifest, which is put back.
manifest="$ROOT/build/install_manifest.txt"
if [ -f "$manifest" ]; then
    cp "$manifest" "$SCRATCH/saved_manifest.txt"
    trap 'cp "$SCRATCH/saved_manifest.txt" "$manifest"; rm -rf "$SCRATCH"' EXIT
else
    trap 'rm -f "$manifest"; rm -rf "$SCRATCH"' EXIT
fi
cpack --config "$ROOT/build/CPackConfig.cmake" -B "$SCRATCH/amd64" >"$SCRATCH/cpack.log" 2>&1 \
    || { cat "$SCRATCH/cpack.log" >&2; fail "cpack could not make the amd64 package from build/"; }
set -- "$SCRATCH"/amd64/sorvadine_*_amd64.deb
[ $# = 1 ] && [ -f "$1" ] || fail "cpack made no sorvadine_*_amd64.deb from build/"
AMD=$1
AMD_ROOT="$SCRATCH/amd64-root"
dpkg-deb -x "$AMD" "$AMD_ROOT"

# Control fields -------------------------------------------------------------

[ "$(dpkg-deb -f "$ARM" Architecture)" = arm64 ] || fail "Architecture is '$(dpkg-deb -f "$ARM" Architecture)', not arm64"

# Everything but the architecture, the installed size and the dependencies'
# versions is the same.
control() { dpkg-deb -f "$1" | grep -v -e '^Architecture:' -e '^Installed-Size:' -e '^Depends:'; }
control "$AMD" >"$SCRATCH/amd64.control"
control "$ARM" >"$SCRATCH/arm64.control"
diff "$SCRATCH/amd64.control" "$SCRATCH/arm64.control" >"$SCRATCH/control.diff" \
    || { cat "$SCRATCH/control.diff" >&2; fail "the control fields differ from the amd64 package's (amd64 <, arm64 >)"; }

names() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | grep -v '^$' | sort -u; }
depends=$(dpkg-deb -f "$ARM" Depends)
echo "package: Depends: $depends"
[ "$(names "$AMD")" = "$(names "$ARM")" ] \
    || fail "the arm64 package depends on other packages than the amd64 one: '$depends' against '$(dpkg-deb -f "$AMD" Depends)'"

# Debian 12 arm64 has every package named, in versions that satisfy the
# dependencies: apt plans the install on an arm64 system with nothing
# installed (an empty dpkg status), from the arm64 package lists that
# tools/arm64.sh fetched.
: >"$SCRATCH/status"
if ! apt-get install --simulate -o Dir::State::status="$SCRATCH/status" \
        -o APT::Architecture=arm64 -o APT::Architectures::=arm64 \
        "$ARM" >"$SCRATCH/apt.log" 2>&1; then
    cat "$SCRATCH/apt.log" >&2
    fail "apt-get cannot resolve the arm64 package's dependencies on an arm64 system"
fi
grep -q '^Inst sorvadine ' "$SCRATCH/apt.log" || { cat "$SCRATCH/apt.log" >&2; fail "apt-get did not plan to install sorvadine"; }
echo "package: apt-get --simulate on an empty arm64 system installs it with $(grep -c '^Inst ' "$SCRATCH/apt.log") packages"

# Files ----------------------------------------------------------------------

# The paths, with the VST3 architecture folder of the other package.
listing() { dpkg-deb -c "$1" | awk '{ print $1, $6 }' | sed 's|/x86_64-linux/|/aarch64-linux/|' | sort; }
listing "$AMD" >"$SCRATCH/amd64.files"
listing "$ARM" >"$SCRATCH/arm64.files"
diff "$SCRATCH/amd64.files" "$SCRATCH/arm64.files" >"$SCRATCH/files.diff" \
    || { cat "$SCRATCH/files.diff" >&2; fail "the files or their modes differ from the amd64 package's (amd64 <, arm64 >)"; }

vst3="usr/lib/vst3/Sorvadine.vst3/Contents/aarch64-linux/Sorvadine.so"
[ -f "$ARM_ROOT/$vst3" ] || fail "VST3 binary missing: /$vst3"
aarch64-linux-gnu-nm -D --defined-only "$ARM_ROOT/$vst3" | grep -qw GetPluginFactory \
    || fail "the VST3 binary exports no GetPluginFactory"

elves=0
cd "$ARM_ROOT"
find . -type f | sort >"$SCRATCH/arm64.paths"
while read -r path; do
    path=${path#./}
    if [ "$(head -c 4 "$path" | od -An -c | tr -d ' ')" = 177ELF ]; then
        # Every program and shared object is 64-bit ARM, little-endian.
        header=$(readelf -h "$path") || fail "readelf cannot read /$path"
        echo "$header" | grep -q 'Class: *ELF64' || fail "/$path is no 64-bit ELF file"
        echo "$header" | grep -q 'Machine: *AArch64' \
            || fail "/$path is built for $(echo "$header" | sed -n 's/^ *Machine: *//p'), not AArch64"
        echo "package: $(stat -c %s "$path") bytes  /$path ($(file -b "$path" | cut -d, -f1-2))"
        elves=$((elves + 1))
        continue
    fi
    other="$AMD_ROOT/$(echo "$path" | sed 's|/aarch64-linux/|/x86_64-linux/|')"
    # Compressed files (the changelog) are compared by what they hold.
    case "$path" in
        *.gz) zcat "$path" >"$SCRATCH/a.txt" && zcat "$other" >"$SCRATCH/b.txt" \
                  && cmp -s "$SCRATCH/a.txt" "$SCRATCH/b.txt" ;;
        *) cmp -s "$path" "$other" ;;
    esac || { diff "$other" "$path" | head -n 10 >&2; fail "/$path differs from the amd64 package's"; }
done <"$SCRATCH/arm64.paths"
cd /
[ "$elves" -ge 4 ] || fail "only $elves ELF files in the package: the plug-ins and programs are not all there"

# LV2: a host library finds and describes the bundle -------------------------

if command -v lv2info >/dev/null 2>&1; then
    uri="https://sorvadine.org/plugins/sorvadine"
    LV2_PATH="$ARM_ROOT/usr/lib/lv2" lv2info "$uri" >"$SCRATCH/lv2info.txt" 2>&1 \
        || { cat "$SCRATCH/lv2info.txt" >&2; fail "lv2info does not know $uri in the arm64 bundle"; }
    grep -q "Binary: *file://$ARM_ROOT/usr/lib/lv2/Sorvadine.lv2/" "$SCRATCH/lv2info.txt" \
        || { cat "$SCRATCH/lv2info.txt" >&2; fail "lv2info names no binary in the arm64 bundle"; }
fi

# The packaged render tool plays under qemu (the bundles are loaded by the
# validation host, the stream compared by render-matches-x86-64.sh).
on_arm64 "$ARM_ROOT/usr/bin/sorvadine-render" --seconds 2 --set notesPerSecond=20 --set C_Bool=1 >"$SCRATCH/render.out" 2>&1 \
    || { cat "$SCRATCH/render.out" >&2; fail "the packaged render tool does not run under qemu"; }
grep -Eq '^notes: [1-9]' "$SCRATCH/render.out" || { cat "$SCRATCH/render.out" >&2; fail "the packaged render tool played no note"; }

# The release checks of the amd64 package hold for this one too: lintian
# without an error, a warning or a hardening tag, hardening-check on every
# program and plug-in, and its line in SHA256SUMS beside it.
sh "$ROOT/tests/packaging/check-lintian.sh" "$(dirname "$ARM")" "$(dpkg-deb -f "$AMD" Version)" >"$SCRATCH/lintian.out" 2>&1 \
    || { cat "$SCRATCH/lintian.out" >&2; fail "the arm64 package fails the release checks (lintian, hardening-check, SHA256SUMS)"; }

echo "package: the arm64 package matches the amd64 one ($elves arm64 ELF files)"
