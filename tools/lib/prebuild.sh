# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The test suite's background builds: the trees of the later stages, built
# one after the other at low priority while the stages in front run, so that
# a core the tests leave idle compiles. Sourced by tools/test.sh.
#
#   prebuild_start NAME...    starts those builds (hardening, arm64, windows),
#                             in a process group of their own
#   prebuilt NAME COMMAND...  waits for build NAME; runs COMMAND if it
#                             succeeded, else names its log and fails
#   prebuild_stop             stops what still builds (on exit)
#   prebuild_summary          each build's time, for the closing summary
#
# Each build's output goes to build-prebuild/NAME.log; when it ends,
# NAME.status holds its exit status, start and end time. A status from an
# earlier run is removed first, so it never stands in for this run's.

. tools/lib/processes.sh

PREBUILD_DIR=build-prebuild
PREBUILD_PID=""
# The functions' own variables start with pb_: sourced, they share the
# caller's (tools/test.sh's stage() has its own name and start).

# The builds named, in the order the stages need them.
prebuild_parts()
{
    case " $* " in *" hardening "*)
        prebuild_part hardening ./tools/test-hardening.sh --build-only ;;
    esac
    case " $* " in *" arm64 "*)
        prebuild_part arm64 sh -c './tools/arm64.sh --no-apt && ./tools/vst3-validator.sh --arm64' ;;
    esac
    case " $* " in *" windows "*)
        prebuild_part windows sh -c './tools/windows.sh --no-apt && ./tools/vst3-validator.sh --windows' ;;
    esac
}

prebuild_part()
{
    pb_name=$1
    shift
    pb_start=$(date +%s)
    pb_status=0
    "$@" >"$PREBUILD_DIR/$pb_name.log" 2>&1 </dev/null || pb_status=$?
    echo "$pb_status $pb_start $(date +%s)" >"$PREBUILD_DIR/$pb_name.status.part"
    mv "$PREBUILD_DIR/$pb_name.status.part" "$PREBUILD_DIR/$pb_name.status"
}

prebuild_start()
{
    rm -rf "$PREBUILD_DIR"
    mkdir -p "$PREBUILD_DIR"
    # A session of its own, so that prebuild_stop ends its whole process
    # group (make and the compilers with it).
    nice -n 10 setsid sh -c "$KEEP_NICE" sh sh -c '. tools/lib/prebuild.sh && prebuild_parts "$@"' sh "$@" &
    PREBUILD_PID=$!
}

prebuild_stop()
{
    [ -n "$PREBUILD_PID" ] || return 0
    if kill -0 "$PREBUILD_PID" 2>/dev/null; then
        kill -s TERM -- "-$PREBUILD_PID" 2>/dev/null || true
        wait "$PREBUILD_PID" 2>/dev/null || true
    fi
    PREBUILD_PID=""
}

prebuilt()
{
    pb_name=$1
    shift
    pb_file="$PREBUILD_DIR/$pb_name.status"
    pb_waited=$(date +%s)
    while [ ! -f "$pb_file" ]; do
        if [ -z "$PREBUILD_PID" ] || ! kill -0 "$PREBUILD_PID" 2>/dev/null; then
            [ -f "$pb_file" ] && break
            echo "test: the background build of $pb_name ended without a result (see $PREBUILD_DIR/$pb_name.log)" >&2
            return 1
        fi
        sleep 2
    done
    read -r pb_status pb_start pb_end <"$pb_file"
    echo "test: $pb_name built in the background in $((pb_end - pb_start)) s; waited $(($(date +%s) - pb_waited)) s for it"
    if [ "$pb_status" != 0 ]; then
        tail -n 30 "$PREBUILD_DIR/$pb_name.log" >&2
        echo "test: the background build of $pb_name FAILED (see $PREBUILD_DIR/$pb_name.log)" >&2
        return 1
    fi
    "$@"
}

prebuild_summary()
{
    for pb_file in "$PREBUILD_DIR"/*.status; do
        [ -f "$pb_file" ] || continue
        read -r pb_status pb_start pb_end <"$pb_file"
        pb_outcome=built
        [ "$pb_status" = 0 ] || pb_outcome=FAILED
        printf '  background build %-10s %s in %d s\n' "$(basename "$pb_file" .status)" "$pb_outcome" "$((pb_end - pb_start))"
    done
}
