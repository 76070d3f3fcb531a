#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The arm64 render tool, run under qemu-user, must print and write what the
# x86-64 one does, byte for byte, on a table of cases: among them inputs whose
# velocity or note-off position sits on a rounding boundary, where a build
# that fused a multiply and an add would differ.
#
#   tests/arm64/render-matches-x86-64.sh [X86_64_RENDER [ARM64_RENDER]]
#
# Defaults: build/sorvadine-render, and the sorvadine-render that ships, from
# the .deb in build-arm64/packages (stripped, as users get it).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
X86=${1:-"$ROOT/build/sorvadine-render"}
ARM64=${2:-}

[ -x "$X86" ] || { echo "render-matches-x86-64: no x86-64 render tool at $X86 (build/ is made by the main build)" >&2; exit 1; }
[ -z "$ARM64" ] || [ -f "$ARM64" ] || { echo "render-matches-x86-64: no arm64 render tool at $ARM64" >&2; exit 1; }

. "$ROOT/tests/arm64/qemu.sh"
if [ -z "$ARM64" ]; then
    unpack_package
    ARM64="$PACKAGE_ROOT/usr/bin/sorvadine-render"
    [ -f "$ARM64" ] || { echo "render-matches-x86-64: the package holds no /usr/bin/sorvadine-render" >&2; exit 1; }
fi
# The cases run in scratch folders, so the tools' paths must not be relative.
X86="$(cd "$(dirname "$X86")" && pwd)/$(basename "$X86")"
ARM64="$(cd "$(dirname "$ARM64")" && pwd)/$(basename "$ARM64")"
file -L "$ARM64" | grep -q 'ARM aarch64' || { echo "render-matches-x86-64: $ARM64 is no arm64 program: $(file -b -L "$ARM64")" >&2; exit 1; }

REF=$X86
OTHER=$ARM64
REF_NAME=x86-64
OTHER_NAME=arm64
run_other() { on_arm64 "$OTHER" "$@"; }
. "$ROOT/tests/support/render-compare.sh"

compare_stream_cases

# On a rounding boundary. The velocity is low / 127 + a * draw with
# a = (high - low) / 127: for these bounds, rounding the product and the sum
# apart gives the velocities below, a fused multiply-add one more or one
# less (the first of these notes is the stream's first or second note). The
# note-off falls i + sampleRate * length samples after the block's start,
# truncated: for these lengths most sample positions i give one sample later
# (or earlier) when fused.
run_case "velocity boundary, 8..116.531 (first note 79, fused 80)" 0 "$NOTES" \
    --events --seconds 2 --set notesPerSecond=400 $ALL --set velocityLowerBound=8 --set velocityUpperBound=116.531
run_case "velocity boundary, 4.75..68.123 (first note 47, fused 46)" 0 "$NOTES" \
    --events --seconds 2 --set notesPerSecond=400 $ALL --set velocityLowerBound=4.75 --set velocityUpperBound=68.123
run_case "velocity boundary, 2..29.791 (second note 19, fused 20)" 0 "$NOTES" \
    --events --seconds 2 --set notesPerSecond=50 $ALL --set velocityLowerBound=2 --set velocityUpperBound=29.791
run_case "note-off boundary, 44.1 kHz, 2.97 s" 0 "$NOTES" \
    --events --seconds 8 --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=2.97
run_case "note-off boundary, 48 kHz, 1.363 s" 0 "$NOTES" \
    --events --sample-rate 48000 --seconds 5 --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=1.363
run_case "note-off boundary, 88.2 kHz, 1.485 s" 0 "$NOTES" \
    --events --sample-rate 88200 --seconds 5 --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=1.485
run_case "note-off boundary, 96 kHz, 1.363 s, odd blocks" 0 "$NOTES" \
    --events --sample-rate 96000 --host-blocks 480,17,512,1024 --seconds 5 --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=1.363

# Long, dense renders: every pitch class, 400 notes a second, four sample
# rates, four note lengths and four velocity spans.
for rate in 44100 48000 88200 96000; do
    for length in 0.05 0.3 1.363 2.97; do
        for span in 1:127 8:116.531 40:90 100:20; do
            run_case "dense, $rate Hz, $length s, velocity $span" 0 "$NOTES" \
                --events --sample-rate "$rate" --seconds 6 --set notesPerSecond=400 $ALL \
                --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength="$length" \
                --set velocityLowerBound="${span%%:*}" --set velocityUpperBound="${span#*:}"
        done
    done
done

# Files on the same boundaries.
file_case "midi file, velocity boundary" out.mid 0 "$PLAYED" --midi out.mid --seconds 2 --set notesPerSecond=400 $ALL \
    --set velocityLowerBound=8 --set velocityUpperBound=116.531
file_case "midi file, note-off boundary" out.mid 0 "$PLAYED" --midi out.mid --sample-rate 48000 --seconds 5 \
    --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=1.363
# A state saved on one architecture, restored on the other, plays the same.
# The saved states hold rounding-boundary settings, so that a state carried
# across restores to the stream that is sensitive to them.
compare_state_cases --seconds 2 $ALL \
    --set notesPerSecond=400 --set noiseGenerationSeed=77 --set velocityLowerBound=8 --set velocityUpperBound=116.531 \
    --set noteLength=1.363

compare_command_line_cases
compare_finish render-matches-x86-64
