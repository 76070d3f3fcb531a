#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The SHA256SUMS beside a set of packages vouches for each of them:
#
#   tools/check-sums.sh FOLDER FILE...
#
# FOLDER/SHA256SUMS has exactly one line for every FILE (a name in FOLDER),
# and every line it has holds ("sha256sum --check --strict"). sha256sum
# alone passes a SHA256SUMS that leaves a package out, or lists nothing that
# is there; here a package without its line fails. Prints one line and exits
# non-zero when a package is not vouched for; quiet otherwise.
set -u

case "${1:-}" in
    --help) echo "usage: check-sums.sh FOLDER FILE..."; exit 0 ;;
    -*) echo "check-sums.sh: unknown option $1" >&2; exit 2 ;;
esac
[ $# -ge 2 ] || { echo "check-sums.sh: needs a folder and at least one file (check-sums.sh FOLDER FILE...)" >&2; exit 2; }

folder=$1
shift
sums="$folder/SHA256SUMS"

fail() { echo "SHA256SUMS: $*" >&2; exit 1; }

[ -f "$sums" ] || fail "$sums is missing"

for file in "$@"; do
    name=$(basename "$file")
    [ -f "$folder/$name" ] || fail "$name is not in $folder"
    # A line is "<64 hex digits>  <name>" (or " *<name>" in binary mode).
    lines=$(awk -v name="$name" 'length($1) == 64 && $1 ~ /^[0-9a-f]+$/ && ($2 == name || $2 == "*" name) && NF == 2' "$sums" | wc -l)
    [ "$lines" -ge 1 ] || fail "$sums has no line for $name"
    [ "$lines" -eq 1 ] || fail "$sums has $lines lines for $name"
done

# Every line holds: the packages named above and anything else listed.
report=$(cd "$folder" && sha256sum --check --strict SHA256SUMS 2>&1) \
    || fail "$sums does not hold: $(echo "$report" | grep -v ': OK$' | head -n 1)"
exit 0
