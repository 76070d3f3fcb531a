#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The VST3 SDK's validator, cross-built for arm64, checks the arm64 VST3 from
# the .deb (stripped, as users get it) under qemu-user in extensive mode, as
# the Linux one checks the x86-64 VST3 (tests/e2e/vst3_validator_check.py
# reads its output and names the failing tests).
#
#   tests/arm64/vst3-validator.sh
#
# The validator is built first if build-vst3sdk/ holds none
# (tools/vst3-validator.sh --arm64).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "vst3-validator: $*" >&2; exit 1; }

"$ROOT/tools/vst3-validator.sh" --arm64 || fail "building the arm64 validator failed (see above)"
VALIDATOR="$ROOT/build-vst3sdk/bin/validator-arm64"

. "$ROOT/tests/arm64/qemu.sh"
unpack_package
BUNDLE="$PACKAGE_ROOT/usr/lib/vst3/Sorvadine.vst3"
[ -d "$BUNDLE" ] || fail "the package holds no /usr/lib/vst3/Sorvadine.vst3"

LIMIT=${VALIDATOR_TIMEOUT:-900}
LOG="$ROOT/build-arm64/vst3-validator.log"
python3 "$ROOT/tests/e2e/vst3_validator_check.py" --log "$LOG" --timeout "$LIMIT" \
    -- qemu-aarch64 -L / "$VALIDATOR" -e "$BUNDLE" \
    || fail "the validator failed on the arm64 VST3 under qemu (see $LOG)"
