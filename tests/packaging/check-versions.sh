#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Both programs tell the project's version, the Standalone without a
# display, and so do the newest entry of the changelog and the manual pages.
#   check-versions.sh <version> <sorvadine-render> <Standalone program>
#                     <Debian changelog> <man page>...
set -eu

version=$1
render=$2
standalone=$3
changelog=$4
shift 4

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

check()
{
    expected=$1
    shift
    # No display: the Standalone must answer before it opens a window.
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$@" 2>&1) || fail "$* --version exited with an error: $got"
    [ "$got" = "$expected" ] || fail "$(basename "$1") --version printed '$got', not '$expected'"
}

check "sorvadine-render $version" "$render" --version
check "sorvadine $version" "$standalone" --version

newest=$(head -n 1 "$changelog")
case "$newest" in
    "sorvadine ($version) "*) ;;
    *) fail "the newest entry of CHANGELOG.md is not $version: $newest" ;;
esac

for page in "$@"; do
    title=$(grep '^\.TH ' "$page") || fail "$page has no .TH line"
    case "$title" in
        *"\"Sorvadine $version\""*) ;;
        *) fail "$page names another version: $title" ;;
    esac
done

echo "versions: all $version"
