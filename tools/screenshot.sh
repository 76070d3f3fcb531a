#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Starts the Standalone build on a private virtual display, waits for its
# window and saves a PNG of that window.
#
#   tools/screenshot.sh [path/to/Standalone/Sorvadine] [out.png]
#
# Without a path, the first Standalone build found under build*/ is used.
# A Windows build (Sorvadine.exe) runs under Wine, in the prefix named by
# SORVADINE_WINEPREFIX or else in a fresh one that is removed afterwards;
# never in the user's own.
# Everything started here is stopped again before the script returns, also
# on failure or interruption, and no step waits without a time limit.
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
app="${1:-}"
out="${2:-sorvadine.png}"

if [ -z "$app" ]; then
    for candidate in "$root"/build*/Sorvadine_artefacts/*/Standalone/Sorvadine \
                     "$root"/build*/Sorvadine_artefacts/Standalone/Sorvadine; do
        if [ -x "$candidate" ]; then app="$candidate"; break; fi
    done
fi

windows=0
case "$app" in
    *.exe) windows=1 ;;
esac

if [ -z "$app" ] || { [ ! -x "$app" ] && [ "$windows" = 0 ]; } || [ ! -f "$app" ]; then
    echo "screenshot: no Standalone build found (pass its path)" >&2
    exit 2
fi

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (tools/install-deps.sh --tests)" >&2; exit 2; }
done

. "$root/tools/lib/processes.sh"
# Wine's settings drop the inherited display: the one started below is the
# only one it gets.
if [ "$windows" = 1 ]; then
    . "$root/tools/lib/wine-env.sh"
fi

work="$(mktemp -d)"
wineprefix=""
DISPLAY_PID=""
app_pid=""

stop()
{
    if [ -n "$wineprefix" ]; then
        WINEPREFIX="$wineprefix" wineserver -k >/dev/null 2>&1 || true
    fi
    # First the app, then its display.
    stop_process "$app_pid" "$DISPLAY_PID"
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

start_display "$work"

# A private home keeps the Standalone's saved settings out of the user's.
if [ "$windows" = 1 ]; then
    command -v wine >/dev/null || { echo "screenshot: wine is missing (tools/windows.sh)" >&2; exit 2; }
    wineprefix="${SORVADINE_WINEPREFIX:-$work/wineprefix}"
    (wine_exec "$work" "$wineprefix" wine "$app") >"$work/app.log" 2>&1 &
else
    HOME="$work" XDG_CONFIG_HOME="$work/config" "$app" >"$work/app.log" 2>&1 &
fi
app_pid=$!

window=""
# Wine may first have to set up its prefix.
tries=150
[ "$windows" = 0 ] || tries=600
for _ in $(seq 1 "$tries"); do
    window="$(xdotool search --onlyvisible --name '^Sorvadine$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "screenshot: the Standalone exited" >&2; cat "$work/app.log" >&2; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "screenshot: no window appeared" >&2; exit 1; }

# Let the first paints land; a notice that the framework shows about audio
# devices sits in its own window and is not captured.
sleep 2

timeout 20 import -window "$window" "$out"
echo "$out"
