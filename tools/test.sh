#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is needed, builds everything and runs the whole test suite,
# or only the stages named.
#
#   tools/test.sh [--no-apt] [STAGE...]   all stages, or only these (in the
#                                         suite's order, whatever the order given)
#   tools/test.sh --list                  the stages, one a line
#   tools/test.sh --help                  this usage and the stages
#
# --no-apt skips the package installs (tools/install-deps.sh and the cross
# tools), for a machine that has them.
#
# Every stage runs even when an earlier one failed, so that a red run shows
# all that is broken; a summary with each stage's outcome and time comes at
# the end, and the script fails if any stage failed. A stage that needs the
# main build runs it first when it is not selected and build/ holds no
# finished main build of this commit (a clean tree, and build/main-build.stamp
# naming the commit).
set -u
cd "$(dirname "$0")/.." || exit 1

# The stages, in the suite's order, and what each does.
STAGES="build validator tests mutants repro hardening arm64 windows debian13 dist"

describe()
{
    case "$1" in
        build) echo "the main build in build/ (tests and benchmarks on)" ;;
        validator) echo "the VST3 SDK's validator, built once into build-vst3sdk/" ;;
        tests) echo "ctest in build/, on a virtual display" ;;
        mutants) echo "the mutation check: engine changes the unit tests must notice" ;;
        repro) echo "release checks: a second build of the commit gives the same package" ;;
        hardening) echo "sanitizer builds and the state fuzzer" ;;
        arm64) echo "the arm64 cross-build, run under qemu-user" ;;
        windows) echo "the Windows cross-build, run under Wine" ;;
        debian13) echo "the build and tests in a Debian 13 root" ;;
        dist) echo "the release set: tools/release.sh into dist/, checked" ;;
    esac
}

# list_stages INDENT: each stage and what it does, one a line.
list_stages()
{
    for name in $STAGES; do
        printf '%s%-10s %s\n' "$1" "$name" "$(describe "$name")"
    done
}

# The stages that compare with, or reuse, the main build in build/.
NEEDS_MAIN_BUILD="tests mutants repro arm64 windows debian13 dist"

apt=yes
selected=""
for arg in "$@"; do
    case "$arg" in
        --list) list_stages ""; exit 0 ;;
        --no-apt) apt=no ;;
        -h | --help)
            echo "usage: tools/test.sh [--no-apt] [STAGE...] | --list | --help"
            echo "Installs the build and test tools, then runs every stage of the test suite,"
            echo "or only the stages named (in the suite's order). --no-apt skips the installs."
            echo "Stages:"
            list_stages "  "
            exit 0
            ;;
        -*)
            echo "test: unknown option '$arg' (usage: tools/test.sh [--no-apt] [STAGE...] | --list)" >&2
            exit 2
            ;;
        *)
            case " $STAGES " in
                *" $arg "*) selected="$selected $arg " ;;
                *)
                    echo "test: unknown stage '$arg' (tools/test.sh --list names them)" >&2
                    exit 2
                    ;;
            esac
            ;;
    esac
done
[ -n "$selected" ] || selected=" $STAGES "

# is_selected NAME...: whether any of them runs.
is_selected()
{
    for name in "$@"; do
        case "$selected" in *" $name "*) return 0 ;; esac
    done
    return 1
}

MAIN_STAMP=build/main-build.stamp

# The commit, when the tree holds nothing uncommitted (untracked files
# aside); empty otherwise, and then no earlier build counts as this one.
clean_commit()
{
    git diff --quiet HEAD -- 2>/dev/null || return 0
    git rev-parse HEAD 2>/dev/null
}

main_built=no
# shellcheck disable=SC2086 # one stage name a word
if ! is_selected build && is_selected $NEEDS_MAIN_BUILD; then
    commit=$(clean_commit)
    if [ -n "$commit" ] && [ -f "$MAIN_STAMP" ] && [ "$(cat "$MAIN_STAMP")" = "$commit" ]; then
        echo "test: build/ holds the main build of $commit; the build stage is not run"
        main_built=yes
    else
        echo "test: build/ holds no finished main build of this tree: the build stage runs first"
        selected=" build$selected"
    fi
fi

if [ "$apt" = yes ]; then
    if ! ./tools/install-deps.sh --tests; then
        echo "test: installing the build and test tools failed (tools/install-deps.sh --tests): nothing was built" >&2
        exit 1
    fi
    # The cross-build tools too, before anything compiles: adding the arm64
    # architecture brings some of this machine's own libraries up to date,
    # which must not happen under a running compiler.
    if ! ./tools/arm64.sh --apt-only || ! ./tools/windows.sh --apt-only; then
        echo "test: installing the cross-build tools failed (tools/arm64.sh, tools/windows.sh --apt-only): nothing was built" >&2
        exit 1
    fi
fi

# Two kinds of work run in the background from here on, in the time the
# stages in front leave a core idle (the test stages mostly keep one core
# busy, the builds both):
#
# - The Debian 13 root is made, filled and the commit built in it; the
#   Debian 13 stage at the end waits for it. debootstrap, chroot and mount
#   need root; sudo still holds the password given for the install above,
#   and passes a TERM on. Lowest priority: it is needed last.
# - The builds of the hardening, arm64 and Windows stages, in that order
#   (tools/lib/prebuild.sh); each of those stages waits for its own, then
#   runs its tests in front.
#
# Both are niced: while the stage in front keeps both cores busy they get
# next to no time, and they never slow its tests down by much.
#
# Each starts only when its stage is selected.
AS_ROOT=""
if [ "$(id -u)" != 0 ]; then AS_ROOT="sudo"; fi
PREPARE_PID=""
if is_selected debian13; then
    mkdir -p build-debian13
    $AS_ROOT nice -n 19 ./tools/test-debian13.sh --prepare >build-debian13/prepare.log 2>&1 &
    PREPARE_PID=$!
fi

. tools/lib/prebuild.sh
prebuilds=""
for name in hardening arm64 windows; do
    if is_selected "$name"; then prebuilds="$prebuilds $name"; fi
done
# shellcheck disable=SC2086 # one build name a word
[ -z "$prebuilds" ] || prebuild_start $prebuilds

# Stopped, the preparation unmounts what it mounted in the root before it
# ends, so it is waited for rather than killed outright.
stop_background()
{
    prebuild_stop
    if [ -n "$PREPARE_PID" ] && kill -0 "$PREPARE_PID" 2>/dev/null; then
        kill "$PREPARE_PID" 2>/dev/null || true
        wait "$PREPARE_PID" 2>/dev/null || true
    fi
}
trap stop_background EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

newline='
'
summary=""
failures=0

# stage NAME LABEL COMMAND...: runs stage NAME, when selected, and notes its
# outcome and time under LABEL.
stage()
{
    is_selected "$1" || return 0
    name=$2
    shift 2
    echo "== test: $name"
    start=$(date +%s)

    if "$@"; then
        outcome="passed"
    else
        outcome="FAILED"
        failures=$((failures + 1))
    fi

    line=$(printf '%-22s %s in %d s' "$name" "$outcome" "$(($(date +%s) - start))")
    summary="$summary$line$newline"
    echo "== test: $line"
}

# The main build goes through ccache, with paths taken relative to the
# checkout, so that later trees built from a copy of these sources (the
# mutation check's) compile only what differs.
export CCACHE_BASEDIR="$PWD"
# Each tree maps its own folders to the same relative names
# (cmake/Reproducible.cmake), so the absolute paths in those options do not
# change what the compiler writes, and must not keep ccache from a hit.
export CCACHE_IGNOREOPTIONS="-ffile-prefix-map=*"

main_build()
{
    rm -f "$MAIN_STAMP"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVADINE_BUILD_TESTS=ON -DSORVADINE_BUILD_BENCH=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        && cmake --build build -j"$(nproc)" || return 1
    main_built=yes
    # Names the commit built, for a later run of single stages; a build of a
    # tree with changes not committed names none.
    clean_commit >"$MAIN_STAMP"
}

# Debian 13: the README's main command, the unit tests, the streams, the
# package made here and Ardour 8, in a Debian 13 root.
debian13()
{
    if ! wait "$PREPARE_PID"; then
        cat build-debian13/prepare.log >&2
        echo "test: preparing the Debian 13 root failed (see build-debian13/prepare.log)" >&2
        return 1
    fi
    cat build-debian13/prepare.log

    if [ "$main_built" != yes ]; then
        echo "test: Debian 13 stage not run: it compares with the main build, which failed" >&2
        return 1
    fi
    $AS_ROOT ./tools/test-debian13.sh --prepared
}

# Anything that opens a window runs on a virtual display.
main_tests()
{
    # Programs left over from an earlier build must not stand in for a failed one.
    if [ "$main_built" != yes ]; then
        echo "test: main tests not run: the main build failed" >&2
        return 1
    fi

    (cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
                 ctest --output-on-failure --no-tests=error --timeout 900)
}

release_checks()
{
    if [ "$main_built" != yes ]; then
        echo "test: release checks not run: they compare with the main build, which failed" >&2
        return 1
    fi
    ./tools/test-release.sh
}

# The release set from the trees built above, checked against the version
# the main build was configured with: the package of the main build
# is made from what it built (cpack, seconds; the package target would first
# build whatever is out of date), and the cross-built packages come from the
# arm64 and Windows stages' trees. Nothing is compiled.
release_set()
{
    if [ "$main_built" != yes ]; then
        echo "test: release set not made: it packs the main build, which failed" >&2
        return 1
    fi
    if ! (cd build && cpack --config CPackConfig.cmake) >build/package.log 2>&1; then
        tail -n 30 build/package.log >&2
        echo "test: cpack in build/ failed (see build/package.log)" >&2
        return 1
    fi
    # The tree of a test run may hold changes not yet committed.
    ./tools/release.sh --no-build --allow-dirty \
        && sh tests/packaging/check-release-set.sh dist "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)"
}

# The stages, in order. A new stage is one more line here (and a function
# or script that returns non-zero when it fails).
stage build "main build" main_build
# The VST3 SDK's validator, which ctest runs on the VST3: built once and
# kept in build-vst3sdk/.
stage validator "VST3 validator build" ./tools/vst3-validator.sh
stage tests "main tests" main_tests
# Small changes to the engine, each of which the engine's unit tests must
# notice; built from a copy of the sources beside build/, whose objects it
# reuses through ccache.
stage mutants "mutation check" ./tools/mutants.sh
# Two builds of one commit give the same package (a second build in
# build-repro/, without ccache).
stage repro "release checks" release_checks
stage hardening "hardening" prebuilt hardening ./tools/test-hardening.sh --no-build
# Cross-built for 64-bit ARM Linux and run under qemu-user: compared with
# the x86-64 build in build/.
stage arm64 "arm64" prebuilt arm64 ./tools/test-arm64.sh --no-build
stage windows "Windows" prebuilt windows ./tools/test-windows.sh --no-build
stage debian13 "Debian 13" debian13
# Last: it packs what the stages before built.
stage dist "release set" release_set

echo
echo "test: summary"
printf '%s' "$summary"
prebuild_summary

if [ "$failures" -ne 0 ]; then
    echo "test: $failures stage(s) FAILED (see each stage's output above)" >&2
    exit 1
fi

echo "test: all stages passed"
