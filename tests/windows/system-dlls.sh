#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The packaged Windows binaries must need nothing beside Windows' own DLLs:
# every DLL they import must be on the list of those that a stock Windows
# has (tests/windows/windows-dlls.txt), so no MinGW runtime, zlib, libpng,
# libjpeg or Visual C++ runtime DLL may be asked for. Wine's system32 is no
# measure: it holds such redistributables too.
#
#   tests/windows/system-dlls.sh [FOLDER]
#
# FOLDER holds the binaries as the zip lays them out. Default: the zip in
# build-windows/packages, unpacked.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/tests/windows/pe-binaries.sh"
LIST="$ROOT/tests/windows/windows-dlls.txt"

[ -s "$LIST" ] || { echo "system-dlls: the list of Windows' own DLLs is missing ($LIST)" >&2; exit 1; }
pe_stage system-dlls "$@"
KNOWN=$(grep -v '^#' "$LIST")

failures=0
for name in $PE_BINARIES; do
    binary="$STAGE/$name"
    [ -f "$binary" ] || { echo "FAIL $name: missing"; failures=$((failures + 1)); continue; }
    dlls=$("$OBJDUMP" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
    [ -n "$dlls" ] || { echo "FAIL $name: imports no DLL at all (not a Windows binary?)"; failures=$((failures + 1)); continue; }
    foreign=""
    for dll in $dlls; do
        # Windows' file names ignore case.
        lower=$(echo "$dll" | tr 'A-Z' 'a-z')
        echo "$KNOWN" | grep -Fqx "$lower" || foreign="$foreign $dll"
    done
    if [ -n "$foreign" ]; then
        echo "FAIL $name: needs DLLs that Windows does not have:$foreign"
        failures=$((failures + 1))
    else
        echo "ok   $name ($(echo "$dlls" | wc -l) system DLLs)"
    fi
done

if [ "$failures" != 0 ]; then
    echo "system-dlls: $failures binary(ies) need more than Windows' own DLLs"
    exit 1
fi
echo "system-dlls: every binary needs only Windows' own DLLs"
