#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The VST3 SDK's validator, cross-built for Windows, checks the Windows VST3
# from the zip under Wine in extensive mode, as the Linux one checks the
# Linux VST3 (tests/e2e/vst3_validator_check.py reads its output and names
# the failing tests).
#
#   tests/windows/vst3-validator.sh [ZIP]
#
# Default: the only build-windows/packages/*-win64.zip. The validator is
# built first if build-vst3sdk/ holds none (tools/vst3-validator.sh --windows).
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "vst3-validator: $*" >&2; exit 1; }

if [ $# -ge 1 ]; then
    ZIP=$1
else
    ZIP=$(ls "$ROOT"/build-windows/packages/*-win64.zip 2>/dev/null | head -n 1)
fi
[ -n "$ZIP" ] && [ -f "$ZIP" ] || fail "no Windows zip (run tools/windows.sh first)"

"$ROOT/tools/vst3-validator.sh" --windows || fail "building the Windows validator failed (see above)"
VALIDATOR="$ROOT/build-vst3sdk/bin/validator.exe"

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
start_display "$SCRATCH"

python3 -m zipfile -e "$ZIP" "$SCRATCH/zip" || fail "unpacking $ZIP failed"
BUNDLE=$(winepath -w "$SCRATCH/zip/Sorvadine.vst3" 2>/dev/null) || fail "winepath could not name $SCRATCH/zip/Sorvadine.vst3"

LIMIT=${VALIDATOR_TIMEOUT:-900}
LOG="$ROOT/build-windows/vst3-validator.log"
# A run in which the validator never got to its tests is Wine failing to
# start it, not a failed check: that is tried again, up to three times.
for attempt in 1 2 3; do
    status=0
    python3 "$ROOT/tests/e2e/vst3_validator_check.py" --log "$LOG" --timeout "$LIMIT" \
        -- wine "$VALIDATOR" -e "$BUNDLE" || status=$?
    [ "$status" = 2 ] || break
    echo "vst3-validator: Wine did not get the validator to its tests (attempt $attempt of 3)"
    wineserver -k >/dev/null 2>&1 || true
done

[ "$status" = 0 ] || fail "the validator failed on the Windows VST3 under Wine (see $LOG)"
