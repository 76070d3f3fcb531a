#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package that packaging.debianPackage built passes Debian's
# lintian without an error, a warning or a hardening tag, every program and
# shared object in it passes hardening-check, it carries the project's
# version, and SHA256SUMS beside it has its line.
#   check-lintian.sh <folder with the package> <version>
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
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

# sha256sum --check alone passes a SHA256SUMS that does not name the package.
sums=$(sh "$ROOT/tools/check-sums.sh" "$out" "$deb" 2>&1) || fail "$sums"

# Informational tags are shown, and fail the check only when they are
# hardening tags (the flags of cmake/Hardening.cmake missing in a binary).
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
hardening=$(grep -E '^[EWIP]: [^:]+: hardening-' "$log" | sed -E 's/^[EWIP]: [^:]+: ([^ ]+).*/\1/' | sort | uniq -c \
    | awk '{ printf "%s%s (%d files)", (NR > 1 ? "; " : ""), $2, $1 }')
[ -z "$hardening" ] || fail "lintian on $(basename "$deb"): $hardening"
echo "lintian: no errors, no warnings, no hardening tags on $(basename "$deb")"

# hardening-check on every ELF file of the package (check-hardening.sh).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
find "$root" -type f | sort | while read -r file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" != 177ELF ] || echo "$file"
done >"$scratch/elves"
elves=$(wc -l <"$scratch/elves")
[ "$elves" -ge 4 ] || fail "hardening-check: only $elves ELF files in $(basename "$deb")"
status=0
# shellcheck disable=SC2046 # one path a line, without blanks
sh "$ROOT/tests/packaging/check-hardening.sh" "$(dpkg-deb --field "$deb" Architecture)" $(cat "$scratch/elves") \
    >"$scratch/hardening.txt" 2>&1 || status=$?
sed "s|$root||g" "$scratch/hardening.txt"
[ "$status" = 0 ] \
    || fail "$(basename "$deb"): $(grep '^FAIL: ' "$scratch/hardening.txt" | head -n 1 | sed "s|$root||g; s/^FAIL: //")"
echo "hardening-check: $elves ELF files hardened in $(basename "$deb")"
