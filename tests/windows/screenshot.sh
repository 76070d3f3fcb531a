#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows Standalone under Wine on a virtual display: its window must
# pass the same screenshot check as the Linux build's (the editor's size,
# and the knobs, buttons, keyboard and seed field at their places and in
# their colours).
#
#   tests/windows/screenshot.sh [STANDALONE_EXE [OUT_PNG]]
#
# Default: the Sorvadine.exe that ships, from the zip in build-windows/packages.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
APP=${1:-}
SHOT=${2:-"$ROOT/build-windows/standalone.png"}

[ -z "$APP" ] || [ -f "$APP" ] || { echo "screenshot: no Windows Standalone at $APP" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
if [ -z "$APP" ]; then
    unpack_release
    APP="$RELEASE/Sorvadine.exe"
    [ -f "$APP" ] || { echo "screenshot: the zip holds no Sorvadine.exe" >&2; exit 1; }
fi

SORVADINE_WINEPREFIX="$WINEPREFIX" "$ROOT/tests/editor/screenshot-check.sh" "$APP" "$SHOT"
