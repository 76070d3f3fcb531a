#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows render tool, run under Wine, must print what the Linux one
# prints, byte for byte apart from CRLF line ends.
#
#   tests/windows/render-matches-linux.sh [LINUX_RENDER [WINDOWS_RENDER]]
#
# Defaults: build/sorvadine-render, and the sorvadine-render.exe that ships,
# from the zip in build-windows/packages.
# Wine runs in a prefix of its own inside build-windows/ (tests/windows/wine.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LINUX=${1:-"$ROOT/build/sorvadine-render"}
WINDOWS=${2:-}

[ -x "$LINUX" ] || { echo "render-matches-linux: no Linux render tool at $LINUX" >&2; exit 1; }
[ -z "$WINDOWS" ] || [ -f "$WINDOWS" ] || { echo "render-matches-linux: no Windows render tool at $WINDOWS" >&2; exit 1; }

. "$ROOT/tests/windows/wine.sh"
wine_prefix wine-test-prefix
wine_boot
if [ -z "$WINDOWS" ]; then
    unpack_release
    WINDOWS="$RELEASE/sorvadine-render.exe"
    [ -f "$WINDOWS" ] || { echo "render-matches-linux: the zip holds no sorvadine-render.exe" >&2; exit 1; }
fi
# The cases run in scratch folders, so the tools' paths must not be relative.
LINUX="$(cd "$(dirname "$LINUX")" && pwd)/$(basename "$LINUX")"
WINDOWS="$(cd "$(dirname "$WINDOWS")" && pwd)/$(basename "$WINDOWS")"

REF=$LINUX
OTHER=$WINDOWS
REF_NAME=linux
OTHER_NAME=windows
OTHER_CRLF=1
run_other() { timeout "$WINE_LIMIT" wine "$OTHER" "$@"; }
. "$ROOT/tests/support/render-compare.sh"

compare_stream_cases
# A state saved on one platform, restored on the other, plays the same.
compare_state_cases --seconds 2 $PLAY --set noiseGenerationSeed=77
compare_command_line_cases
compare_finish render-matches-linux
