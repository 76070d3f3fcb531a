#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The render tool's manual page and its --help cannot drift apart: every
# option --help prints has an entry of its own under OPTIONS and is used
# under EXAMPLES, and OPTIONS has no entry for (nor mentions) an option that
# --help lacks. An entry is about the options on its tag line (the line after
# .TP, or the tag of .IP): an option that only some other entry's text
# mentions is not described. The page is also rendered by man, which must
# not warn.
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

# The lines of a text that hold a long option twice or more.
repeated()
{
    grep -o -- '--[a-z][a-z-]*' | sort | uniq -d
}

help=$("$render" --help) || fail "sorvadine-render --help failed"
fromHelp=$(printf '%s\n' "$help" | options)

# The page's text of one section, with roff's escaped dashes as plain ones.
section()
{
    awk -v name="$1" '/^\.SH / { inside = ($2 == name); next } inside' "$page" | sed 's/\\-/-/g'
}

# The tag line of each entry of OPTIONS: the line after .TP, or .IP's tag.
tags()
{
    section OPTIONS | awk '
        tag { print; tag = 0; next }
        /^\.TP([ \t]|$)/ { tag = 1; next }
        /^\.IP[ \t]/ { print }'
}

name=$(basename "$page")
tagLines=$(tags)
fromTags=$(printf '%s\n' "$tagLines" | options)
fromOptions=$(section OPTIONS | options)
fromExamples=$(section EXAMPLES | options)

[ -n "$fromHelp" ] || fail "--help lists no options"
[ -n "$fromTags" ] || fail "$name: OPTIONS has no entry that names an option"

untagged=$(printf '%s\n' "$tagLines" | grep -v -e '--[a-z]' || true)
[ -z "$untagged" ] || fail "$name: an entry under OPTIONS names no option: $(printf '%s\n' "$untagged" | head -n 1)"

twice=$(printf '%s\n' "$tagLines" | repeated)
[ -z "$twice" ] || fail "$name: OPTIONS has more than one entry for $(echo $twice)"

missing=$(printf '%s\n' "$fromHelp" | grep -vxF -e "$fromTags" || true)
[ -z "$missing" ] || fail "$name: OPTIONS has no entry for $(echo $missing) (from --help)"

extra=$(printf '%s\n' "$fromTags" | grep -vxF -e "$fromHelp" || true)
[ -z "$extra" ] || fail "$name: OPTIONS has an entry for $(echo $extra), which --help does not list"

mentioned=$(printf '%s\n' "$fromOptions" | grep -vxF -e "$fromHelp" || true)
[ -z "$mentioned" ] || fail "$name: OPTIONS mentions $(echo $mentioned), which --help does not list"

unused=$(printf '%s\n' "$fromHelp" | grep -vxF -e "$fromExamples" || true)
[ -z "$unused" ] || fail "$name: no example uses $(echo $unused)"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "$name: man warns: $(printf '%s' "$warnings" | head -n 1)"

echo "manual page: $(printf '%s\n' "$fromHelp" | wc -l) options, as --help lists them"
