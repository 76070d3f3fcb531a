#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The validation host, cross-built for arm64, loads the arm64 VST3 and LV2
# under qemu-user and runs the checks it runs on x86-64: identity,
# parameters, state round trips, processing and pass-through, bypass, the
# editor opened while processing, and the stream through the VST3 against
# the arm64 render tool's (which it starts under qemu too).
#
#   tests/arm64/host.sh [VALIDATION_HOST] [-- GTEST_ARGS...]
#
# Default: the host in build-arm64/build (tools/arm64.sh builds it; the
# variable ARM64_BUILD names another build tree), which loads the bundles of
# that build. The host runs once, on a virtual display of its own, with an
# empty home and LV2_PATH set to the bundle's folder, as ctest runs it on
# x86-64. With GTEST_ARGS (a filter, say) the check that every stream
# comparison ran is left out, as the caller chose what runs.
#
# The host runs once and is never tried again: qemu-user is no server that
# can fail to start where the program it runs would not, so a crash under it
# is the host's, and a crash inside a test is a finding. A host that passed
# every test and then crashed on its way out (gtest writes its report once
# the last test has finished) passes, the crash reported; any other crash
# fails, as does a time-out.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${ARM64_BUILD:-"$ROOT/build-arm64/build"}
HOST="$BUILD/tests/host/sorvadine-validate-host_artefacts/Release/sorvadine-validate-host"
if [ $# -ge 1 ] && [ "$1" != "--" ]; then
    HOST=$1
    shift
fi
[ "${1:-}" = "--" ] && shift

[ -f "$HOST" ] || { echo "host: no arm64 validation host at $HOST (run tools/arm64.sh)" >&2; exit 1; }
command -v python3 >/dev/null 2>&1 || { echo "host: python3 is missing (it reads the host's test report)" >&2; exit 1; }
LV2="$BUILD/Sorvadine_artefacts/Release/LV2"
[ -d "$LV2/Sorvadine.lv2" ] || { echo "host: no arm64 LV2 bundle in $LV2 (run tools/arm64.sh)" >&2; exit 1; }

STREAM_SUITE="Vst3/MatchesRenderTool"
STREAM_CASES="Rate44100Block512 Rate96000Block64 Rate48000VaryingBlocks"
checkStreams=1
[ $# = 0 ] || checkStreams=0

. "$ROOT/tests/arm64/qemu.sh"
. "$ROOT/tools/lib/processes.sh"
DISPLAY_PID=""
trap 'stop_process "$DISPLAY_PID"; rm -rf "$SCRATCH"' EXIT
start_display "$SCRATCH"
mkdir -p "$SCRATCH/home"

LIMIT=${HOST_TIMEOUT:-900}
QEMU_LIMIT=$LIMIT
status=0
(cd "$SCRATCH" && export HOME="$SCRATCH/home" LV2_PATH="$LV2" \
    && on_arm64 "$HOST" --gtest_brief=1 --gtest_output=xml:host.xml "$@") \
    >"$SCRATCH/host.log" 2>&1 || status=$?
cat "$SCRATCH/host.log"

if [ "$status" = 124 ]; then
    echo "host: the validation host did not finish within $LIMIT s under qemu"
    exit 1
elif [ "$status" -gt 128 ]; then
    signal=$((status - 128))
    reported=0
    report=$(python3 "$ROOT/tests/support/host_report.py" "$SCRATCH/host.xml") || reported=$?
    if [ "$reported" = 0 ]; then
        echo "host: the validation host crashed (signal $signal) under qemu after its last test had finished ($report)"
    elif [ "$reported" = 2 ]; then
        echo "host: the validation host failed under qemu ($report), then crashed (signal $signal)"
        exit 1
    else
        echo "host: the validation host crashed (signal $signal) under qemu before its last test had finished (it wrote no test report)"
        exit 1
    fi
elif [ "$status" != 0 ]; then
    echo "host: the validation host failed under qemu (status $status)"
    exit 1
fi

if [ "$checkStreams" = 1 ]; then
    python3 "$ROOT/tests/e2e/host_streams_check.py" "$SCRATCH/host.xml" "$STREAM_SUITE" $STREAM_CASES || exit 1
fi
echo "host: the validation host passed under qemu"
