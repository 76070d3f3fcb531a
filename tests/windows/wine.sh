# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the Windows test scripts, after they set ROOT:
#
#   wine_prefix NAME [fresh]   Wine in build-windows/NAME, never ~/.wine, and
#                              with build-windows/wine-home as its home
#   wine_boot                  makes the prefix, retried when Wine fails
#   start_display "$SCRATCH"   a virtual display of our own (tools/lib/processes.sh)
#   unpack_release             the zip in build-windows/packages/, unpacked
#                              into $SCRATCH/release, which RELEASE names
#
# Every Wine run goes through "timeout"; on exit this prefix's Wine server
# and the display are stopped by their own process ids, and the scratch
# folder ($SCRATCH) is removed.

WINE_LIMIT=${WINE_TIMEOUT:-120}

. "$ROOT/tools/lib/wine-env.sh"
. "$ROOT/tools/lib/processes.sh"

SCRATCH=$(mktemp -d)
DISPLAY_PID=""

wine_cleanup()
{
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    stop_process "$DISPLAY_PID"
    rm -rf "$SCRATCH"
}
trap wine_cleanup EXIT
trap 'exit 130' INT TERM

command -v wine >/dev/null 2>&1 || { echo "$(basename "$0"): wine is missing (tools/windows.sh installs it)" >&2; exit 1; }

wine_prefix()
{
    export WINEPREFIX="$ROOT/build-windows/$1"
    wine_home "$ROOT/build-windows/wine-home"
    # The prefix folder itself is left to Wine, which refuses one that it
    # does not own.
    if [ "${2:-}" = fresh ]; then
        rm -rf "$WINEPREFIX"
    fi
}

# A fresh prefix is set up by wineboot; now and then Wine's first start
# fails on a loaded machine, so it is tried up to three times.
wine_boot()
{
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    for attempt in 1 2 3; do
        if timeout "$WINE_LIMIT" wine wineboot --init >/dev/null 2>&1 \
           && timeout "$WINE_LIMIT" wineserver -w \
           && [ -f "$WINEPREFIX/system.reg" ]; then
            return 0
        fi
        wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
        echo "$(basename "$0"): Wine could not set up its prefix (attempt $attempt of 3)" >&2
    done
    echo "$(basename "$0"): Wine could not set up $WINEPREFIX" >&2
    exit 1
}

# What is tested is what a user gets: the binaries from the zip, stripped
# as they ship, not the build tree's.
unpack_release()
{
    zips=$(ls "$ROOT"/build-windows/packages/*-win64.zip 2>/dev/null || true)
    [ "$(echo "$zips" | grep -c .)" = 1 ] \
        || { echo "$(basename "$0"): no single zip in $ROOT/build-windows/packages (run tools/windows.sh)" >&2; exit 1; }
    RELEASE="$SCRATCH/release"
    mkdir -p "$RELEASE"
    python3 -m zipfile -e "$zips" "$RELEASE" >"$SCRATCH/unzip.log" 2>&1 \
        || { echo "$(basename "$0"): unpacking $zips failed (see the lines below)" >&2; cat "$SCRATCH/unzip.log" >&2; exit 1; }
}
