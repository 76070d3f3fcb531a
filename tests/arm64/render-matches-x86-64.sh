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

# Each case states the exit status it expects of both tools, and what the
# output must hold: on success the standard output, on failure the error
# message. Two tools that both refuse, or both print nothing, do not pass a
# case that expects them to play.
#
#   NOTES    at least one note-on line of --events
#   PLAYED   a summary (no --events) that counts at least one note
NOTES='^[0-9]+ 9[0-9a-f] [0-9a-f]{2} [0-9a-f]{2}$'
PLAYED='^notes: [1-9][0-9]*$'

failures=0
cases=0
fail_case() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

# check_case NAME EXPECTED_STATUS PATTERN X86_STATUS ARM64_STATUS OUT ERR:
# the status and the output (OUT, or ERR on failure) that x86-64 gave.
check_case() {
    name=$1; expected=$2; pattern=$3; x86Status=$4; armStatus=$5
    cases=$((cases + 1))
    if [ "$x86Status" = 0 ]; then held=$6; else held=$7; fi
    if [ "$x86Status" != "$expected" ] || [ "$armStatus" != "$expected" ]; then
        fail_case "$name: exit status $armStatus on arm64, $x86Status on x86-64, $expected expected"
        sed -n '1,5s/^/  arm64: /p' "$SCRATCH/arm.err"
        return 1
    elif ! grep -Eq "$pattern" "$held"; then
        fail_case "$name: the output holds no line like '$pattern'"
        sed -n '1,5s/^/  x86-64: /p' "$held"
        return 1
    fi
    return 0
}

# run_case NAME EXPECTED_STATUS PATTERN ARGS...
run_case() {
    name=$1; expected=$2; pattern=$3; shift 3
    "$X86" "$@" >"$SCRATCH/x86.out" 2>"$SCRATCH/x86.err" && x86Status=0 || x86Status=$?
    on_arm64 "$ARM64" "$@" >"$SCRATCH/arm.out" 2>"$SCRATCH/arm.err" && armStatus=0 || armStatus=$?
    check_case "$name" "$expected" "$pattern" "$x86Status" "$armStatus" \
        "$SCRATCH/x86.out" "$SCRATCH/x86.err" || return 0
    if ! cmp -s "$SCRATCH/x86.out" "$SCRATCH/arm.out"; then
        fail_case "$name: output differs (x86-64 <, arm64 >)"
        diff "$SCRATCH/x86.out" "$SCRATCH/arm.out" | head -n 10
    elif [ "$x86Status" != 0 ] && ! cmp -s "$SCRATCH/x86.err" "$SCRATCH/arm.err"; then
        fail_case "$name: the error message differs"
        diff "$SCRATCH/x86.err" "$SCRATCH/arm.err" | head -n 10
    else
        echo "ok   $name (status $x86Status, $(wc -l <"$SCRATCH/x86.out") lines)"
    fi
}

# Notes need a pitch class and a density; the defaults play nothing.
PLAY="--set notesPerSecond=20 --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A#_Bool=1 --set noteLength=0.3 --set velocityLowerBound=40"
ALL="--set C_Bool=1 --set C#_Bool=1 --set D_Bool=1 --set D#_Bool=1 --set E_Bool=1 --set F_Bool=1 --set F#_Bool=1 --set G_Bool=1 --set G#_Bool=1 --set A_Bool=1 --set A#_Bool=1 --set B_Bool=1"

run_case "summary, defaults"       0 '^notes: 0$' --seconds 4
run_case "events, 44.1 kHz"        0 "$NOTES" --events --seconds 4 $PLAY
run_case "events, 48 kHz"          0 "$NOTES" --events --sample-rate 48000 --seconds 4 $PLAY
run_case "events, 96 kHz"          0 "$NOTES" --events --sample-rate 96000 --block-size 256 --seconds 3 $PLAY
run_case "events, odd host blocks" 0 "$NOTES" --events --host-blocks 1,7,64,333,512 --seconds 4 $PLAY
run_case "events, set-at"          0 "$NOTES" --events --seconds 4 $PLAY --set-at 100:notesPerSecond=200 --set-at 200:noteRangeLowerLimit=30
run_case "events, stop and play"   0 "$NOTES" --events --blocks 400 --stop-at 120 --play-at 250 $PLAY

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

# Files the tools write, each into a folder of its own, by a relative name.
# The summary the tools print must match as well.
# file_case NAME FILE EXPECTED_STATUS PATTERN ARGS...
file_case() {
    name=$1; file=$2; expected=$3; pattern=$4; shift 4
    rm -rf "$SCRATCH/x" "$SCRATCH/a"
    mkdir -p "$SCRATCH/x" "$SCRATCH/a"
    (cd "$SCRATCH/x" && "$X86" "$@" >"$SCRATCH/x86.out" 2>"$SCRATCH/x86.err") && x86Status=0 || x86Status=$?
    (cd "$SCRATCH/a" && on_arm64 "$ARM64" "$@" >"$SCRATCH/arm.out" 2>"$SCRATCH/arm.err") && armStatus=0 || armStatus=$?
    check_case "$name" "$expected" "$pattern" "$x86Status" "$armStatus" \
        "$SCRATCH/x86.out" "$SCRATCH/x86.err" || return 0
    if ! cmp -s "$SCRATCH/x86.out" "$SCRATCH/arm.out"; then
        fail_case "$name: the summary differs"
        diff "$SCRATCH/x86.out" "$SCRATCH/arm.out" | head -n 10
    elif [ ! -s "$SCRATCH/x/$file" ]; then
        fail_case "$name: $file is missing or empty"
    elif ! cmp -s "$SCRATCH/x/$file" "$SCRATCH/a/$file"; then
        fail_case "$name: $file differs"
    else
        echo "ok   $name ($(wc -c <"$SCRATCH/x/$file") bytes)"
    fi
}

file_case "midi file"                   out.mid 0 "$PLAYED" --midi out.mid --seconds 6 $PLAY
file_case "midi file, odd blocks"       out.mid 0 "$PLAYED" --midi out.mid --seconds 6 --host-blocks 3,500,17 $PLAY
file_case "midi file, velocity boundary" out.mid 0 "$PLAYED" --midi out.mid --seconds 2 --set notesPerSecond=400 $ALL \
    --set velocityLowerBound=8 --set velocityUpperBound=116.531
file_case "midi file, note-off boundary" out.mid 0 "$PLAYED" --midi out.mid --sample-rate 48000 --seconds 5 \
    --set notesPerSecond=100 $ALL --set noteRangeLowerLimit=1 --set noteRangeUpperLimit=127 --set noteLength=1.363
# The saved states hold rounding-boundary settings, so that a state carried
# across restores to the stream that is sensitive to them.
file_case "saved state"                 state.bin 0 "$PLAYED" --save-state state.bin --seconds 2 $ALL \
    --set notesPerSecond=400 --set noiseGenerationSeed=77 --set velocityLowerBound=8 --set velocityUpperBound=116.531 \
    --set noteLength=1.363

# A state saved on one architecture, restored on the other, plays the same.
# Relative names again, from the scratch folder.
cd "$SCRATCH"
run_case "x86-64 state, restored"       0 "$NOTES" --events --sample-rate 48000 --seconds 4 --state x/state.bin
run_case "arm64 state, restored"        0 "$NOTES" --events --sample-rate 48000 --seconds 4 --state a/state.bin
printf 'no state\n' >no-state
run_case "a file that is no state"      2 "^sorvadine-render: 'no-state' is not a saved Sorvadine state$" --events --seconds 1 --state no-state
cd /

run_case "list params"                  0 '^[0-9]+ notesPerSecond ' --list-params
run_case "help"                         0 '^usage: sorvadine-render' --help
run_case "bad flag"                     2 "^sorvadine-render: unknown flag '--bogus'$" --bogus

if [ "$failures" != 0 ]; then
    echo "render-matches-x86-64: $failures of $cases case(s) failed"
    exit 1
fi
echo "render-matches-x86-64: all $cases cases match"
