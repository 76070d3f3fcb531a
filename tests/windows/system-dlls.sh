#!/bin/sh
# The packaged Windows binaries must need nothing beside Windows' own DLLs:
# every DLL they import must be one that a Windows system folder holds
# (here: the Wine prefix's system32), so no MinGW runtime, zlib, libpng or
# libjpeg DLL may be asked for.
#
#   tests/windows/system-dlls.sh [STAGE_FOLDER]
#
# Default: build-windows/stage, what tools/windows.sh packs into the zip.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
STAGE=${1:-"$ROOT/build-windows/stage"}
OBJDUMP=x86_64-w64-mingw32-objdump

[ -d "$STAGE" ] || { echo "system-dlls: no staged Windows build at $STAGE (run tools/windows.sh)" >&2; exit 1; }
command -v "$OBJDUMP" >/dev/null 2>&1 || { echo "system-dlls: $OBJDUMP is missing (tools/windows.sh installs it)" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
SYSTEM32="$WINEPREFIX/drive_c/windows/system32"

failures=0
for binary in "$STAGE/Sorvadine.exe" "$STAGE/sorvadine-render.exe" \
              "$STAGE/Sorvadine.vst3/Contents/x86_64-win/Sorvadine.vst3" \
              "$STAGE/Sorvadine.lv2/libSorvadine.dll"; do
    name=${binary#"$STAGE/"}
    [ -f "$binary" ] || { echo "FAIL $name: missing"; failures=$((failures + 1)); continue; }
    dlls=$("$OBJDUMP" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
    [ -n "$dlls" ] || { echo "FAIL $name: imports no DLL at all (not a Windows binary?)"; failures=$((failures + 1)); continue; }
    foreign=""
    for dll in $dlls; do
        # Windows' file names ignore case.
        lower=$(echo "$dll" | tr 'A-Z' 'a-z')
        [ -f "$SYSTEM32/$lower" ] || foreign="$foreign $dll"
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
