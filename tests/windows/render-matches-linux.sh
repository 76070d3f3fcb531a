#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows render tool, run under Wine, must print what the Linux one
# prints, byte for byte apart from CRLF line ends.
#
#   tests/windows/render-matches-linux.sh [LINUX_RENDER [WINDOWS_RENDER]]
#
# Defaults: build/sorvadine-render, and the sorvadine-render.exe that ships,
# from the zip in build-windows/packages.
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LINUX=${1:-"$ROOT/build/sorvadine-render"}
WINDOWS=${2:-}

[ -x "$LINUX" ] || { echo "render-matches-linux: no Linux render tool at $LINUX" >&2; exit 1; }
[ -z "$WINDOWS" ] || [ -f "$WINDOWS" ] || { echo "render-matches-linux: no Windows render tool at $WINDOWS" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
if [ -z "$WINDOWS" ]; then
    unpack_release
    WINDOWS="$RELEASE/sorvadine-render.exe"
    [ -f "$WINDOWS" ] || { echo "render-matches-linux: the zip holds no sorvadine-render.exe" >&2; exit 1; }
fi
# The cases run in scratch folders, so the tools' paths must not be relative.
LINUX="$(cd "$(dirname "$LINUX")" && pwd)/$(basename "$LINUX")"
WINDOWS="$(cd "$(dirname "$WINDOWS")" && pwd)/$(basename "$WINDOWS")"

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
fail_case() {
    echo "FAIL $1"
    failures=$((failures + 1))
}

# check_case NAME EXPECTED_STATUS PATTERN LINUX_STATUS WIN_STATUS OUT ERR:
# the status and the output (OUT, or ERR on failure) that Linux gave.
check_case() {
    name=$1; expected=$2; pattern=$3; linuxStatus=$4; winStatus=$5
    if [ "$linuxStatus" = 0 ]; then held=$6; else held=$7; fi
    if [ "$linuxStatus" != "$expected" ] || [ "$winStatus" != "$expected" ]; then
        fail_case "$name: exit status $winStatus under Wine, $linuxStatus on Linux, $expected expected"
        sed -n '1,5s/^/  linux: /p' "$7"
        return 1
    elif ! grep -Eq "$pattern" "$held"; then
        fail_case "$name: the output holds no line like '$pattern'"
        sed -n '1,5s/^/  linux: /p' "$held"
        return 1
    fi
    return 0
}

# run_case NAME EXPECTED_STATUS PATTERN ARGS...
run_case() {
    name=$1; expected=$2; pattern=$3; shift 3
    "$LINUX" "$@" >"$SCRATCH/linux.out" 2>"$SCRATCH/linux.err" && linuxStatus=0 || linuxStatus=$?
    timeout "$WINE_LIMIT" wine "$WINDOWS" "$@" >"$SCRATCH/win.raw" 2>"$SCRATCH/win.err" && winStatus=0 || winStatus=$?
    tr -d '\r' <"$SCRATCH/win.raw" >"$SCRATCH/win.out"
    tr -d '\r' <"$SCRATCH/win.err" >"$SCRATCH/win.errors"
    check_case "$name" "$expected" "$pattern" "$linuxStatus" "$winStatus" \
        "$SCRATCH/linux.out" "$SCRATCH/linux.err" || return 0
    if ! cmp -s "$SCRATCH/linux.out" "$SCRATCH/win.out"; then
        fail_case "$name: output differs"
        diff "$SCRATCH/linux.out" "$SCRATCH/win.out" | head -n 10
    elif [ "$linuxStatus" != 0 ] && ! cmp -s "$SCRATCH/linux.err" "$SCRATCH/win.errors"; then
        fail_case "$name: the error message differs"
        diff "$SCRATCH/linux.err" "$SCRATCH/win.errors" | head -n 10
    else
        echo "ok   $name (status $linuxStatus, $(wc -l <"$SCRATCH/linux.out") lines)"
    fi
}

# Notes need a pitch class and a density; the defaults play nothing.
PLAY="--set notesPerSecond=20 --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A#_Bool=1 --set noteLength=0.3 --set velocityLowerBound=40"

run_case "summary, defaults"       0 '^notes: 0$' --seconds 4
run_case "events, 44.1 kHz"        0 "$NOTES" --events --seconds 4 $PLAY
run_case "events, 48 kHz"          0 "$NOTES" --events --sample-rate 48000 --seconds 4 $PLAY
run_case "events, 96 kHz"          0 "$NOTES" --events --sample-rate 96000 --block-size 256 --seconds 3 $PLAY
run_case "events, odd host blocks" 0 "$NOTES" --events --host-blocks 1,7,64,333,512 --seconds 4 $PLAY
run_case "events, set-at"          0 "$NOTES" --events --seconds 4 $PLAY --set-at 100:notesPerSecond=200 --set-at 200:noteRangeLowerLimit=30
run_case "events, stop and play"   0 "$NOTES" --events --blocks 400 --stop-at 120 --play-at 250 $PLAY
# Files the tools write: each tool writes into a folder of its own, by a
# relative name, so the Windows one needs no drive-letter path. The summary
# the tools print must match as well.
# file_case NAME FILE EXPECTED_STATUS PATTERN ARGS...
file_case() {
    name=$1; file=$2; expected=$3; pattern=$4; shift 4
    rm -rf "$SCRATCH/l" "$SCRATCH/w"
    mkdir -p "$SCRATCH/l" "$SCRATCH/w"
    (cd "$SCRATCH/l" && "$LINUX" "$@" >"$SCRATCH/linux.out" 2>"$SCRATCH/linux.err") && linuxStatus=0 || linuxStatus=$?
    (cd "$SCRATCH/w" && timeout "$WINE_LIMIT" wine "$WINDOWS" "$@" >"$SCRATCH/win.raw" 2>/dev/null) && winStatus=0 || winStatus=$?
    tr -d '\r' <"$SCRATCH/win.raw" >"$SCRATCH/win.out"
    check_case "$name" "$expected" "$pattern" "$linuxStatus" "$winStatus" \
        "$SCRATCH/linux.out" "$SCRATCH/linux.err" || return 0
    if ! cmp -s "$SCRATCH/linux.out" "$SCRATCH/win.out"; then
        fail_case "$name: the summary differs"
        diff "$SCRATCH/linux.out" "$SCRATCH/win.out" | head -n 10
    elif [ ! -s "$SCRATCH/l/$file" ]; then
        fail_case "$name: $file is missing or empty"
    elif ! cmp -s "$SCRATCH/l/$file" "$SCRATCH/w/$file"; then
        fail_case "$name: $file differs"
    else
        echo "ok   $name ($(wc -c <"$SCRATCH/l/$file") bytes)"
    fi
}

file_case "midi file"               out.mid   0 "$PLAYED" --midi out.mid --seconds 6 $PLAY
file_case "midi file, odd blocks"   out.mid   0 "$PLAYED" --midi out.mid --seconds 6 --host-blocks 3,500,17 $PLAY
file_case "saved state"             state.bin 0 "$PLAYED" --save-state state.bin --seconds 2 $PLAY --set noiseGenerationSeed=77

# A state saved on one platform, restored on the other, plays the same.
# Relative names again, from the scratch folder.
cd "$SCRATCH"
run_case "linux state, restored"    0 "$NOTES" --events --seconds 4 --state l/state.bin
run_case "windows state, restored"  0 "$NOTES" --events --seconds 4 --state w/state.bin
printf 'no state\n' >no-state
run_case "a file that is no state"  2 "^sorvadine-render: 'no-state' is not a saved Sorvadine state$" --events --seconds 1 --state no-state
cd /

run_case "list params"             0 '^[0-9]+ notesPerSecond ' --list-params
run_case "help"                    0 '^usage: sorvadine-render' --help
run_case "bad flag"                2 "^sorvadine-render: unknown flag '--bogus'$" --bogus

if [ "$failures" != 0 ]; then
    echo "render-matches-linux: $failures case(s) failed"
    exit 1
fi
echo "render-matches-linux: all cases match"
