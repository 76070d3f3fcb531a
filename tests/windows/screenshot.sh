#!/bin/sh
# The Windows Standalone under Wine on a virtual display: its window must
# pass the same screenshot check as the Linux build's (the editor's size,
# and the knobs, buttons, keyboard and seed field at their places and in
# their colours).
#
#   tests/windows/screenshot.sh [STANDALONE_EXE [OUT_PNG]]
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
APP=${1:-"$ROOT/build-windows/build/Sorvadine_artefacts/Release/Standalone/Sorvadine.exe"}
SHOT=${2:-"$ROOT/build-windows/standalone.png"}

[ -f "$APP" ] || { echo "screenshot: no Windows Standalone at $APP (run tools/windows.sh)" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot

SORVADINE_WINEPREFIX="$WINEPREFIX" "$ROOT/tests/editor/screenshot-check.sh" "$APP" "$SHOT"
