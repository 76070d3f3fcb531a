#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# tools/check-sums.sh, which the release checks trust, refuses a SHA256SUMS
# that does not vouch for the package: one case per way it can fail, and
# the good one, on a stand-in package in a scratch folder.
#   check-sums-planted.sh <source folder>
set -eu

check=$1/tools/check-sums.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

printf 'package\n' >sorvadine_1.0.0_amd64.deb
printf 'notes\n' >RELEASE-NOTES.md
deb=$(sha256sum sorvadine_1.0.0_amd64.deb)
notes=$(sha256sum RELEASE-NOTES.md)
wrong="$(printf '%064d' 0)  sorvadine_1.0.0_amd64.deb"

failures=0
# case EXPECTED NAME SHA256SUMS-LINES: runs the check on the package.
case_()
{
    if [ "$3" = "(none)" ]; then
        rm -f SHA256SUMS
    else
        printf '%s\n' "$3" | grep -v '^$' >SHA256SUMS || true
    fi
    status=0
    output=$(sh "$check" . sorvadine_1.0.0_amd64.deb 2>&1) || status=$?
    if [ "$1" = pass ] && [ "$status" = 0 ]; then
        echo "ok   $2: passes"
    elif [ "$1" = fail ] && [ "$status" = 1 ] && [ -n "$output" ]; then
        echo "ok   $2: $output"
    else
        echo "FAIL check-sums.sh on $2: exit status $status, output '$output'"
        failures=$((failures + 1))
    fi
}

case_ pass "both lines" "$deb
$notes"
# sha256sum --check alone passes this one.
case_ fail "no line for the package" "$notes"
case_ fail "an empty SHA256SUMS" ""
case_ fail "no SHA256SUMS" "(none)"
case_ fail "a wrong sum" "$wrong
$notes"
case_ fail "the package twice" "$deb
$deb"
case_ fail "a line for a file that is not there" "$deb
$notes
$(printf '%064d' 0)  Sorvadine-1.0.0-win64.zip"

[ "$failures" = 0 ] || { echo "check-sums-planted: $failures case(s) not caught by tools/check-sums.sh"; exit 1; }
echo "check-sums-planted: every planted SHA256SUMS is refused"
