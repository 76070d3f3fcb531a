#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The arm64 Standalone from the .deb starts under qemu-user on a virtual
# display and opens its window: its libraries load and the framework comes
# up. What the window shows is the x86-64 screenshot check's business.
#
#   tests/arm64/standalone.sh
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "standalone: $*" >&2; exit 1; }
command -v xdotool >/dev/null 2>&1 || fail "xdotool is missing (tools/install-deps.sh --tests)"

. "$ROOT/tests/arm64/qemu.sh"
. "$ROOT/tools/lib/processes.sh"
DISPLAY_PID=""
APP_PID=""
trap 'stop_process "$APP_PID" "$DISPLAY_PID"; rm -rf "$SCRATCH"' EXIT

unpack_package
APP="$PACKAGE_ROOT/usr/bin/sorvadine"
[ -f "$APP" ] || fail "the package holds no /usr/bin/sorvadine"

start_display "$SCRATCH"
mkdir -p "$SCRATCH/home"
# A private home keeps the Standalone's saved settings out of the user's.
HOME="$SCRATCH/home" XDG_CONFIG_HOME="$SCRATCH/home/config" \
    qemu-aarch64 -L / "$APP" >"$SCRATCH/app.log" 2>&1 &
APP_PID=$!

LIMIT=${STANDALONE_TIMEOUT:-120}
start=$(date +%s)
while [ $(( $(date +%s) - start )) -lt "$LIMIT" ]; do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
        cat "$SCRATCH/app.log" >&2
        fail "the Standalone ended before it showed a window"
    fi
    if xdotool search --onlyvisible --name '^Sorvadine' >/dev/null 2>&1; then
        echo "standalone: the window is up after $(( $(date +%s) - start )) s under qemu"
        exit 0
    fi
    sleep 1
done
cat "$SCRATCH/app.log" >&2
fail "no Sorvadine window within $LIMIT s under qemu"
