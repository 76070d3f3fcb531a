#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the Standalone build on a virtual display, captures its window and
# checks that the editor is there: a 488 x 364 area framed by the dark brown
# margin, with the knobs, the note buttons, the keyboard and the seed field
# at their places.
#
#   screenshot-check.sh path/to/Standalone/Sorvadine out.png
set -eu

here="$(cd "$(dirname "$0")" && pwd)"
app="$1"
shot="$2"
pixels="$shot.txt"

"$here/../../tools/screenshot.sh" "$app" "$shot" >/dev/null

convert "$shot" -alpha off txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): .*#\([0-9A-Fa-f]\{6\}\).*/\1 \2 \3/p' \
    | tr 'abcdef' 'ABCDEF' >"$pixels"

# The dark brown background shows in the 25-pixel margin all round, so the
# bounding box of its pixels is the editor.
set -- $(awk '$3 == "614124" { if (n++ == 0) { x0 = x1 = $1; y0 = y1 = $2 }
                               if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1
                               if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
              END { print x0 + 0, y0 + 0, x1 - x0 + 1, y1 - y0 + 1 }' "$pixels")
ox=$1; oy=$2; width=$3; height=$4
echo "editor area: ${width}x${height} at ${ox},${oy}"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$width" = 488 ] && [ "$height" = 364 ] || fail "editor area is ${width}x${height}, not 488x364"

colourAt()
{
    awk -v x=$((ox + $1)) -v y=$((oy + $2)) '$1 == x && $2 == y { print $3; exit }' "$pixels"
}

expect()    # expect X Y COLOUR WHAT
{
    got="$(colourAt "$1" "$2")"
    [ "$got" = "$3" ] || fail "$4 at ($1, $2): expected #$3, found #$got"
}

contains()  # contains X Y W H COLOUR WHAT
{
    found="$(awk -v x0=$((ox + $1)) -v y0=$((oy + $2)) -v x1=$((ox + $1 + $3)) -v y1=$((oy + $2 + $4)) -v c="$5" \
                 '$1 >= x0 && $1 < x1 && $2 >= y0 && $2 < y1 && $3 == c { n++ } END { print n + 0 }' "$pixels")"
    [ "$found" -gt 0 ] || fail "$6: no #$5 pixel in ($1, $2, $3, $4)"
}

sand=E8C07D; orange=CC704B; brown=614124

expect 5 5 $brown "margin"
expect 482 358 $brown "margin"
expect 40 140 $orange "panel"

# Knobs: the sand rim straight above the centre, and the pointer where the
# default values put it (density 1 of 500 on a 0.3 skew, length 1 of 10,
# both velocities 100 on 1..127).
expect $((303 + 38)) $((70 + 13)) $sand "notes-per-second knob rim"
expect $((303 + 18)) $((70 + 39)) $brown "notes-per-second knob pointer"
expect $((68 + 38)) $((253 + 13)) $sand "note-length knob rim"
expect $((68 + 20)) $((253 + 44)) $brown "note-length knob pointer"
expect $((253 + 22)) $((253 + 8)) $sand "highest-velocity knob rim"
expect $((253 + 34)) $((253 + 19)) $brown "highest-velocity knob pointer"
expect $((253 + 22)) $((292 + 8)) $sand "lowest-velocity knob rim"
expect $((253 + 34)) $((292 + 19)) $brown "lowest-velocity knob pointer"

# Note buttons: a dark brown face with the note name in sand.
expect $((47 + 6)) $((171 + 6)) $brown "lower-limit button"
contains 47 171 42 42 $sand "lower-limit note name"
expect $((103 + 6)) $((172 + 6)) $brown "upper-limit button"
contains 103 172 42 42 $sand "upper-limit note name"

# Pitch-class keyboard: white keys with every switch off, a black key.
expect $((161 + 20)) $((172 + 35)) FFFFFF "keyboard, key C"
expect $((161 + 61)) $((172 + 35)) FFFFFF "keyboard, key D"
expect $((161 + 266)) $((172 + 35)) FFFFFF "keyboard, key B"
contains $((161 + 30)) 172 22 26 000000 "keyboard, key C# (its black edge)"

# Seed field: the sand backing with the digits in dark brown.
expect $((62 + 8)) $((85 + 21)) $sand "seed field backing"
contains 62 85 182 42 $brown "seed digits"

rm -f "$pixels"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; screenshot kept at $shot"
    exit 1
fi

echo "screenshot check passed: $shot"
