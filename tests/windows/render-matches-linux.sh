#!/bin/sh
# The Windows render tool, run under Wine, must print what the Linux one
# prints, byte for byte apart from CRLF line ends.
#
#   tests/windows/render-matches-linux.sh [LINUX_RENDER [WINDOWS_RENDER]]
#
# Defaults: build/sorvadine-render and build-windows/build/sorvadine-render.exe.
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LINUX=${1:-"$ROOT/build/sorvadine-render"}
WINDOWS=${2:-"$ROOT/build-windows/build/sorvadine-render.exe"}

[ -x "$LINUX" ] || { echo "render-matches-linux: no Linux render tool at $LINUX" >&2; exit 1; }
[ -f "$WINDOWS" ] || { echo "render-matches-linux: no Windows render tool at $WINDOWS" >&2; exit 1; }
# The cases run in scratch folders, so the tools' paths must not be relative.
LINUX="$(cd "$(dirname "$LINUX")" && pwd)/$(basename "$LINUX")"
WINDOWS="$(cd "$(dirname "$WINDOWS")" && pwd)/$(basename "$WINDOWS")"

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot

failures=0
run_case() {
    name=$1; shift
    "$LINUX" "$@" >"$SCRATCH/linux.out" 2>"$SCRATCH/linux.err" && linuxStatus=0 || linuxStatus=$?
    timeout "$WINE_LIMIT" wine "$WINDOWS" "$@" >"$SCRATCH/win.raw" 2>"$SCRATCH/win.err" && winStatus=0 || winStatus=$?
    tr -d '\r' <"$SCRATCH/win.raw" >"$SCRATCH/win.out"
    tr -d '\r' <"$SCRATCH/win.err" >"$SCRATCH/win.errors"
    if [ "$linuxStatus" != "$winStatus" ]; then
        echo "FAIL $name: exit status $winStatus under Wine, $linuxStatus on Linux"
        failures=$((failures + 1))
    elif ! cmp -s "$SCRATCH/linux.out" "$SCRATCH/win.out"; then
        echo "FAIL $name: output differs"
        diff "$SCRATCH/linux.out" "$SCRATCH/win.out" | head -n 10
        failures=$((failures + 1))
    elif [ "$linuxStatus" != 0 ] && ! cmp -s "$SCRATCH/linux.err" "$SCRATCH/win.errors"; then
        echo "FAIL $name: the error message differs"
        diff "$SCRATCH/linux.err" "$SCRATCH/win.errors" | head -n 10
        failures=$((failures + 1))
    else
        echo "ok   $name ($(wc -l <"$SCRATCH/linux.out") lines)"
    fi
}

# Notes need a pitch class and a density; the defaults play nothing.
PLAY="--set notesPerSecond=20 --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A#_Bool=1 --set noteLength=0.3 --set velocityLowerBound=40"

run_case "events, defaults"        --events --seconds 4
run_case "events, 44.1 kHz"        --events --seconds 4 $PLAY
run_case "events, 48 kHz"          --events --sample-rate 48000 --seconds 4 $PLAY
run_case "events, 96 kHz"          --events --sample-rate 96000 --block-size 256 --seconds 3 $PLAY
run_case "events, odd host blocks" --events --host-blocks 1,7,64,333,512 --seconds 4 $PLAY
run_case "events, set-at"          --events --seconds 4 $PLAY --set-at 100:notesPerSecond=200 --set-at 200:noteRangeLowerLimit=30
run_case "events, stop and play"   --events --blocks 400 --stop-at 120 --play-at 250 $PLAY
# Files the tools write: each tool writes into a folder of its own, by a
# relative name, so the Windows one needs no drive-letter path.
file_case() {
    name=$1; file=$2; shift 2
    rm -rf "$SCRATCH/l" "$SCRATCH/w"
    mkdir -p "$SCRATCH/l" "$SCRATCH/w"
    (cd "$SCRATCH/l" && "$LINUX" "$@" >/dev/null 2>&1) && linuxStatus=0 || linuxStatus=$?
    (cd "$SCRATCH/w" && timeout "$WINE_LIMIT" wine "$WINDOWS" "$@" >/dev/null 2>&1) && winStatus=0 || winStatus=$?
    if [ "$linuxStatus" != 0 ] || [ "$winStatus" != 0 ]; then
        echo "FAIL $name: exit status $winStatus under Wine, $linuxStatus on Linux"
        failures=$((failures + 1))
    elif ! cmp -s "$SCRATCH/l/$file" "$SCRATCH/w/$file"; then
        echo "FAIL $name: $file differs"
        failures=$((failures + 1))
    else
        echo "ok   $name ($(wc -c <"$SCRATCH/l/$file") bytes)"
    fi
}

file_case "midi file"               out.mid   --midi out.mid --seconds 6 $PLAY
file_case "midi file, odd blocks"   out.mid   --midi out.mid --seconds 6 --host-blocks 3,500,17 $PLAY
file_case "saved state"             state.bin --save-state state.bin --seconds 2 $PLAY --set noiseGenerationSeed=77

# A state saved on one platform, restored on the other, plays the same.
# Relative names again, from the scratch folder.
cd "$SCRATCH"
run_case "linux state, restored"    --events --seconds 4 --state l/state.bin
run_case "windows state, restored"  --events --seconds 4 --state w/state.bin
cd /

run_case "list params"             --list-params
run_case "help"                    --help
run_case "bad flag"                --bogus

if [ "$failures" != 0 ]; then
    echo "render-matches-linux: $failures case(s) failed"
    exit 1
fi
echo "render-matches-linux: all cases match"
