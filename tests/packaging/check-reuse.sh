#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Every file of the repository states its copyright and licence, in a header
# or in .reuse/dep5, and every licence named has its text in LICENSES/.
#   check-reuse.sh <source folder>
set -eu

source=$1

command -v reuse >/dev/null 2>&1 || { echo "FAIL: reuse is not installed (tools/install-deps.sh --tests)" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT

if reuse --root "$source" lint >"$log" 2>&1; then
    tail -n 3 "$log"
    exit 0
fi

cat "$log"
# reuse lists the files at fault under headings; name the first of them.
first=$(grep -E '^\* ' "$log" | head -n 1 | sed 's/^\* //')
echo "FAIL: reuse lint: ${first:-see above}" >&2
exit 1
