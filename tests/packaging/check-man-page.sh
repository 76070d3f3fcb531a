#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The render tool's manual page and its --help cannot drift apart: every
# option --help prints is described under OPTIONS and used under EXAMPLES,
# and OPTIONS describes no option that --help lacks. The page is also
# rendered by man, which must not warn.
#   check-man-page.sh <sorvadine-render> <manual page source>
set -eu

render=$1
page=$2

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# The long options in a text, one per line, sorted.
options()
{
    grep -o -- '--[a-z][a-z-]*' | sort -u
}

help=$("$render" --help) || fail "sorvadine-render --help failed"
fromHelp=$(printf '%s\n' "$help" | options)

# The page's text of one section, with roff's escaped dashes as plain ones.
section()
{
    awk -v name="$1" '/^\.SH / { inside = ($2 == name); next } inside' "$page" | sed 's/\\-/-/g'
}

fromOptions=$(section OPTIONS | options)
fromExamples=$(section EXAMPLES | options)

[ -n "$fromHelp" ] || fail "--help lists no options"

missing=$(printf '%s\n' "$fromHelp" | grep -vxF -e "$fromOptions" || true)
[ -z "$missing" ] || fail "$(basename "$page"): OPTIONS lacks $(echo $missing) (from --help)"

extra=$(printf '%s\n' "$fromOptions" | grep -vxF -e "$fromHelp" || true)
[ -z "$extra" ] || fail "$(basename "$page"): OPTIONS describes $(echo $extra), which --help does not list"

unused=$(printf '%s\n' "$fromHelp" | grep -vxF -e "$fromExamples" || true)
[ -z "$unused" ] || fail "$(basename "$page"): no example uses $(echo $unused)"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "$(basename "$page"): man warns: $(printf '%s' "$warnings" | head -n 1)"

echo "manual page: $(printf '%s\n' "$fromHelp" | wc -l) options, as --help lists them"
