#!/bin/sh
# The validation host, cross-built for Windows, loads the Windows VST3 and
# LV2 under Wine, as a Windows music host would, and runs the checks it runs
# on Linux: identity, parameters, state round trips, processing, bypass, the
# editor opened while processing, and the stream through the VST3 against
# the Windows render tool's.
#
#   tests/windows/host.sh [VALIDATION_HOST] [-- GTEST_ARGS...]
#
# Default: the host in build-windows/build (tools/windows.sh builds it).
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
HOST="$ROOT/build-windows/build/tests/host/sorvadine-validate-host_artefacts/Release/sorvadine-validate-host.exe"
if [ $# -ge 1 ] && [ "$1" != "--" ]; then
    HOST=$1
    shift
fi
[ "${1:-}" = "--" ] && shift

[ -f "$HOST" ] || { echo "host: no Windows validation host at $HOST (run tools/windows.sh)" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
start_display "$SCRATCH"

LIMIT=${HOST_TIMEOUT:-600}
# A run in which the host never got to its first test is Wine failing to
# start it, not a failed check: that is tried again, up to three times.
for attempt in 1 2 3; do
    status=0
    timeout "$LIMIT" wine "$HOST" --gtest_brief=1 "$@" >"$SCRATCH/host.log" 2>&1 || status=$?
    cat "$SCRATCH/host.log"
    grep -q '^\[==========\]' "$SCRATCH/host.log" && break
    [ "$status" = 124 ] && break
    echo "host: Wine did not start the validation host (status $status, attempt $attempt of 3)"
    wineserver -k >/dev/null 2>&1 || true
done

if [ "$status" = 124 ]; then
    echo "host: the validation host did not finish within $LIMIT s under Wine"
elif [ "$status" != 0 ]; then
    echo "host: the validation host failed under Wine (status $status)"
fi
exit "$status"
