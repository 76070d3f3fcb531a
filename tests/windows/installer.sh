#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows installer, run silently ("/S") under Wine, puts the bundles
# and programs where it says, and its uninstaller, run silently too,
# removes them again.
#
#   tests/windows/installer.sh [INSTALLER]
#
# Default: the only build-windows/packages/*-setup.exe. Wine runs in a
# fresh prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "installer: $*" >&2; exit 1; }

if [ $# -ge 1 ]; then
    SETUP=$1
else
    SETUP=$(ls "$ROOT"/build-windows/packages/*-setup.exe 2>/dev/null | head -n 1)
fi
[ -n "$SETUP" ] && [ -f "$SETUP" ] || fail "no installer (run tools/windows.sh first)"

# The user's own menus, where Wine's menu builder would copy the installer's
# Start-menu entry.
USER_MENU="${XDG_DATA_HOME:-$HOME/.local/share}/applications/wine/Programs/Sorvadine"
[ -e "$USER_MENU" ] && hadUserMenu=1 || hadUserMenu=0

. "$ROOT/tests/windows/wine.sh"
# A fresh prefix each time: a leftover from an earlier run would hide an
# installer that installs nothing.
wine_prefix wine-installer-prefix fresh
wine_boot

C="$WINEPREFIX/drive_c"
# Every file the installer must put down, relative to C:.
FILES="
Program Files/Common Files/VST3/Sorvadine.vst3/Contents/x86_64-win/Sorvadine.vst3
Program Files/Common Files/LV2/Sorvadine.lv2/libSorvadine.dll
Program Files/Common Files/LV2/Sorvadine.lv2/manifest.ttl
Program Files/Sorvadine/Sorvadine.exe
Program Files/Sorvadine/sorvadine-render.exe
Program Files/Sorvadine/README.txt
Program Files/Sorvadine/LICENSE.txt
Program Files/Sorvadine/THIRD-PARTY-NOTICES.txt
Program Files/Sorvadine/Uninstall.exe
ProgramData/Microsoft/Windows/Start Menu/Programs/Sorvadine/Sorvadine.lnk
"

timeout "$WINE_LIMIT" wine "$SETUP" /S || fail "the silent install failed or timed out"
# The installer may hand work to other processes: wait until all are done.
timeout "$WINE_LIMIT" wineserver -w || fail "Wine did not settle after the install"

missing=0
echo "$FILES" | while IFS= read -r f; do
    [ -n "$f" ] || continue
    if [ ! -f "$C/$f" ]; then
        echo "installer: not installed: C:/$f" >&2
        exit 1
    fi
done || missing=1
[ "$missing" = 0 ] || fail "the silent install left files out"

if [ "$hadUserMenu" = 0 ] && [ -e "$USER_MENU" ]; then
    fail "the install put a menu entry into the user's home ($USER_MENU)"
fi
for menus in "$HOME/.local/share/applications/wine" "$XDG_DATA_HOME/applications/wine"; do
    [ ! -e "$menus" ] || fail "Wine's menu builder ran during the install ($menus)"
done

STAGED="$(dirname "$SETUP")/../stage/sorvadine-render.exe"
if [ -f "$STAGED" ]; then
    cmp -s "$C/Program Files/Sorvadine/sorvadine-render.exe" "$STAGED" \
        || fail "the installed render tool differs from the packaged one"
fi

timeout "$WINE_LIMIT" wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvadine' /v UninstallString \
    >/dev/null 2>&1 || fail "no uninstaller registered"

# The uninstaller copies itself away and returns at once; wineserver -w
# waits for the copy to finish.
timeout "$WINE_LIMIT" wine "C:\\Program Files\\Sorvadine\\Uninstall.exe" /S || fail "the silent uninstall failed or timed out"
timeout "$WINE_LIMIT" wineserver -w || fail "Wine did not settle after the uninstall"

for d in "Program Files/Common Files/VST3/Sorvadine.vst3" "Program Files/Common Files/LV2/Sorvadine.lv2" \
         "Program Files/Sorvadine" "ProgramData/Microsoft/Windows/Start Menu/Programs/Sorvadine"; do
    [ ! -e "$C/$d" ] || fail "the silent uninstall left C:/$d behind"
done
# reg exits with 1 when the key does not exist; anything else (0: the key
# is there, 124: no answer in time, a crash) is no proof that it went.
regStatus=0
timeout "$WINE_LIMIT" wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvadine' \
    >"$SCRATCH/reg.log" 2>&1 || regStatus=$?
case "$regStatus" in
    0) fail "the silent uninstall left its registry key behind" ;;
    1) ;;
    124) fail "reg query did not answer within $WINE_LIMIT s after the uninstall" ;;
    *) fail "reg query failed after the uninstall (status $regStatus): $(tr -d '\r' <"$SCRATCH/reg.log" | head -n 3)" ;;
esac

echo "installer: installs and uninstalls silently"
