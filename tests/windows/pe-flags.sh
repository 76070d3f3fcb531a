#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The packaged Windows binaries keep the protections Windows gives a program
# that asks for them: a random load address (DYNAMIC_BASE, with 64-bit
# addresses: HIGH_ENTROPY_VA) and no code run from data (NX_COMPAT, DEP).
# The MinGW linker sets all three by default; a flag like --disable-dynamicbase
# or an older linker would drop them without a word.
#
#   tests/windows/pe-flags.sh [FOLDER]
#
# FOLDER holds the binaries as the zip lays them out. Default: the zip in
# build-windows/packages, unpacked.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/windows/pe-binaries.sh"
pe_stage pe-flags "$@"

failures=0
for name in $PE_BINARIES; do
    binary="$STAGE/$name"
    [ -f "$binary" ] || { echo "FAIL $name: missing"; failures=$((failures + 1)); continue; }
    # The flags are listed one a line under the DllCharacteristics value.
    flags=$("$OBJDUMP" -p "$binary" | sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' | sed 's/^[[:space:]]*//')
    missing=""
    for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
        echo "$flags" | grep -qx "$flag" || missing="$missing $flag"
    done
    if [ -n "$missing" ]; then
        echo "FAIL $name: DllCharacteristics lacks$missing"
        failures=$((failures + 1))
    else
        echo "ok   $name ($(echo "$flags" | sed -n 's/^DllCharacteristics[[:space:]]*//p'): DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT)"
    fi
done

if [ "$failures" != 0 ]; then
    echo "pe-flags: $failures binary(ies) lack ASLR or DEP"
    exit 1
fi
echo "pe-flags: every binary has ASLR with high-entropy addresses and DEP"
