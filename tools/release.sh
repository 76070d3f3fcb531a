#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The release set of the checked-out commit, in dist/:
#
#   sorvadine-<version>.tar.gz          the sources (git archive of the commit)
#   sorvadine_<version>_amd64.deb       build/packages/
#   sorvadine_<version>_arm64.deb       build-arm64/packages/ (tools/arm64.sh)
#   Sorvadine-<version>-win64.zip       build-windows/packages/ (tools/windows.sh)
#   Sorvadine-<version>-win64-setup.exe
#   RELEASE-NOTES.md                    this version's entry of CHANGELOG.md
#   SHA256SUMS                          the checksums of all the others
#
#   tools/release.sh [--no-build] [--allow-dirty]
#
# The version is the top CMakeLists.txt's project (VERSION). A package is
# taken from its tree when it was made from this commit: it is not older
# than the commit, and build/main-build.stamp (written by tools/test.sh's
# main build) names no other commit. Otherwise the part is built with the
# scripts that build it: cmake --build build --target package,
# tools/arm64.sh, tools/windows.sh. --no-build fails instead.
#
# The source tarball always holds the commit, whatever the working tree
# holds, while the packages are built from the working tree; so a tree with
# changes not committed (untracked files aside) is refused, unless
# --allow-dirty, which makes the set with a warning (the suite's dist stage
# uses it, for a run on work in progress).
#
# The tarball is reproducible: git archive gives every file the commit's
# time and a fixed order, and gzip -n leaves out its own name and time.
set -eu
cd "$(dirname "$0")/.."

usage="usage: tools/release.sh [--no-build] [--allow-dirty] [--help]"
build=yes
allow_dirty=no
for arg in "$@"; do
    case "$arg" in
        --no-build) build=no ;;
        --allow-dirty) allow_dirty=yes ;;
        --help | -h)
            sed -n '5,/^set -eu$/p' "$0" | sed '$d; s/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "release: unknown option '$arg' ($usage)" >&2
            exit 2
            ;;
    esac
done

die()
{
    echo "release: $*" >&2
    exit 1
}

version=$(sed -n 's/^project (Sorvadine VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || die "no version in the top CMakeLists.txt's project (Sorvadine VERSION ...)"
commit=$(git rev-parse HEAD) || die "not in a git checkout"
commit_time=$(git log -1 --format=%ct HEAD)

if ! git diff --quiet HEAD --; then
    [ "$allow_dirty" = yes ] \
        || die "the working tree has changes not committed (git status); commit them, or pass --allow-dirty"
    echo "release: WARNING: the working tree has changes not committed: the packages are built from it, the source tarball from $commit" >&2
fi

# fresh FILE [STAMP]: FILE exists, is not older than the commit, and STAMP,
# if there is one, names this commit (or, with changes allowed, none).
fresh()
{
    [ -s "$1" ] || return 1
    [ "$(stat -c %Y "$1")" -ge "$commit_time" ] || return 1
    if [ -n "${2:-}" ] && [ -s "$2" ]; then
        [ "$(cat "$2")" = "$commit" ] || return 1
    fi
    return 0
}

# part NAME BUILD_COMMAND FILE...: makes sure the files of one part are from
# this commit, building the part when they are not.
part()
{
    name=$1
    command=$2
    shift 2
    stale=""
    for file in "$@"; do
        stamp=""
        case "$file" in build/*) stamp=build/main-build.stamp ;; esac
        fresh "$file" "$stamp" || stale="$stale $file"
    done
    [ -n "$stale" ] || { echo "release: $name: reusing$(printf ' %s' "$@")"; return 0; }

    [ "$build" = yes ] || die "$name: missing, or not built from $commit:$stale (run without --no-build to build it)"
    echo "release: $name: building ($command)"
    sh -c "$command" || die "$name: '$command' failed"
    for file in "$@"; do
        [ -s "$file" ] || die "$name: '$command' made no $file"
    done
}

deb_amd64=build/packages/sorvadine_${version}_amd64.deb
deb_arm64=build-arm64/packages/sorvadine_${version}_arm64.deb
zip=build-windows/packages/Sorvadine-$version-win64.zip
setup=build-windows/packages/Sorvadine-$version-win64-setup.exe

# A tree that is not configured yet is configured as a packager would.
part amd64 "{ [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release; } && cmake --build build -j\$(nproc) --target package" "$deb_amd64"
part arm64 "./tools/arm64.sh" "$deb_arm64"
part windows "./tools/windows.sh" "$zip" "$setup"

# Made in a folder beside dist/ and moved in place at the end, so that a
# failed run leaves no half set.
rm -rf dist.part
mkdir dist.part

tarball="sorvadine-$version.tar.gz"
git archive --format=tar --prefix="sorvadine-$version/" "$commit" | gzip -n -9 >"dist.part/$tarball"

# This version's entry: from its heading to the next one.
awk -v version="$version" '
    /^## / { inside = ($2 == version) }
    inside { print }
' CHANGELOG.md >dist.part/notes.tmp
[ -s dist.part/notes.tmp ] || die "CHANGELOG.md has no entry '## $version ...'"
{
    sed -n '1s/^## /# Sorvadine /p' dist.part/notes.tmp
    sed '1d' dist.part/notes.tmp
} >dist.part/RELEASE-NOTES.md
rm dist.part/notes.tmp

for file in "$deb_amd64" "$deb_arm64" "$zip" "$setup"; do
    cp "$file" dist.part/
done

files="$tarball $(basename "$deb_amd64") $(basename "$deb_arm64") $(basename "$zip") $(basename "$setup") RELEASE-NOTES.md"
# shellcheck disable=SC2086 # one word per file
(cd dist.part && sha256sum -- $files >SHA256SUMS)

rm -rf dist
mv dist.part dist
echo "release: the set of Sorvadine $version ($commit) is in dist/:"
(cd dist && ls -l)
