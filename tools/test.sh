#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is needed, builds everything and runs the whole test suite.
#
# Every stage runs even when an earlier one failed, so that a red run shows
# all that is broken; a summary with each stage's outcome and time comes at
# the end, and the script fails if any stage failed.
set -u
cd "$(dirname "$0")/.." || exit 1

if ! ./tools/install-deps.sh --tests; then
    echo "test: installing the build and test tools failed (tools/install-deps.sh --tests): nothing was built" >&2
    exit 1
fi
# The cross-build tools too, before anything compiles: adding the arm64
# architecture brings some of this machine's own libraries up to date, which
# must not happen under a running compiler.
if ! ./tools/arm64.sh --apt-only || ! ./tools/windows.sh --apt-only; then
    echo "test: installing the cross-build tools failed (tools/arm64.sh, tools/windows.sh --apt-only): nothing was built" >&2
    exit 1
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
AS_ROOT=""
if [ "$(id -u)" != 0 ]; then AS_ROOT="sudo"; fi
mkdir -p build-debian13
$AS_ROOT nice -n 19 ./tools/test-debian13.sh --prepare >build-debian13/prepare.log 2>&1 &
PREPARE_PID=$!

. tools/lib/prebuild.sh
prebuild_start

# Stopped, the preparation unmounts what it mounted in the root before it
# ends, so it is waited for rather than killed outright.
stop_background()
{
    prebuild_stop
    if kill -0 "$PREPARE_PID" 2>/dev/null; then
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

# stage NAME COMMAND...: runs one stage and notes its outcome and time.
stage()
{
    name=$1
    shift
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

main_built=no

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
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVADINE_BUILD_TESTS=ON -DSORVADINE_BUILD_BENCH=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        && cmake --build build -j"$(nproc)" && main_built=yes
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

# The stages, in order. A new stage is one more line here (and a function
# or script that returns non-zero when it fails).
stage "main build" main_build
# The VST3 SDK's validator, which ctest runs on the VST3: built once and
# kept in build-vst3sdk/.
stage "VST3 validator build" ./tools/vst3-validator.sh
stage "main tests" main_tests
# Small changes to the engine, each of which the engine's unit tests must
# notice; built from a copy of the sources beside build/, whose objects it
# reuses through ccache.
stage "mutation check" ./tools/mutants.sh
# Two builds of one commit give the same package (a second build in
# build-repro/, without ccache).
stage "release checks" release_checks
stage "hardening" prebuilt hardening ./tools/test-hardening.sh --no-build
# Cross-built for 64-bit ARM Linux and run under qemu-user: compared with
# the x86-64 build in build/.
stage "arm64" prebuilt arm64 ./tools/test-arm64.sh --no-build
stage "Windows" prebuilt windows ./tools/test-windows.sh --no-build
stage "Debian 13" debian13

echo
echo "test: summary"
printf '%s' "$summary"
prebuild_summary

if [ "$failures" -ne 0 ]; then
    echo "test: $failures stage(s) FAILED (see each stage's output above)" >&2
    exit 1
fi

echo "test: all stages passed"
