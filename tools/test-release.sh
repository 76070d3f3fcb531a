#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Two builds of one commit give the same bytes. Run after the main build:
#
#   tools/test-release.sh
#
# packs the Debian package from build/ into build/packages/ (with its
# SHA256SUMS), then copies the sources into build-repro/src (another
# folder, so another path), builds there what the package holds (the VST3,
# the LV2, the Standalone, the render tool, the manual pages) without ccache,
# so that every object is compiled again, packs that too, and compares the
# LV2 bundle, the render tool and the package byte for byte. Where they
# differ, diffoscope's report goes to build-repro/logs/diffoscope-*.txt and
# one line names the file. Both builds take their source date from
# build/'s configuration, so the second one is made at another time but
# says the same time.
set -u
cd "$(dirname "$0")/.." || exit 1
ROOT=$PWD
REPRO="$ROOT/build-repro"
LOGS="$REPRO/logs"
JOBS=${JOBS:-$(nproc)}

fail()
{
    echo "release checks: $*" >&2
    exit 1
}

# step NAME: notes the start of a step; done_step prints its time.
step()
{
    STEP=$1
    STEP_T0=$(date +%s)
    echo "== release: $STEP"
}
done_step()
{
    echo "== release: $STEP: $(($(date +%s) - STEP_T0)) s"
}

T0=$(date +%s)
[ -f build/CPackConfig.cmake ] || fail "main package: build/ is not configured (the main build runs first)"
for tool in cpack cmake diffoscope sha256sum; do
    command -v "$tool" >/dev/null 2>&1 || fail "tools: $tool is missing (tools/install-deps.sh --tests)"
done

rm -rf "$REPRO"
mkdir -p "$REPRO/src" "$LOGS"

# The main package -------------------------------------------------------

# CPack's install step rewrites the build tree's install manifest; the one
# a real install left there is put back.
manifest="$ROOT/build/install_manifest.txt"
if [ -f "$manifest" ]; then
    cp "$manifest" "$REPRO/saved_manifest.txt"
    trap 'cp "$REPRO/saved_manifest.txt" "$manifest"' EXIT
else
    trap 'rm -f "$manifest"' EXIT
fi

step "package from build/"
rm -rf build/packages
cpack --config build/CPackConfig.cmake >"$LOGS/cpack-main.log" 2>&1 \
    || { cat "$LOGS/cpack-main.log" >&2; fail "main package: cpack failed on build/ (see $LOGS/cpack-main.log)"; }
set -- build/packages/sorvadine_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "main package: expected one sorvadine_*.deb in build/packages, found: $*"
MAIN_DEB=$ROOT/$1
(cd build/packages && sha256sum --check --quiet SHA256SUMS) >/dev/null 2>&1 \
    || fail "main package: build/packages/SHA256SUMS is missing or does not match $(basename "$MAIN_DEB")"
done_step

EPOCH=$(sed -n 's/^set *(CPACK_SORVADINE_SOURCE_DATE_EPOCH "\([0-9]*\)")$/\1/p' build/CPackConfig.cmake)
[ -n "$EPOCH" ] || fail "main package: build/CPackConfig.cmake holds no source date"

# The second build ---------------------------------------------------------

# The files the checkout holds, as they are now (tracked and new ones, not
# ignored build folders); without git, everything but the build folders.
step "copy the sources to build-repro/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard \
        | tar --null --files-from=- --ignore-failed-read -cf - 2>"$LOGS/copy.log" \
        | tar -xf - -C "$REPRO/src"
else
    tar --exclude='./build*' --exclude=./out --exclude=./.git -cf - . | tar -xf - -C "$REPRO/src"
fi
[ -f "$REPRO/src/CMakeLists.txt" ] || fail "copy: build-repro/src/CMakeLists.txt is missing"
done_step

step "build the packaged targets again, without ccache"
(
    cd "$REPRO/src" || exit 1
    export SOURCE_DATE_EPOCH="$EPOCH" CCACHE_DISABLE=1
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
        -DSORVADINE_BUILD_TESTS=OFF -DSORVADINE_BUILD_BENCH=OFF >"$LOGS/configure.log" 2>&1 \
        || { echo "release checks: second build: configuring failed (see $LOGS/configure.log)" >&2; exit 1; }
    /usr/bin/time -f "second build: %e s wall, %U s user, %S s system" -o "$LOGS/time.txt" \
        cmake --build build -j"$JOBS" --target Sorvadine_VST3 Sorvadine_LV2 Sorvadine_Standalone \
            sorvadine-render sorvadine-docs >"$LOGS/build.log" 2>&1 \
        || { echo "release checks: second build: the build failed (see $LOGS/build.log)" >&2; exit 1; }
    cat "$LOGS/time.txt"
    cpack --config build/CPackConfig.cmake >"$LOGS/cpack-repro.log" 2>&1 \
        || { echo "release checks: second build: cpack failed (see $LOGS/cpack-repro.log)" >&2; exit 1; }
) || exit 1
done_step

# The comparison -----------------------------------------------------------

step "compare"
REPRO_BUILD="$REPRO/src/build"
set -- "$REPRO_BUILD"/packages/sorvadine_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "second build: expected one sorvadine_*.deb in build-repro/src/build/packages"
REPRO_DEB=$1

LV2=Sorvadine_artefacts/Release/LV2/Sorvadine.lv2
differs=""
# same NAME A B: compares two files or folders; on a difference, writes
# diffoscope's report and remembers the first file that differs.
same()
{
    if [ -d "$2" ]; then
        firstDiff=$(diff -rq "$2" "$3" 2>&1 | head -n 1)
    else
        firstDiff=$(cmp "$2" "$3" 2>&1 | head -n 1)
    fi
    [ -z "$firstDiff" ] && { echo "same: $1"; return 0; }

    report="$LOGS/diffoscope-$1.txt"
    timeout 600 diffoscope --text "$report" "$2" "$3" >/dev/null 2>&1 || true
    # The innermost file diffoscope names first is the one that differs.
    inner=$(grep -E '^[│ ]*├── ' "$report" 2>/dev/null | grep -v -E '(file list|md5sums|\.tar)' | head -n 1 | sed -E 's/^[│ ]*├── //')
    echo "differs: $1 (${inner:-$firstDiff}); diffoscope's report: $report"
    [ -n "$differs" ] || differs="$1: ${inner:-$firstDiff} (see $report)"
}

same lv2-bundle "$ROOT/build/$LV2" "$REPRO_BUILD/$LV2"
same render-tool "$ROOT/build/sorvadine-render" "$REPRO_BUILD/sorvadine-render"
same debian-package "$MAIN_DEB" "$REPRO_DEB"
done_step

echo "== release: $(($(date +%s) - T0)) s in all"
[ -z "$differs" ] || fail "reproducibility: $differs"
echo "release checks passed: $(basename "$MAIN_DEB") $(cut -d' ' -f1 build/packages/SHA256SUMS)"
