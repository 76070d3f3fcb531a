#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Second line of tests, after the main suite: the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency tests
# (the editor's, and the validation host's through the VST3 and LV2
# wrappers) under ThreadSanitizer, then a bounded libFuzzer run on
# saved-state restoring.
#
# Two build folders: build-clang (clang, ASan + UBSan, and libFuzzer's
# coverage, so that the unit tests and the fuzzer share one compile of the
# library) and build-tsan. Each compiles only what it runs.
#
# Every part runs even when an earlier one failed. A test program passes only
# if it succeeds and ran exactly the tests expected of it: a filter or a
# listing that matches nothing is a failure, not a pass.
#
#   tools/test-hardening.sh              build both folders, then run the tests
#   tools/test-hardening.sh --build-only only build them (tools/test.sh does this
#                                        in the background, ahead of the stage)
#   tools/test-hardening.sh --no-build   only run the tests, on the folders a
#                                        --build-only run has just built
set -u
cd "$(dirname "$0")/.." || exit 1

BUILD=yes
TEST=yes
for arg in "$@"; do
    case "$arg" in
        --build-only) TEST=no ;;
        --no-build) BUILD=no ;;
        *) echo "test-hardening.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done
if [ "$BUILD$TEST" = nono ]; then
    echo "test-hardening.sh: --build-only and --no-build together leave nothing to do" >&2
    exit 2
fi

jobs=$(nproc)
display="-screen 0 1280x1024x24"
failures=0
summary=""
newline='
'

fail()
{
    echo "test-hardening: $*" >&2
    failures=$((failures + 1))
}

# part NAME COMMAND...: runs one part, counting its failures, and notes its time.
part()
{
    name=$1
    shift
    echo "test-hardening: == $name"
    before=$failures
    start=$(date +%s)
    "$@" || fail "$name FAILED"
    outcome=passed
    [ "$failures" -eq "$before" ] || outcome=FAILED
    summary="$summary$(printf '  %-36s %s in %d s' "$name" "$outcome" "$(($(date +%s) - start))")$newline"
}

# built clang|tsan: whether that build succeeded in this run; programs left
# over from an earlier run must not stand in for a failed build. With
# --no-build, the caller vouches for the builds.
clang_built=no
tsan_built=no
if [ "$BUILD" = no ]; then
    clang_built=yes
    tsan_built=yes
fi

built()
{
    case "$1:$clang_built:$tsan_built" in
        clang:yes:* | tsan:*:yes) return 0 ;;
    esac
    echo "test-hardening: not run: the $1 build failed" >&2
    return 1
}

# run_gtest WHAT EXPECTED REPORT COMMAND...: runs a test program on a
# virtual display, writing gtest's report to REPORT; fails unless it
# succeeds and exactly EXPECTED tests ran to completion (a skipped test did
# not run).
run_gtest()
{
    what=$1
    expected=$2
    report=$3
    shift 3
    rm -f "$report"

    echo "test-hardening: running $what"

    if ! xvfb-run -a -s "$display" "$@" --gtest_brief=1 --gtest_output="json:$report" </dev/null; then
        fail "$what FAILED"
        return
    fi

    # "ran" counts the tests that ran to completion; "listed" those the
    # program holds that are not disabled (a run without a filter).
    if ! counts=$(python3 -c 'import json, sys
cases = [ case for suite in json.load (open (sys.argv[1]))["testsuites"] for case in suite["testsuite"] ]
print (sum (1 for c in cases if c.get ("result") == "COMPLETED"), sum (1 for c in cases if c.get ("result") != "SUPPRESSED"))' "$report"); then
        fail "$what: no readable test report ($report)"
        return
    fi
    ran=${counts% *}
    listed=${counts#* }

    if [ "$expected" = all ]; then
        if [ "$listed" -eq 0 ]; then
            fail "$what: the program holds no tests (report: $report)"
            return
        fi
        expected=$listed
    fi

    if [ "$ran" -ne "$expected" ]; then
        fail "$what: $ran tests ran to completion, $expected expected (report: $report)"
    fi
}

# --- ASan + UBSan (clang) and libFuzzer -------------------------------------
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"
export LSAN_OPTIONS

clang_build()
{
    CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release \
        -DSORVADINE_SANITIZE=ON -DSORVADINE_FUZZ=ON -DSORVADINE_BUILD_BENCH=OFF >/dev/null \
        && cmake --build build-clang -j"$jobs" --target sorvadine-unit-tests sorvadine-fuzz-state \
        && clang_built=yes
}

# The unit-test programs are those whose tests carry the label "unit"; each
# runs once, whole, and must run as many tests as ctest lists for it (or,
# where ctest runs the program whole, every test it holds). The
# validation host is not among them: it loads the bundles, which this build
# does not make.
unit_tests()
{
    built clang || return 1

    # A ctest test that names one gtest test counts as one, unless ctest
    # disables it; one that runs its program without a filter stands for
    # all the program's tests that are not disabled ("all").
    if ! listing=$(cd build-clang && ctest -N -L unit --show-only=json-v1 | python3 -c 'import collections, json, sys
counts = collections.Counter()
whole = set()
for t in json.load (sys.stdin)["tests"]:
    if "command" not in t:
        continue
    program = t["command"][0]
    if any (p["name"] == "DISABLED" and p["value"] for p in t.get ("properties", [])):
        counts[program] += 0    # listed all the same, expecting none of it
    elif any (a.startswith ("--gtest_filter=") for a in t["command"][1:]):
        counts[program] += 1
    else:
        whole.add (program)
for program in sorted (set (counts) | whole):
    print ("%s %s" % ("all" if program in whole else counts[program], program))'); then
        fail "cannot list the unit tests in build-clang"
        return
    fi

    if [ -z "$listing" ]; then
        fail "no unit-test programs found in build-clang"
        return
    fi

    while read -r expected program; do
        run_gtest "$program (ASan, UBSan)" "$expected" "$program.hardening.json" "$program"
    done <<LISTING
$listing
LISTING
}

fuzz()
{
    built clang || return 1
    (cd build-clang && ctest --output-on-failure --no-tests=error -R '^fuzz[.]stateRestore$')
}

# --- ThreadSanitizer -------------------------------------------------------
# The tests in which an audio thread processes while other threads set
# parameters, restore states, and open and paint the editor: the editor's
# through the library, and the validation host's through the bundles, so
# that the VST3 and LV2 wrappers are checked as well.
tsan_build()
{
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release \
        -DSORVADINE_TSAN=ON -DSORVADINE_BUILD_BENCH=OFF >/dev/null \
        && cmake --build build-tsan -j"$jobs" --target sorvadine-editor-tests sorvadine-validate-host \
        && tsan_built=yes
}

tsan_tests()
{
    built tsan || return 1
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/tools/tsan.supp"
    export TSAN_OPTIONS

    run_gtest "the editor's concurrency test (TSan)" 1 build-tsan/tests/editor/concurrency.json \
        build-tsan/tests/editor/sorvadine-editor-tests --gtest_filter='Concurrency.*'

    # As in the main suite's host tests: an empty home, so that no copy in
    # ~/.lv2 shadows the bundle under test, and the build's LV2 folder.
    home="$(pwd)/build-tsan/tests/host/home"
    mkdir -p "$home"
    run_gtest "the validation host's concurrency tests, VST3 and LV2 (TSan)" 2 build-tsan/tests/host/concurrency.json \
        env HOME="$home" LV2_PATH="$(pwd)/build-tsan/Sorvadine_artefacts/Release/LV2" \
        build-tsan/tests/host/sorvadine-validate-host_artefacts/Release/sorvadine-validate-host --gtest_filter='*/Concurrency.*'
}

if [ "$BUILD" = yes ]; then
    part "clang build (ASan, UBSan, fuzzer)" clang_build
    part "ThreadSanitizer build" tsan_build
fi
if [ "$TEST" = yes ]; then
    part "unit tests under ASan and UBSan" unit_tests
    part "state fuzzer" fuzz
    part "concurrency tests under TSan" tsan_tests
fi

echo "test-hardening: summary"
printf '%s' "$summary"

if [ "$failures" -ne 0 ]; then
    echo "test-hardening: $failures failure(s)" >&2
    exit 1
fi

echo "test-hardening: all passed"
