#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The validation host, cross-built for Windows, loads the Windows VST3 and
# LV2 under Wine, as a Windows music host would, and runs the checks it runs
# on Linux: identity, parameters, state round trips, processing, bypass, the
# editor opened while processing, and the stream through the VST3 against
# the Windows render tool's.
#
#   tests/windows/host.sh [VALIDATION_HOST] [-- GTEST_ARGS...]
#
# Default: the host in build-windows/build (tools/windows.sh builds it).
# What it loads is what ships: the zip from build-windows/packages, unpacked
# and mapped to Wine's drive P: (the host is built to look there).
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
# With GTEST_ARGS (a filter, say) the check that every stream comparison ran
# is left out, as the caller chose what runs.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HOST="$ROOT/build-windows/build/tests/host/sorvadine-validate-host_artefacts/Release/sorvadine-validate-host.exe"
if [ $# -ge 1 ] && [ "$1" != "--" ]; then
    HOST=$1
    shift
fi
[ "${1:-}" = "--" ] && shift

[ -f "$HOST" ] || { echo "host: no Windows validation host at $HOST (run tools/windows.sh)" >&2; exit 1; }
HOST="$(cd "$(dirname "$HOST")" && pwd)/$(basename "$HOST")"
command -v python3 >/dev/null 2>&1 || { echo "host: python3 is missing (it reads the host's test report)" >&2; exit 1; }

# The stream comparisons against the render tool, by name: each must have
# run to the end, neither skipped nor failed.
STREAM_SUITE="Vst3/MatchesRenderTool"
STREAM_CASES="Rate44100Block512 Rate96000Block64 Rate48000VaryingBlocks"
checkStreams=1
[ $# = 0 ] || checkStreams=0

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
unpack_release
ln -sfn "$RELEASE" "$WINEPREFIX/dosdevices/p:"
start_display "$SCRATCH"

# The host's first line tells that it started (tests/host/HostMain.cpp).
MARKER="sorvadine-validate-host: started"
LIMIT=${HOST_TIMEOUT:-600}
# Only a run in which the host never started is Wine failing to start it,
# and is tried again, up to three times; a host that started and then
# failed, crashed or hung is the result.
attempts=""
for attempt in 1 2 3; do
    status=0
    rm -f "$SCRATCH/host.xml"
    (cd "$SCRATCH" && timeout "$LIMIT" wine "$HOST" --gtest_brief=1 --gtest_output=xml:host.xml "$@") \
        >"$SCRATCH/host.log" 2>&1 || status=$?
    cat "$SCRATCH/host.log"
    if grep -q "$MARKER" "$SCRATCH/host.log"; then
        started=1
        outcome="started, status $status"
    else
        started=0
        outcome="never started, status $status"
    fi
    [ "$status" != 124 ] || outcome="$outcome (timed out after $LIMIT s)"
    echo "host: attempt $attempt: $outcome"
    attempts="$attempts
  attempt $attempt: $outcome"
    [ "$started" = 0 ] && [ "$status" != 124 ] || break
    wineserver -k >/dev/null 2>&1 || true
done
rm -f "$WINEPREFIX/dosdevices/p:"

echo "host: attempts:$attempts"
if [ "$started" = 0 ]; then
    echo "host: Wine never started the validation host (status $status)"
    exit 1
elif [ "$status" = 124 ]; then
    echo "host: the validation host did not finish within $LIMIT s under Wine"
    exit 1
elif [ "$status" != 0 ]; then
    echo "host: the validation host failed under Wine (status $status)"
    exit 1
fi

if [ "$checkStreams" = 1 ]; then
    python3 "$ROOT/tests/e2e/host_streams_check.py" "$SCRATCH/host.xml" "$STREAM_SUITE" $STREAM_CASES || exit 1
fi
echo "host: the validation host passed under Wine"
