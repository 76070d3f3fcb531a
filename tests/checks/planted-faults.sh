#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The suite's own checks against faults planted in copies of their inputs:
# each check must pass on the real input and fail on each planted fault with
# the line that names it. A check that passed on such a copy would pass on
# the same fault in the real thing.
#
#   planted-faults.sh man-page SORVADINE_RENDER MANUAL_PAGE
#   planted-faults.sh lv2-metadata PYTHON LV2_BUNDLE PLUGIN_URI
#   planted-faults.sh arm64-host
#   planted-faults.sh mutants-table
#
# The arm64 host check runs against a stand-in for qemu-aarch64 (a shell
# script, found first on PATH) that plays the validation host: it crashes,
# fails or passes as each case asks, so no cross-build is needed.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
subject=${1:-}
[ $# -gt 0 ] && shift

cases=0
failures=0

# expect NAME OUTCOME LINES COMMAND...: runs COMMAND and wants it to pass or
# fail as OUTCOME says, printing for each line of LINES a line that holds it
# (a fixed text).
expect()
{
    name=$1 outcome=$2 lines=$3
    shift 3
    cases=$((cases + 1))
    status=0
    "$@" >"$SCRATCH/out" 2>&1 </dev/null || status=$?
    lacking=$(printf '%s\n' "$lines" | while IFS= read -r line; do
        grep -qF -e "$line" "$SCRATCH/out" || printf '%s\n' "$line"
    done)
    if [ "$outcome" = pass ] && [ "$status" != 0 ]; then
        echo "FAIL: $subject: $name: the check failed (status $status), it should pass; it printed:"
    elif [ "$outcome" = fail ] && [ "$status" = 0 ]; then
        echo "FAIL: $subject: $name: the check passed on a planted fault; it printed:"
    elif [ -n "$lacking" ]; then
        echo "FAIL: $subject: $name: the check ${outcome}ed, but printed no line holding '$(printf '%s\n' "$lacking" | head -n 1)'; it printed:"
    else
        printf '%s\n' "$lines" | while IFS= read -r line; do
            echo "ok: $subject: $name: ${outcome}ed: $(grep -F -e "$line" "$SCRATCH/out" | head -n 1)"
        done
        return 0
    fi
    sed 's/^/    /' "$SCRATCH/out" | tail -n 15
    failures=$((failures + 1))
}

# ---- the manual page against --help ----------------------------------------

man_page()
{
    render=$1 page=$2
    check="$ROOT/tests/packaging/check-man-page.sh"
    copy="$SCRATCH/sorvadine-render.1"
    # An entry taken out: .TP, its tag line and its text, up to the next entry.
    without_entry()
    {
        awk -v tag="$1" '
            /^\.(TP|SH)/ { skipping = 0 }
            /^\.TP/ { held = $0; next }
            held != "" { if ($0 == tag) skipping = 1; else print held; held = "" }
            !skipping' "$page" >"$copy"
    }

    expect "the real page" pass "options, as --help lists them" sh "$check" "$render" "$page"
    without_entry '.B \-\-list\-params'
    expect "--list-params entry deleted (the text of --set still mentions it)" fail \
        "OPTIONS has no entry for --list-params" sh "$check" "$render" "$copy"
    perl -0pe 's/^\.TP\n\.B \\-\\-help\n/.TP\n.B \\-\\-dry\\-run\nRender nothing.\n$&/m or die' "$page" >"$copy"
    expect "an entry for an option --help lacks" fail \
        "OPTIONS has an entry for --dry-run, which --help does not list" sh "$check" "$render" "$copy"
    sed 's/^\.B \\-\\-help$/.B \\-\\-version/' "$page" >"$copy"
    expect "two entries for one option, none for another" fail \
        "OPTIONS has more than one entry for --version" sh "$check" "$render" "$copy"
}

# ---- the LV2 bundle's Turtle -------------------------------------------------

lv2_metadata()
{
    python=$1 bundle=$2 uri=$3
    check="$ROOT/tests/e2e/lv2_ttl_check.py"
    copy="$SCRATCH/Sorvadine.lv2"

    # plant PERL_EXPRESSION: a copy of the bundle's Turtle, dsp.ttl changed
    # by the expression (run on the whole file); fails if it changed nothing.
    plant()
    {
        rm -rf "$copy"
        mkdir "$copy"
        cp "$bundle"/*.ttl "$copy"/
        perl -0pi -e "$1" "$copy/dsp.ttl"
        ! cmp -s "$bundle/dsp.ttl" "$copy/dsp.ttl" || { echo "planted-faults: the fault '$1' changes nothing in dsp.ttl"; exit 1; }
    }

    # notesPerSecond's lines: from the line that types it to the next subject.
    nps='(\ta lv2:Parameter ;\n)(\trdfs:label "notesPerSecond" ;\n)(\trdfs:comment "[^"\n]*" ;\n)((?:\t[^\n]*\n)*?\tlv2:default )(\d+)\.0 ;'

    expect "the real bundle" pass "20 parameters" "$python" "$check" "$bundle" "$uri"
    plant "s/$nps/\$2\$4\$5 ;/ or die"
    expect "notesPerSecond untyped, its default an integer and its comment removed" fail \
        "parameter notesPerSecond: not typed lv2:Parameter
parameter notesPerSecond: default \"1\"^^<http://www.w3.org/2001/XMLSchema#integer> is not a decimal
parameter notesPerSecond: no rdfs:comment" "$python" "$check" "$copy" "$uri"
    plant "s/$nps/\$1\$2\$4\$5 ;/ or die"
    expect "notesPerSecond's comment removed and its default an integer" fail \
        "parameter notesPerSecond: no rdfs:comment" "$python" "$check" "$copy" "$uri"
    plant 's/(patch:(?:writable|readable)\s+)plug:noiseGenerationSeed ,\s+/$1/g or die'
    expect "a parameter the plug-in no longer declares" fail \
        "the plug-in declares 19 parameters, not 20" "$python" "$check" "$copy" "$uri"
}

# ---- the arm64 validation host under qemu ------------------------------------

arm64_host()
{
    build="$SCRATCH/build-arm64"
    host="$build/tests/host/sorvadine-validate-host_artefacts/Release/sorvadine-validate-host"
    mkdir -p "$build/Sorvadine_artefacts/Release/LV2/Sorvadine.lv2" "$(dirname "$host")" "$SCRATCH/bin"
    : >"$host"

    # The stand-in: called as "qemu-aarch64 -L / HOST GTEST_ARGS...", it plays
    # the host as STAND_IN says (one word per call, the last one repeated):
    # crash (before any report), pass, fail (a report with one failed test,
    # exit 1), fail-then-crash, crash-after-pass (a full report, then a crash).
    cat >"$SCRATCH/bin/qemu-aarch64" <<'EOF'
#!/bin/sh
ulimit -c 0
calls=$STAND_IN_CALLS
n=$(($(cat "$calls" 2>/dev/null || echo 0) + 1))
echo "$n" >"$calls"
set -- $STAND_IN
while [ $# -gt 1 ] && [ "$n" -gt 1 ]; do shift; n=$((n - 1)); done
report()
{
    cat >host.xml <<XML
<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="4" failures="$1" disabled="0" errors="0" name="AllTests">
  <testsuite name="Vst3/MatchesRenderTool" tests="3" failures="0" disabled="0" skipped="0" errors="0">
    <testcase name="Stream/Rate44100Block512" status="run" result="completed" classname="Vst3/MatchesRenderTool" />
    <testcase name="Stream/Rate96000Block64" status="run" result="completed" classname="Vst3/MatchesRenderTool" />
    <testcase name="Stream/Rate48000VaryingBlocks" status="run" result="completed" classname="Vst3/MatchesRenderTool" />
  </testsuite>
  <testsuite name="Identity" tests="1" failures="$1" disabled="0" skipped="0" errors="0">
    <testcase name="Names" status="run" result="completed" classname="Identity" />
  </testsuite>
</testsuites>
XML
}
echo "sorvadine-validate-host: started" >&2
case $1 in
    crash) kill -SEGV $$ ;;
    pass) report 0; exit 0 ;;
    fail) report 1; exit 1 ;;
    fail-then-crash) report 1; kill -SEGV $$ ;;
    crash-after-pass) report 0; kill -SEGV $$ ;;
esac
exit 99
EOF
    chmod +x "$SCRATCH/bin/qemu-aarch64"

    # run_host BEHAVIOUR...: tests/arm64/host.sh with the stand-in.
    run_host()
    {
        rm -f "$SCRATCH/calls"
        PATH="$SCRATCH/bin:$PATH" ARM64_BUILD="$build" STAND_IN="$*" STAND_IN_CALLS="$SCRATCH/calls" \
            sh "$ROOT/tests/arm64/host.sh"
    }

    expect "a host that passes" pass "host: the validation host passed under qemu" run_host pass
    expect "a crash on the first try, a pass after it" fail \
        "host: the validation host crashed (signal 11) under qemu before its last test had finished" run_host crash pass
    expect "a failed test" fail "host: the validation host failed under qemu (status 1)" run_host fail
    expect "a failed test, then a crash" fail \
        "host: the validation host failed under qemu (4 tests, 1 failed), then crashed (signal 11)" run_host fail-then-crash
    expect "a crash after the last test had passed" pass \
        "host: the validation host crashed (signal 11) under qemu after its last test had finished (4 tests, 0 failed)" \
        run_host crash-after-pass
}

# ---- the mutation check's table ----------------------------------------------

mutants_table()
{
    mutants="$ROOT/tools/mutants.sh"
    table="$SCRATCH/table"
    sed -n "/^    cat <<'EOF'\$/,/^EOF\$/p" "$mutants" | sed '1d;$d' >"$table"
    entries=$(grep -c '^name: ' "$table")

    expect "the real table" pass "$entries changes checked: each applies once" sh "$mutants" --list
    sed '$d' "$table" >"$SCRATCH/no-blank"
    [ "$(tail -n 1 "$SCRATCH/no-blank")" != "" ] || { echo "planted-faults: the table's copy still ends in a blank line"; exit 1; }
    expect "no blank line before the end" pass "$entries changes checked: each applies once" \
        sh "$mutants" --list --table "$SCRATCH/no-blank"
    awk '/^from: / && !done { sub(/^from:/, "form:"); done = 1 } 1' "$table" >"$SCRATCH/form"
    expect "\"form:\" for \"from:\"" fail 'table line 3: unknown key "form:"' \
        sh "$mutants" --list --table "$SCRATCH/form"
    awk '/^to: / && ++seen == 2 { next } 1' "$table" >"$SCRATCH/no-to"
    expect "an entry without \"to:\"" fail 'has no "to:"' sh "$mutants" --list --table "$SCRATCH/no-to"
    awk '/^name: / && ++seen == 2 { print; print "file: engine/Sequencer.cpp"; next } 1' "$table" >"$SCRATCH/twice"
    expect "a key given twice" fail 'table line 8: a second "file:"' sh "$mutants" --list --table "$SCRATCH/twice"
    expect "a name the table lacks" fail "the table has no change named no-such-change" \
        sh "$mutants" --list no-such-change
}

usage()
{
    echo "planted-faults: usage: planted-faults.sh man-page RENDER PAGE | lv2-metadata PYTHON BUNDLE URI | arm64-host | mutants-table" >&2
    exit 2
}

case $subject:$# in
    man-page:2) man_page "$@" ;;
    lv2-metadata:3) lv2_metadata "$@" ;;
    arm64-host:0) arm64_host ;;
    mutants-table:0) mutants_table ;;
    *) usage ;;
esac

echo "planted faults, $subject: $((cases - failures)) passed, $failures failed"
[ "$failures" = 0 ]
