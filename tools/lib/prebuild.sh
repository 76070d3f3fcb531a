# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The test suite's background builds: the trees of the later stages, built
# one after the other at low priority while the stages in front run, so that
# a core the tests leave idle compiles. Sourced by tools/test.sh.
#
#   prebuild_start            starts the builds in a process group of their own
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

# The builds, in the order the stages need them.
prebuild_parts()
{
    prebuild_part hardening ./tools/test-hardening.sh --build-only
    prebuild_part arm64 sh -c './tools/arm64.sh --no-apt && ./tools/vst3-validator.sh --arm64'
    prebuild_part windows sh -c './tools/windows.sh --no-apt && ./tools/vst3-validator.sh --windows'
}

prebuild_part()
{
    name=$1
    shift
    start=$(date +%s)
    status=0
    "$@" >"$PREBUILD_DIR/$name.log" 2>&1 </dev/null || status=$?
    echo "$status $start $(date +%s)" >"$PREBUILD_DIR/$name.status.part"
    mv "$PREBUILD_DIR/$name.status.part" "$PREBUILD_DIR/$name.status"
}

prebuild_start()
{
    rm -rf "$PREBUILD_DIR"
    mkdir -p "$PREBUILD_DIR"
    # A session of its own, so that prebuild_stop ends its whole process
    # group (make and the compilers with it).
    nice -n 10 setsid sh -c "$KEEP_NICE" sh sh -c ". tools/lib/prebuild.sh && prebuild_parts" &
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
    name=$1
    shift
    status_file="$PREBUILD_DIR/$name.status"
    waited=$(date +%s)
    while [ ! -f "$status_file" ]; do
        if [ -z "$PREBUILD_PID" ] || ! kill -0 "$PREBUILD_PID" 2>/dev/null; then
            [ -f "$status_file" ] && break
            echo "test: the background build of $name ended without a result (see $PREBUILD_DIR/$name.log)" >&2
            return 1
        fi
        sleep 2
    done
    read -r status start end <"$status_file"
    echo "test: $name built in the background in $((end - start)) s; waited $(($(date +%s) - waited)) s for it"
    if [ "$status" != 0 ]; then
        tail -n 30 "$PREBUILD_DIR/$name.log" >&2
        echo "test: the background build of $name FAILED (see $PREBUILD_DIR/$name.log)" >&2
        return 1
    fi
    "$@"
}

prebuild_summary()
{
    for status_file in "$PREBUILD_DIR"/*.status; do
        [ -f "$status_file" ] || continue
        read -r status start end <"$status_file"
        outcome=built
        [ "$status" = 0 ] || outcome=FAILED
        printf '  background build %-10s %s in %d s\n' "$(basename "$status_file" .status)" "$outcome" "$((end - start))"
    done
}
