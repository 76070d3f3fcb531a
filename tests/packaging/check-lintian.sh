#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package that packaging.debianPackage built passes Debian's
# lintian without an error or a warning, carries the project's version, and
# has its checksum in SHA256SUMS beside it.
#   check-lintian.sh <folder with the package> <version>
set -eu

out=$1
version=$2

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

set -- "$out"/sorvadine_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one sorvadine_*.deb in $out (run packaging.debianPackage first)"
deb=$1

got=$(dpkg-deb --field "$deb" Version)
[ "$got" = "$version" ] || fail "$(basename "$deb") has the version '$got', not '$version'"

[ -f "$out/SHA256SUMS" ] || fail "no SHA256SUMS beside $(basename "$deb")"
(cd "$out" && sha256sum --check --quiet SHA256SUMS) >/dev/null 2>&1 \
    || fail "SHA256SUMS does not match $(basename "$deb")"

# Informational tags are shown but do not fail the check.
log="$out/lintian.txt"
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$log" 2>&1 || status=$?
cat "$log"

case "$status" in
    0) ;;
    1)
        tags=$(grep -E '^[EW]: ' "$log" | sed -E 's/^([EW]): [^:]+: /\1 /' | sort -u | paste -sd ';' | sed 's/;/; /g')
        fail "lintian on $(basename "$deb"): $tags"
        ;;
    *) fail "lintian could not check $(basename "$deb") (exit status $status)" ;;
esac

echo "lintian: no errors, no warnings on $(basename "$deb")"
