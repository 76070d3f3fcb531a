# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Compares a cross-built render tool with this machine's, case by case:
# both must exit alike and print (and write) the same bytes. Sourced by
# tests/arm64/render-matches-x86-64.sh and tests/windows/render-matches-linux.sh,
# which set, before the cases:
#
#   REF, OTHER              absolute paths of this machine's tool and the other
#   REF_NAME, OTHER_NAME    how the output names them ("x86-64", "arm64")
#   SCRATCH                 a scratch folder
#   run_other ARGS...       a function that runs the other tool (under its
#                           emulator) with ARGS, in the current folder
#   OTHER_CRLF=1            when the other tool ends its lines with CR LF
#
# and then call run_case and file_case (or the shared tables below) and last
# compare_finish, which exits.
#
# Each case states the exit status it expects of both tools, and what the
# output must hold: on success the standard output, on failure the error
# message. Two tools that both refuse, or both print nothing, do not pass a
# case that expects them to play.
#
#   NOTES    at least one note-on line of --events
#   PLAYED   a summary (no --events) that counts at least one note
NOTES='^[0-9]+ 9[0-9a-f] [0-9a-f]{2} [0-9a-f]{2}$'
PLAYED='^notes: [1-9][0-9]*$'
# Notes need a pitch class and a density; the defaults play nothing.
PLAY="--set notesPerSecond=20 --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A#_Bool=1 --set noteLength=0.3 --set velocityLowerBound=40"
ALL="--set C_Bool=1 --set C#_Bool=1 --set D_Bool=1 --set D#_Bool=1 --set E_Bool=1 --set F_Bool=1 --set F#_Bool=1 --set G_Bool=1 --set G#_Bool=1 --set A_Bool=1 --set A#_Bool=1 --set B_Bool=1"
OTHER_CRLF=${OTHER_CRLF:-0}

compare_failures=0
compare_cases=0

fail_case()
{
    echo "FAIL $1"
    compare_failures=$((compare_failures + 1))
}

# run_both REF_DIR OTHER_DIR ARGS...: each tool in its folder, leaving
# ref.out/.err, other.out/.err and refStatus/otherStatus.
run_both()
{
    refDir=$1
    otherDir=$2
    shift 2
    (cd "$refDir" && "$REF" "$@") >"$SCRATCH/ref.out" 2>"$SCRATCH/ref.err" && refStatus=0 || refStatus=$?
    (cd "$otherDir" && run_other "$@") >"$SCRATCH/other.raw" 2>"$SCRATCH/other.rawerr" && otherStatus=0 || otherStatus=$?
    if [ "$OTHER_CRLF" = 1 ]; then
        tr -d '\r' <"$SCRATCH/other.raw" >"$SCRATCH/other.out"
        tr -d '\r' <"$SCRATCH/other.rawerr" >"$SCRATCH/other.err"
    else
        mv "$SCRATCH/other.raw" "$SCRATCH/other.out"
        mv "$SCRATCH/other.rawerr" "$SCRATCH/other.err"
    fi
}

# check_outcome NAME EXPECTED_STATUS PATTERN: both statuses as expected, and
# the reference's output (its error message on failure) holds PATTERN.
check_outcome()
{
    name=$1; expected=$2; pattern=$3
    compare_cases=$((compare_cases + 1))
    held="$SCRATCH/ref.out"
    [ "$refStatus" = 0 ] || held="$SCRATCH/ref.err"
    if [ "$refStatus" != "$expected" ] || [ "$otherStatus" != "$expected" ]; then
        fail_case "$name: exit status $otherStatus on $OTHER_NAME, $refStatus on $REF_NAME, $expected expected"
        sed -n "1,5s/^/  $REF_NAME: /p" "$SCRATCH/ref.err"
        sed -n "1,5s/^/  $OTHER_NAME: /p" "$SCRATCH/other.err"
        return 1
    elif ! grep -Eq "$pattern" "$held"; then
        fail_case "$name: the output holds no line like '$pattern'"
        sed -n "1,5s/^/  $REF_NAME: /p" "$held"
        return 1
    fi
    return 0
}

# same_output NAME WHAT: the standard outputs (WHAT names them in a failure)
# and, where the tools failed as expected, the error messages are equal.
same_output()
{
    if ! cmp -s "$SCRATCH/ref.out" "$SCRATCH/other.out"; then
        fail_case "$1: $2 differs ($REF_NAME <, $OTHER_NAME >)"
        diff "$SCRATCH/ref.out" "$SCRATCH/other.out" | head -n 10
        return 1
    elif [ "$refStatus" != 0 ] && ! cmp -s "$SCRATCH/ref.err" "$SCRATCH/other.err"; then
        fail_case "$1: the error message differs"
        diff "$SCRATCH/ref.err" "$SCRATCH/other.err" | head -n 10
        return 1
    fi
    return 0
}

# run_case NAME EXPECTED_STATUS PATTERN ARGS...: the outputs of one run,
# from the current folder.
run_case()
{
    name=$1; expected=$2; pattern=$3; shift 3
    run_both "$PWD" "$PWD" "$@"
    check_outcome "$name" "$expected" "$pattern" || return 0
    same_output "$name" output || return 0
    echo "ok   $name (status $refStatus, $(wc -l <"$SCRATCH/ref.out") lines)"
}

# file_case NAME FILE EXPECTED_STATUS PATTERN ARGS...: a file the tools
# write, each into a folder of its own (SCRATCH/ref, SCRATCH/other) by a
# relative name, so that no tool needs a path of the other system; the
# summaries they print must match as well.
file_case()
{
    name=$1; file=$2; expected=$3; pattern=$4; shift 4
    rm -rf "$SCRATCH/ref" "$SCRATCH/other"
    mkdir -p "$SCRATCH/ref" "$SCRATCH/other"
    run_both "$SCRATCH/ref" "$SCRATCH/other" "$@"
    check_outcome "$name" "$expected" "$pattern" || return 0
    same_output "$name" "the summary" || return 0
    if [ ! -s "$SCRATCH/ref/$file" ]; then
        fail_case "$name: $file is missing or empty"
    elif ! cmp -s "$SCRATCH/ref/$file" "$SCRATCH/other/$file"; then
        fail_case "$name: $file differs"
    else
        echo "ok   $name ($(wc -c <"$SCRATCH/ref/$file") bytes)"
    fi
}

# The cases both comparisons hold ---------------------------------------------

# Event streams over sample rates, block layouts and changes while playing.
compare_stream_cases()
{
    run_case "summary, defaults"       0 '^notes: 0$' --seconds 4
    run_case "events, 44.1 kHz"        0 "$NOTES" --events --seconds 4 $PLAY
    run_case "events, 48 kHz"          0 "$NOTES" --events --sample-rate 48000 --seconds 4 $PLAY
    run_case "events, 96 kHz"          0 "$NOTES" --events --sample-rate 96000 --block-size 256 --seconds 3 $PLAY
    run_case "events, odd host blocks" 0 "$NOTES" --events --host-blocks 1,7,64,333,512 --seconds 4 $PLAY
    run_case "events, set-at"          0 "$NOTES" --events --seconds 4 $PLAY --set-at 100:notesPerSecond=200 --set-at 200:noteRangeLowerLimit=30
    run_case "events, stop and play"   0 "$NOTES" --events --blocks 400 --stop-at 120 --play-at 250 $PLAY
    file_case "midi file"              out.mid 0 "$PLAYED" --midi out.mid --seconds 6 $PLAY
    file_case "midi file, odd blocks"  out.mid 0 "$PLAYED" --midi out.mid --seconds 6 --host-blocks 3,500,17 $PLAY
}

# compare_state_cases ARGS...: a state saved by each tool with ARGS, each
# restored by both to the same stream, and a file that is no state.
compare_state_cases()
{
    file_case "saved state" state.bin 0 "$PLAYED" --save-state state.bin "$@"
    # Relative names again, from the scratch folder.
    cd "$SCRATCH"
    run_case "$REF_NAME state, restored"   0 "$NOTES" --events --sample-rate 48000 --seconds 4 --state ref/state.bin
    run_case "$OTHER_NAME state, restored" 0 "$NOTES" --events --sample-rate 48000 --seconds 4 --state other/state.bin
    printf 'no state\n' >no-state
    run_case "a file that is no state" 2 "^sorvadine-render: 'no-state' is not a saved Sorvadine state$" --events --seconds 1 --state no-state
    cd /
}

# The command line itself.
compare_command_line_cases()
{
    run_case "list params" 0 '^[0-9]+ notesPerSecond ' --list-params
    run_case "help"        0 '^usage: sorvadine-render' --help
    run_case "bad flag"    2 "^sorvadine-render: unknown flag '--bogus'$" --bogus
}

# compare_finish LABEL: the verdict, and the exit.
compare_finish()
{
    if [ "$compare_failures" != 0 ]; then
        echo "$1: $compare_failures of $compare_cases case(s) failed"
        exit 1
    fi
    echo "$1: all $compare_cases cases match"
    exit 0
}
