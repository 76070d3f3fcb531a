#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Mutation check of the engine: makes one small change at a time to the
# engine's sources (a comparison flipped or loosened, a constant nudged, an
# operand dropped, two draws swapped, a division done in double, a branch
# skipped), builds the engine's unit tests against it and runs them. Every
# change must turn a test red, unless the table lists it as equivalent, with
# the reason why no test can tell it from the real code.
#
# The changes are made to a copy of the sources, build/mutants/src, never to
# the checkout. Its build tree, build/mutants/src/build, lies where build/
# lies beside the checkout's sources, and compiles through ccache with paths
# taken relative to the checkout, so that its first build reuses the main
# build's objects and each change then costs one file's compile and a link.
#
# Usage: tools/mutants.sh [--list] [--table FILE] [NAME...]
#   --list          checks that every change in the table applies, builds
#                   nothing
#   --table FILE    reads the changes from FILE instead of the table below
#                   (to check the table's reader)
#   NAME            runs only the named changes (all by default)
#
# Prints one line per change and fails when a change survives that the table
# does not list as equivalent, when a listed one is killed, or when a change
# does not apply or does not build (the table is then at fault). A change
# whose tests do not finish within the time limit is reported as TIMED OUT
# and fails the check too: a hang is no kill, as it names no test that tells
# the change from the real code. Every change selected gives exactly one
# result, or the check fails.
set -u
cd "$(dirname "$0")/.." || exit 1
root=$PWD
started=$(date +%s)

. "$root/tools/lib/processes.sh"

say()
{
    echo "mutants: $*"
}

usage="usage: tools/mutants.sh [--list] [--table FILE] [NAME...]"
list_only=no
table_file=""
wanted=""
while [ $# -gt 0 ]; do
    case $1 in
        --list) list_only=yes ;;
        --table)
            [ $# -ge 2 ] || { echo "mutants: --table needs a file ($usage)" >&2; exit 2; }
            table_file=$2
            [ -f "$table_file" ] || { echo "mutants: no table file $table_file" >&2; exit 2; }
            shift
            ;;
        -*)
            echo "mutants: unknown option $1 ($usage)" >&2
            exit 2
            ;;
        *) wanted="$wanted $1 " ;;
    esac
    shift
done

# The table. Each entry is a few lines, "key: value", from its "name:" line
# to the next "name:" line or the end of the table (blank lines between
# entries are for the eye only): the file, the text to find (exactly once)
# and its replacement, where \n stands for a line break; an equivalent
# change also gives its reason. Each key at most once per entry, and "file",
# "from" and "to" in every entry; any other key is an error.
# An equivalent change whose reason a unit test asserts names that test as
# its proof and is not built (a change to a header the whole engine and its
# tests include would cost more than all the others together).
table()
{
    if [ -n "$table_file" ]; then
        cat "$table_file"
        return
    fi
    cat <<'EOF'
name: trigger-probability-nudged-up
file: engine/Sequencer.cpp
from: density / (float) sampleRate;
to: density / (float) sampleRate * 1.0001f;

name: trigger-probability-nudged-down
file: engine/Sequencer.cpp
from: density / (float) sampleRate;
to: density / (float) sampleRate * 0.9999f;

name: trigger-probability-divided-in-double
file: engine/Sequencer.cpp
from: density / (float) sampleRate;
to: (float) ((double) density / sampleRate);
equivalent: a quotient of two floats rounded once to double and again to float is the float quotient (53 >= 2 * 24 + 2 bits)

name: trigger-test-at-most
file: engine/Sequencer.cpp
from: if (! (triggerDraw < probability))
to: if (! (triggerDraw <= probability))

name: trigger-test-against-unrounded-quotient
file: engine/Sequencer.cpp
from: if (! (triggerDraw < probability))
to: if (! (triggerDraw < (double) density / sampleRate))

name: draws-taken-in-other-order
file: engine/Sequencer.cpp
from: const float triggerDraw = draw (triggerEngine);\n        const float pitchDraw = draw (pitchEngine);
to: const float pitchDraw = draw (pitchEngine);\n        const float triggerDraw = draw (triggerEngine);
equivalent: each of the two draws comes from its own engine, so their order does not matter

name: draws-from-swapped-engines
file: engine/Sequencer.cpp
from: const float triggerDraw = draw (triggerEngine);\n        const float pitchDraw = draw (pitchEngine);
to: const float triggerDraw = draw (pitchEngine);\n        const float pitchDraw = draw (triggerEngine);

name: draw-scale-by-2^32-1
file: engine/Sequencer.h
from: (1.0f / 4294967296.0f)
to: (1.0f / 4294967295.0f)
equivalent: 1 / (2^32 - 1) rounds to the same float as 2^-32
proof: RandomDraw.ScaleIsTheSameFloatAsOneOverTwoToThe32MinusOne

name: candidate-rounded-half-to-even
file: engine/Sequencer.cpp
from: std::round (pitchDraw * span)
to: std::nearbyint (pitchDraw * span)

name: top-of-range-not-wrapped
file: engine/Sequencer.cpp
from: if (exactlyEqual (k, span))
to: if (false && exactlyEqual (k, span))

name: velocity-scaled
file: engine/Sequencer.cpp
from: const float a = (high - low) / 127.0f;
to: const float a = (high - low) / 127.0f * 0.999f;

name: velocity-summed-in-double
file: engine/Sequencer.cpp
from: const float v = low / 127.0f + b;
to: const float v = (float) ((double) low / 127.0 + b);

name: note-off-position-in-double
file: engine/Sequencer.cpp
from: const float position = (float) i + (float) sampleRate * length;
to: const double position = (double) i + (double) sampleRate * length;

name: note-off-one-sample-late
file: engine/Sequencer.cpp
from: { noteOffTemplate, (int) position }
to: { noteOffTemplate, (int) position + 1 }

name: retrigger-keeps-earlier-note-off
file: engine/Sequencer.cpp
from: return pending.message.getNoteNumber() == note;
to: return pending.message.getNoteNumber() == note + 128;

name: note-off-at-block-end-sent
file: engine/Sequencer.cpp
from: if (pending.samplePosition < numSamples)
to: if (pending.samplePosition <= numSamples)

name: new-seed-ignored
file: engine/Sequencer.cpp
from: if (seed == appliedSeed)
to: if (seed == appliedSeed || true)

name: quantiser-upper-limit-allowed
file: engine/NoteQuantiser.cpp
from: candidate + (float) d < noteRangeUpperLimit
to: candidate + (float) d <= noteRangeUpperLimit

name: quantiser-lower-limit-allowed
file: engine/NoteQuantiser.cpp
from: candidate - (float) d > noteRangeLowerLimit
to: candidate - (float) d >= noteRangeLowerLimit

name: quantiser-tie-goes-down
file: engine/NoteQuantiser.cpp
from: if (candidate + (float) d < noteRangeUpperLimit->load (std::memory_order_relaxed) && isAllowed (start + d))\n            return start + d;\n\n        if (candidate - (float) d > noteRangeLowerLimit->load (std::memory_order_relaxed) && isAllowed (start - d))\n            return start - d;
to: if (candidate - (float) d > noteRangeLowerLimit->load (std::memory_order_relaxed) && isAllowed (start - d))\n            return start - d;\n\n        if (candidate + (float) d < noteRangeUpperLimit->load (std::memory_order_relaxed) && isAllowed (start + d))\n            return start + d;

name: quantiser-search-one-step-short
file: engine/NoteQuantiser.cpp
from: (float) d < span;
to: (float) d < span - 1.0f;

name: generates-while-stopped
file: engine/PluginProcessor.cpp
from: if (transportPlays())
to: if (transportPlays() || true)

name: stop-releases-nothing
file: engine/PluginProcessor.cpp
from: sequencer.releasePendingNotes (midiMessages); // no note hangs
to: juce::ignoreUnused (midiMessages); // no note hangs

name: bypass-releases-nothing
file: engine/PluginProcessor.cpp
from:     sequencer.applySeedIfChanged();\n    sequencer.releasePendingNotes (midiMessages);
to:     sequencer.applySeedIfChanged();

name: block-length-as-prepared
file: engine/PluginProcessor.cpp
from: positionInfo, buffer.getNumSamples());
to: positionInfo, getBlockSize());

name: restored-state-ignored
file: engine/PluginProcessor.cpp
from: parameters.replaceState (restored);
to: juce::ignoreUnused (restored);

name: restore-resets-unmentioned-parameters
file: engine/PluginProcessor.cpp
from: restored.appendChild (entry.createCopy(), nullptr);
to: juce::ignoreUnused (entry);

EOF
}

# read_table FILE: the table in FILE read strictly, one line per entry, its
# fields apart by the unit separator (octal 037): name, file, from, to,
# equivalent, proof (the last two may be empty) and a closing ".". Fails
# with one line naming the table's line at fault.
read_table()
{
    perl -e '
        my %known = map { $_ => 1 } qw(name file from to equivalent proof);
        my (@entries, %seen, $entry);
        sub fault { print STDERR "mutants: table line $_[0]: $_[1]\n"; exit 1; }
        sub finish
        {
            my $e = shift or return;
            for my $key (qw(file from to)) {
                fault ($e->{line}, "the entry \"$e->{name}\" has no \"$key:\"") unless defined $e->{$key};
            }
            fault ($e->{line}, "the entry \"$e->{name}\" has a \"proof:\" but no \"equivalent:\"")
                if defined $e->{proof} && ! defined $e->{equivalent};
            push @entries, $e;
        }
        while (my $text = <STDIN>) {
            chomp $text;
            next if $text eq "";
            my ($key, $value) = $text =~ /^([A-Za-z]+): (.*)$/
                or fault ($., "not \"key: value\": $text");
            fault ($., "unknown key \"$key:\"") unless $known{$key};
            fault ($., "\"$key:\" has no value") unless $value =~ /\S/;
            fault ($., "a value holds the character octal 037") if $value =~ /\037/;
            if ($key eq "name") {
                finish ($entry);
                fault ($., "a second entry named \"$value\"") if $seen{$value}++;
                $entry = { name => $value, line => $. };
                next;
            }
            fault ($., "\"$key:\" before the first \"name:\"") unless $entry;
            fault ($., "a second \"$key:\" in the entry \"$entry->{name}\"") if defined $entry->{$key};
            $entry->{$key} = $value;
        }
        finish ($entry);
        fault ($., "the table holds no entry") unless @entries;
        for my $e (@entries) {
            print join ("\037", (map { $_ // "" } @$e{qw(name file from to equivalent proof)}), "."), "\n";
        }
    ' <"$1"
}

US=$(printf '\037')

# select_entries ENTRIES: the entries that the names given select (all when
# none is given); fails naming a name that the table lacks.
select_entries()
{
    for name in $wanted; do
        cut -d "$US" -f 1 "$1" | grep -qxF -e "$name" || {
            echo "mutants: the table has no change named $name" >&2
            return 1
        }
    done
    while IFS=$US read -r name rest; do
        case $wanted in
            "" | *" $name "*) printf '%s%s%s\n' "$name" "$US" "$rest" ;;
        esac
    done <"$1"
}

# apply FILE FROM TO: replaces the one occurrence of FROM in FILE by TO;
# fails, changing nothing, unless FROM occurs exactly once.
apply()
{
    perl -e '
        my ($file, $from, $to) = @ARGV;
        s/\\n/\n/g for $from, $to;
        open (my $in, "<", $file) or die "cannot read $file\n";
        local $/;
        my $text = <$in>;
        close $in;
        my $count = () = $text =~ /\Q$from\E/g;
        if ($count != 1) { print "$count\n"; exit 3; }
        substr ($text, index ($text, $from), length ($from)) = $to;
        open (my $out, ">", $file) or die "cannot write $file\n";
        print $out $text;
        close $out or die "cannot write $file\n";
    ' "$1" "$2" "$3"
}

src=$root/build/mutants/src
tree=$src/build
logs=$root/build/mutants
program=$tree/tests/engine/sorvadine-engine-tests

# --list: every change must apply to the sources as they are.
if [ "$list_only" = yes ]; then
    scratch=$(mktemp -d)
    bad=no
    trap 'rm -rf "$scratch"' EXIT
    table >"$scratch/table"
    read_table "$scratch/table" >"$scratch/all" || exit 1
    select_entries "$scratch/all" >"$scratch/entries" || exit 1
    listed=0
    while IFS=$US read -r name file from to equivalent proof end; do
        listed=$((listed + 1))
        if [ ! -f "$file" ]; then
            printf '%-44s ERROR: no file %s\n' "$name" "$file"
            bad=yes
        elif cp "$file" "$scratch/file" && count=$(apply "$scratch/file" "$from" "$to"); then
            printf '%-44s applies to %s\n' "$name" "$file"
        else
            printf '%-44s ERROR: found %s times in %s, not once\n' "$name" "${count:-0}" "$file"
            bad=yes
        fi
    done <"$scratch/entries"
    entries=$(wc -l <"$scratch/entries")
    if [ "$listed" != "$entries" ]; then
        echo "mutants: $listed of the table's $entries changes were checked" >&2
        exit 1
    fi
    [ "$bad" = no ] || exit 1
    say "$entries changes checked: each applies once"
    exit 0
fi

if [ ! -f build/CMakeCache.txt ] || [ ! -x build/tests/engine/sorvadine-engine-tests ]; then
    echo "mutants: not run: the main build (build/) is missing or failed, and the mutants' build reuses its objects" >&2
    exit 1
fi

mkdir -p "$logs" || exit 1
table >"$logs/table"
read_table "$logs/table" >"$logs/all" || exit 1
select_entries "$logs/all" >"$logs/entries" || exit 1

# Everything this script starts runs in a process group of its own, stopped
# as a whole; the changed file is put back whatever happens.
running=""
changed=""
original=$logs/original

stop_running()
{
    if [ -n "$running" ]; then
        kill -TERM -- "-$running" 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 -- "-$running" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL -- "-$running" 2>/dev/null || true
        stop_process "$running"
        running=""
    fi
}

put_back()
{
    if [ -n "$changed" ]; then
        cp "$original" "$src/$changed"
        changed=""
    fi
}

trap 'stop_running; put_back' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# run LOG COMMAND...: runs COMMAND in its own process group, at this
# script's priority, output to LOG.
run()
{
    log=$1
    shift
    setsid sh -c "$KEEP_NICE" sh "$@" >"$log" 2>&1 &
    running=$!
    wait "$running"
    status=$?
    running=""
    return $status
}

# The copy: every file git knows or would add, copied only where it differs,
# so that an unchanged file keeps the time of its last copy and its object.
# A new file keeps its time too (ccache trusts a file's hash only once it is
# older than the compile); one that differs gets a new time, so that make
# builds it again even if its object was built from a change left behind.
mkdir -p "$src" || exit 1
if ! files=$(git ls-files --cached --others --exclude-standard); then
    echo "mutants: listing the checkout's files failed (git ls-files)" >&2
    exit 1
fi
echo "$files" | while IFS= read -r f; do
    [ -f "$f" ] || continue
    if [ ! -e "$src/$f" ]; then
        mkdir -p "$src/$(dirname "$f")" && cp -p "$f" "$src/$f" || exit 1
    elif ! cmp -s "$f" "$src/$f"; then
        cp "$f" "$src/$f" || exit 1
    fi
done || {
    echo "mutants: copying the sources to build/mutants/src failed" >&2
    exit 1
}

export CCACHE_BASEDIR="$root"
# The copy's folders map to the same relative names as the checkout's, so
# those options must not keep ccache from a hit; and the copy has no git
# history, so it is given the checkout's source date, as the framework's
# core keeps that date in its objects.
export CCACHE_IGNOREOPTIONS="-ffile-prefix-map=*"
if epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
    export SOURCE_DATE_EPOCH="$epoch"
fi
jobs=$(nproc)

if ! run "$logs/configure.log" cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
    -DSORVADINE_BUILD_TESTS=ON -DSORVADINE_BUILD_BENCH=ON \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache; then
    echo "mutants: configuring build/mutants/src/build failed (see build/mutants/configure.log)" >&2
    exit 1
fi

build()
{
    run "$1" cmake --build "$tree" --target sorvadine-engine-tests -j"$jobs"
}

# tests LOG: runs the engine's unit tests, stopping at the first failure.
# The table of reference streams takes most of the time, so it runs last,
# only when every other test has passed.
tests()
{
    run "$1" timeout "$limit" "$program" --gtest_fail_fast --gtest_filter=-Table/StreamTest.* \
        && run "$1.streams" timeout "$limit" "$program" --gtest_fail_fast --gtest_filter=Table/StreamTest.* \
        && grep -q '^\[  PASSED  \]' "$1" && grep -q '^\[  PASSED  \]' "$1.streams"
}

# killer LOG STATUS: the test that failed, or where the program crashed.
killer()
{
    [ -s "$1.streams" ] && set -- "$1.streams" "$2"
    failed=$(sed -n 's/^\[  FAILED  \] \([^ ,]*\).*/\1/p' "$1" | head -n 1)
    last=$(sed -n 's/^\[ RUN      \] \([^ ]*\).*/\1/p' "$1" | tail -n 1)
    if [ -n "$failed" ]; then
        echo "$failed"
    else
        echo "a crash (status $2) in $last"
    fi
}

limit=600
if ! build "$logs/build.log"; then
    echo "mutants: building the engine's tests from the unchanged copy failed (see build/mutants/build.log)" >&2
    exit 1
fi
before=$(date +%s)
if ! tests "$logs/tests.log"; then
    echo "mutants: the engine's tests fail without any change (see build/mutants/tests.log)" >&2
    exit 1
fi
# A change that makes the tests run far longer than they do now has hung.
limit=$((10 * ($(date +%s) - before) + 30))
say "the unchanged engine built and passed its tests in $(($(date +%s) - started)) s"

results=$logs/results
: >"$results"

# Not a pipe: the loop runs in this shell, so that the traps see what it changes.
while IFS=$US read -r name file from to equivalent proof end; do
    t0=$(date +%s)
    rm -f "$logs/$name.log" "$logs/$name.log.streams"
    cp "$src/$file" "$original"
    if [ -n "$proof" ]; then
        if ! count=$(apply "$original" "$from" "$to"); then
            outcome="ERROR: the text to change is found ${count:-0} times in $file, not once"
        elif ! grep -q "^\[       OK \] $proof " "$logs/tests.log"; then
            outcome="ERROR: its proof, the test $proof, did not pass with the unchanged engine"
        else
            outcome="equivalent, not built: $equivalent (asserted by $proof)"
        fi
    elif ! changed=$file || ! count=$(apply "$src/$file" "$from" "$to"); then
        outcome="ERROR: the text to change is found ${count:-0} times in $file, not once"
    elif ! build "$logs/$name.build.log"; then
        outcome="ERROR: does not build (build/mutants/$name.build.log)"
    elif tests "$logs/$name.log"; then
        if [ -n "$equivalent" ]; then
            outcome="equivalent: $equivalent"
        else
            outcome="SURVIVED: no test tells it from the real code"
        fi
    else
        rc=$?
        if [ "$rc" = 124 ]; then
            outcome="TIMED OUT: the tests did not finish within $limit s (build/mutants/$name.log)"
        else
            outcome="killed by $(killer "$logs/$name.log" "$rc")"
            [ -z "$equivalent" ] || outcome="ERROR: listed as equivalent, but $outcome"
        fi
    fi
    put_back
    printf '%-44s %s (%d s)\n' "$name" "$outcome" "$(($(date +%s) - t0))"
    echo "$outcome" >>"$results"
done <"$logs/entries"

entries=$(wc -l <"$logs/entries")
total=$(wc -l <"$results")
killed=$(grep -c '^killed' "$results")
equivalents=$(grep -c '^equivalent' "$results")
timeouts=$(grep -c '^TIMED OUT' "$results")
failed=$((total - killed - equivalents - timeouts))
say "$total changes: $killed killed, $equivalents equivalent, $timeouts timed out, $failed survived or at fault, in $(($(date +%s) - started)) s"
if [ "$total" != "$entries" ]; then
    echo "mutants: $total results for the $entries changes selected from the table" >&2
    exit 1
fi
[ "$failed" -eq 0 ] && [ "$timeouts" -eq 0 ]
