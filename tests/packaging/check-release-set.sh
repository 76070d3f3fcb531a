#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The release set that tools/release.sh makes is complete: each file there
# and not empty, SHA256SUMS names every other file and nothing else, and
# every checksum holds; the tarball unpacks into sorvadine-<version>/ and
# the notes are this version's.
#   check-release-set.sh <dist folder> <version>
set -eu

dist=$1
version=$2

fail()
{
    echo "FAIL: check-release-set.sh: $*" >&2
    exit 1
}

expected="sorvadine-$version.tar.gz
sorvadine_${version}_amd64.deb
sorvadine_${version}_arm64.deb
Sorvadine-$version-win64.zip
Sorvadine-$version-win64-setup.exe
RELEASE-NOTES.md"

# The lines of $1 on one line.
words() { printf '%s\n' "$1" | paste -sd ' ' -; }

[ -d "$dist" ] || fail "no folder $dist"
for file in $expected SHA256SUMS; do
    [ -s "$dist/$file" ] || fail "$dist/$file is missing or empty"
done

present=$(find "$dist" -mindepth 1 -maxdepth 1 ! -name SHA256SUMS -printf '%f\n' | sort)
[ "$present" = "$(echo "$expected" | sort)" ] \
    || fail "$dist holds $(words "$present"), not $(words "$expected")"

named=$(sed 's/^[0-9a-f]\{64\}  //' "$dist/SHA256SUMS" | sort)
[ "$named" = "$(echo "$expected" | sort)" ] \
    || fail "$dist/SHA256SUMS names $(words "$named"), not $(words "$expected")"

# One line for each file, and every one of them holds.
# shellcheck disable=SC2086 # one file name a word
sums=$(sh "$(dirname "$0")/../../tools/check-sums.sh" "$dist" $expected 2>&1) || fail "$sums"

top=$(tar -tzf "$dist/sorvadine-$version.tar.gz" | cut -d/ -f1 | sort -u)
[ "$top" = "sorvadine-$version" ] || fail "sorvadine-$version.tar.gz unpacks into '$(words "$top")', not sorvadine-$version/"
tar -tzf "$dist/sorvadine-$version.tar.gz" | grep -qx "sorvadine-$version/CMakeLists.txt" \
    || fail "sorvadine-$version.tar.gz holds no CMakeLists.txt"

head -n 1 "$dist/RELEASE-NOTES.md" | grep -q "^# Sorvadine $version\b" \
    || fail "RELEASE-NOTES.md does not start with '# Sorvadine $version': $(head -n 1 "$dist/RELEASE-NOTES.md")"

for deb in amd64 arm64; do
    got=$(dpkg-deb --field "$dist/sorvadine_${version}_$deb.deb" Version Architecture | tr '\n' ' ')
    case "$got" in
        "Version: $version"*"Architecture: $deb ") ;;
        *) fail "sorvadine_${version}_$deb.deb is $got" ;;
    esac
done

echo "release set: complete, every checksum holds ($dist)"
