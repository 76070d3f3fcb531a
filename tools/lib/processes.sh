# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the scripts that start processes of their own:
#
#   KEEP_NICE             starts a command in a session of its own at the
#                         caller's priority (below)
#   stop_process PID...   stops each by its own id: TERM, up to 2 s to go,
#                         then KILL; ids that are empty or gone are skipped
#   start_display DIR     a virtual display of our own, its number chosen by
#                         the server; sets DISPLAY and DISPLAY_PID, and keeps
#                         the server's log in DIR

# KEEP_NICE: for "setsid sh -c "$KEEP_NICE" sh COMMAND... &", which starts
# COMMAND in a session of its own (to be stopped whole, kill -- -PID) at the
# caller's priority. The kernel schedules each session as one group
# (autogroup) that gets an equal share of the processor whatever the nice
# values inside it, so the group is given the caller's nice value too.
# shellcheck disable=SC2016 # expanded by the sh that runs it
KEEP_NICE='[ -w /proc/self/autogroup ] && nice >/proc/self/autogroup 2>/dev/null; exec "$@"'

stop_process()
{
    for pid in "$@"; do
        [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || continue
        kill "$pid" 2>/dev/null || true
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.2
        done
        kill -9 "$pid" 2>/dev/null || true
    done
}

start_display()
{
    command -v Xvfb >/dev/null 2>&1 || { echo "$(basename "$0"): Xvfb is missing (tools/install-deps.sh --tests)" >&2; exit 2; }
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" 2>"$1/xvfb.log" &
    # shellcheck disable=SC2034 # the caller stops it
    DISPLAY_PID=$!
    for _ in $(seq 1 50); do
        [ -s "$1/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$1/display" ]; then
        echo "$(basename "$0"): Xvfb did not start" >&2
        cat "$1/xvfb.log" >&2
        exit 1
    fi
    DISPLAY=":$(head -n 1 "$1/display")"
    export DISPLAY
}
