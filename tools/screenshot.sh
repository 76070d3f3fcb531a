#!/bin/sh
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
    command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (tools/install-deps.sh)" >&2; exit 2; }
done

work="$(mktemp -d)"
wineprefix=""
xvfb_pid=""
app_pid=""

stop()
{
    if [ -n "$wineprefix" ]; then
        WINEPREFIX="$wineprefix" wineserver -k >/dev/null 2>&1 || true
    fi
    # Each process by its own id: first the app, then its display.
    for pid in $app_pid $xvfb_pid; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in 1 2 3 4 5 6 7 8 9 10; do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.2
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM

# A display number of our own, chosen by the server itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!

for _ in $(seq 1 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "screenshot: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# A private home keeps the Standalone's saved settings out of the user's.
if [ "$windows" = 1 ]; then
    command -v wine >/dev/null || { echo "screenshot: wine is missing (tools/windows.sh)" >&2; exit 2; }
    wineprefix="${SORVADINE_WINEPREFIX:-$work/wineprefix}"
    mkdir -p "$(dirname "$wineprefix")"
    HOME="$work" WINEPREFIX="$wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=" \
        wine "$app" >"$work/app.log" 2>&1 &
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
