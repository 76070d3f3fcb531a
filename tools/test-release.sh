#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Two builds of one commit give the same bytes. Run after the main build:
#
#   tools/test-release.sh
#
# packs the Debian package from build/ into build/packages/ (with its
# SHA256SUMS, which must name it), then copies the sources into
# build-repro/src (another folder, so another path), builds there what the
# package holds (the VST3, the LV2, the Standalone, the render tool, the
# manual pages) without ccache, so that every object is compiled again,
# packs that too, and compares the LV2 bundle, the render tool and the
# package byte for byte. Where they differ, diffoscope's report goes to
# build-repro/logs/diffoscope-*.txt and one line names the file.
#
# The second build differs from the main one in what a second builder's
# would: it runs later, in another folder, under another time zone, locale
# and umask, with another HOME, and (when this runs as root) as another user
# (nobody). build/ takes its source date from the repository (the last
# commit's time, read by cmake/Reproducible.cmake); the second build, a copy
# without .git, is given SOURCE_DATE_EPOCH, which this script reads off the
# commit by other means (git cat-file), so that a wrong date on either side
# shows.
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
sums=$(sh tools/check-sums.sh build/packages "$MAIN_DEB" 2>&1) || fail "main package: $sums"
done_step

# The source date ------------------------------------------------------------

# What build/ was configured with, and where it took it from.
cpack_value() { sed -n "s/^set *(CPACK_SORVADINE_SOURCE_DATE_$1 \"\([^\"]*\)\")\$/\1/p" build/CPackConfig.cmake; }
MAIN_EPOCH=$(cpack_value EPOCH)
MAIN_FROM=$(cpack_value FROM)
[ -n "$MAIN_EPOCH" ] || fail "main package: build/CPackConfig.cmake holds no source date"

# The same date, read otherwise: the committer line of the commit object
# ("committer NAME <MAIL> SECONDS ZONE"), or, for sources without git, the
# time of CHANGELOG.md as a release archive keeps it.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    EPOCH=$(git cat-file commit HEAD | sed -n 's/^committer .* \([0-9][0-9]*\) [-+][0-9]\{4\}$/\1/p')
    EPOCH_FROM="the committer line of $(git rev-parse --short HEAD)"
    expected_from=git
else
    EPOCH=$(date -u -r CHANGELOG.md +%s)
    EPOCH_FROM="the time of CHANGELOG.md"
    expected_from=CHANGELOG.md
fi
[ -n "$EPOCH" ] || fail "source date: cannot read it from $EPOCH_FROM"
echo "release: source date: build/ took $MAIN_EPOCH from ${MAIN_FROM:-an unknown source};" \
    "the second build is given $EPOCH ($EPOCH_FROM)"
if [ "$MAIN_FROM" = "$expected_from" ]; then
    [ "$MAIN_EPOCH" = "$EPOCH" ] \
        || fail "source date: build/ took $MAIN_EPOCH from $MAIN_FROM, but $EPOCH_FROM says $EPOCH (configure build/ again, or see cmake/Reproducible.cmake)"
else
    # build/ was given a date (SOURCE_DATE_EPOCH in its environment): the
    # second build gets the same, and only the rest is compared.
    echo "release: note: build/ did not take its source date from the repository; the second build gets build/'s"
    EPOCH=$MAIN_EPOCH
fi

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
# Another time zone (13:45 ahead of UTC, no tzdata needed), another locale,
# another umask than this run's, a HOME of its own, and as root another
# user.
REPRO_TZ=XYZ-13:45
REPRO_LOCALE=$(locale -a 2>/dev/null | grep -v -i -x -E 'C|POSIX|C\.utf-?8' | head -n 1)
if [ -z "$REPRO_LOCALE" ]; then
    case "$(locale charmap 2>/dev/null)" in
        UTF-8) REPRO_LOCALE=POSIX ;;
        *) REPRO_LOCALE=C.UTF-8 ;;
    esac
fi
case "$(umask)" in
    *002) REPRO_UMASK=022 ;;
    *) REPRO_UMASK=002 ;;
esac
mkdir -p "$REPRO/home"
as_builder=""
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1 && getent passwd nobody >/dev/null; then
    chown -R nobody:nogroup "$REPRO/src" "$REPRO/home" 2>/dev/null \
        || chown -R nobody "$REPRO/src" "$REPRO/home"
    as_builder="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups --"
fi
# The main build's time: when it linked the render tool.
utc() { date -u -d "@$1" '+%F %T'; }
main_linked=$(stat -c %Y build/sorvadine-render)
repro_start=$(date +%s)
echo "release: main build linked the render tool $(utc "$main_linked") UTC" \
    "(TZ=${TZ:-unset}, LC_ALL=${LC_ALL:-unset} LANG=${LANG:-unset}, umask $(umask), user $(id -un), HOME=$HOME)"
echo "release: second build starts $(utc "$repro_start") UTC, $((repro_start - main_linked)) s after that link" \
    "(TZ=$REPRO_TZ, LC_ALL=$REPRO_LOCALE, umask $REPRO_UMASK, user $(if [ -n "$as_builder" ]; then echo nobody; else id -un; fi)," \
    "HOME=$REPRO/home)"
(
    cd "$REPRO/src" || exit 1
    umask "$REPRO_UMASK"
    export SOURCE_DATE_EPOCH="$EPOCH" CCACHE_DISABLE=1 TZ="$REPRO_TZ" LC_ALL="$REPRO_LOCALE" LANG="$REPRO_LOCALE" \
        HOME="$REPRO/home"
    $as_builder cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
        -DSORVADINE_BUILD_TESTS=OFF -DSORVADINE_BUILD_BENCH=OFF >"$LOGS/configure.log" 2>&1 \
        || { echo "release checks: second build: configuring failed (see $LOGS/configure.log)" >&2; exit 1; }
    grep -F "Source date:" "$LOGS/configure.log" | sed 's/^-- /release: second build: /'
    /usr/bin/time -f "second build: %e s wall, %U s user, %S s system" -o "$LOGS/time.txt" \
        $as_builder cmake --build build -j"$JOBS" --target Sorvadine_VST3 Sorvadine_LV2 Sorvadine_Standalone \
            sorvadine-render sorvadine-docs >"$LOGS/build.log" 2>&1 \
        || { echo "release checks: second build: the build failed (see $LOGS/build.log)" >&2; exit 1; }
    cat "$LOGS/time.txt"
    $as_builder cpack --config build/CPackConfig.cmake >"$LOGS/cpack-repro.log" 2>&1 \
        || { echo "release checks: second build: cpack failed (see $LOGS/cpack-repro.log)" >&2; exit 1; }
) || exit 1
sums=$(sh tools/check-sums.sh "$REPRO/src/build/packages" "$REPRO"/src/build/packages/sorvadine_*.deb 2>&1) \
    || fail "second build: $sums"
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
echo "release checks passed: $(basename "$MAIN_DEB") $(grep -F " $(basename "$MAIN_DEB")" build/packages/SHA256SUMS | cut -d' ' -f1)"
