#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sorvadine on Debian 13, tried from this Debian 12 machine in a Debian 13
# root made with debootstrap and entered with chroot:
#
#   tools/test-debian13.sh --prepare   make the root (or bring a kept one up to
#                                      date), install the build and test tools
#                                      in it and build the current commit
#                                      there: tools/test.sh starts this in the
#                                      background at once, at low priority
#   tools/test-debian13.sh             the stage (prepares first unless
#                                      --prepared says that was done)
#
# The stage, inside the root: the README's main command from a clean clone of
# the current commit, the unit tests of that build, its render tool against
# this machine's (build/sorvadine-render) on a table of cases, saved states
# carried both ways between the two builds, the Debian package made here
# installed with apt, and the Ardour run with the plug-ins from that package.
#
# Everything lives in build-debian13/: the root (kept between runs), logs/
# with one log per step, and scratch files. Needs root (debootstrap, chroot,
# mount); the only host package it may install is debootstrap.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-debian13"
CHROOT="$OUT/root"
LOGS="$OUT/logs"
WORK="$OUT/work"
HOSTBUILD="$ROOT/build"
SUITE=trixie
# The clone and the scratch folder as seen inside the root.
SRC=/src/sorvadine
SCRATCH=/var/tmp/sorvadine-stage

MODE=stage
for arg in "$@"; do
    case "$arg" in
        --prepare) MODE=prepare ;;
        --prepared) MODE=prepared ;;
        *) echo "test-debian13.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

. "$ROOT/tools/lib/apt.sh"
. "$ROOT/tools/lib/processes.sh"

die() { echo "test-debian13.sh: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || die "needs root (debootstrap, chroot and mount)"
mkdir -p "$LOGS" "$WORK"

# Mounts and processes ------------------------------------------------------

mount_root()
{
    mount -t proc proc "$CHROOT/proc" || die "mounting /proc in the root failed"
    mount -t sysfs sysfs "$CHROOT/sys" || die "mounting /sys in the root failed"
    mount --bind /dev "$CHROOT/dev" || die "mounting /dev in the root failed"
    mount --bind /dev/pts "$CHROOT/dev/pts" || die "mounting /dev/pts in the root failed"
    # A shared-memory folder of the root's own, so JACK inside never meets
    # the host's servers.
    mount -t tmpfs -o mode=1777,nosuid,nodev shm "$CHROOT/dev/shm" || die "mounting /dev/shm in the root failed"
}

# Everything mounted at or below the root, deepest first.
root_mounts()
{
    findmnt -rn -o TARGET | awk -v r="$CHROOT" 'index ($0, r "/") == 1 || $0 == r' | sort -r
}

# Processes running inside the root: all of them were started by this
# script (or by what it ran there), so each is stopped by its id.
stop_root_processes()
{
    pids=""
    for link in /proc/[0-9]*/root; do
        target=$(readlink "$link" 2>/dev/null) || continue
        case "$target" in
            "$CHROOT" | "$CHROOT"/*) pid=${link#/proc/}; pids="$pids ${pid%/root}" ;;
        esac
    done
    # shellcheck disable=SC2086 # one id per word
    [ -z "$pids" ] || stop_process $pids
}

CHILD=""
cleanup()
{
    status=$?
    trap - EXIT INT TERM
    if [ -n "$CHILD" ] && kill -0 "$CHILD" 2>/dev/null; then
        kill -s TERM -- "-$CHILD" 2>/dev/null || true
        stop_process "$CHILD"
    fi
    [ -d "$CHROOT" ] && stop_root_processes
    for target in $(root_mounts); do
        umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || true
    done
    left=$(root_mounts)
    if [ -n "$left" ]; then
        echo "test-debian13.sh: mounts left behind in the root: $left" >&2
        status=1
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Steps ---------------------------------------------------------------------

# The environment of every command run inside the root: a clean one, whose
# home is the root's /root, never the user's.
ROOT_ENV="HOME=/root LANG=C.UTF-8 TERM=dumb
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
DEBIAN_FRONTEND=noninteractive CCACHE_DIR=/var/cache/sorvadine-ccache
CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache"

# in_root COMMAND...: runs a command inside the root.
in_root()
{
    # shellcheck disable=SC2086 # one assignment per word
    chroot "$CHROOT" /usr/bin/env -i $ROOT_ENV "$@"
}

# step NAME LOG COMMAND...: runs the command (or "in_root COMMAND...") with
# its output in LOG, in a process group of its own (so an interrupted run
# stops all of it), prints the time it took, and on failure stops with one
# line naming the step.
step()
{
    name=$1; log=$2; shift 2
    if [ "$1" = in_root ]; then
        shift
        # shellcheck disable=SC2086
        set -- chroot "$CHROOT" /usr/bin/env -i $ROOT_ENV "$@"
    fi
    echo "== $name"
    t0=$(date +%s)
    setsid sh -c "$KEEP_NICE" sh "$@" >"$log" 2>&1 &
    CHILD=$!
    rc=0
    wait "$CHILD" || rc=$?
    CHILD=""
    [ "$rc" = 0 ] || die "$name failed (see $log)"
    echo "   $name: $(( $(date +%s) - t0 ))s"
}

# The main archive this machine's apt uses: the URI of the first deb entry
# for the release's own suite, from one-line lists and deb822 .sources.
archive_uri()
{
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$f" \
            | awk -v s="$codename" '$1 == "deb" && $3 == s { print $2; exit }'
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v s="$codename" '
            function flush() {
                if (deb && suite && uri != "" && !done) { print uri; done = 1 }
                deb = 0; suite = 0; uri = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            tolower ($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
            tolower ($1) == "suites:" { for (i = 2; i <= NF; i++) if ($i == s) suite = 1 }
            tolower ($1) == "uris:" { uri = $2 }
            END { flush() }' "$f"
    done
}

# The README's main command from a clean clone of the current commit, then
# the unit tests of that build: part of the preparation, so that the build
# runs beside the host's stages instead of after them.
commit=$(git -C "$ROOT" rev-parse HEAD)
build_in_root()
{
    rm -rf "$CHROOT/src"
    mkdir -p "$CHROOT/src"
    step "git clone of $commit" "$LOGS/clone.log" \
        sh -c 'git clone -q --no-hardlinks "$1" "$2" && git -C "$2" checkout -q --detach "$3"' sh "$ROOT" "$CHROOT$SRC" "$commit"
    rm -rf "$CHROOT/root/.vst3" "$CHROOT/root/.lv2" "$CHROOT/root/.local"
    step "tools/main.sh" "$LOGS/main.log" in_root sh -c "cd $SRC && tools/main.sh"
    step "building the unit tests" "$LOGS/unit-build.log" in_root sh -c \
        "cd $SRC && cmake -S . -B build -DSORVADINE_BUILD_TESTS=ON >/dev/null && cmake --build build -j$(nproc) --target sorvadine-unit-tests"
    echo "$commit" >"$CHROOT/src/built"
}

prepare()
{
    if ! command -v debootstrap >/dev/null 2>&1; then
        step "installing debootstrap on the host" "$LOGS/host-apt.log" sh -c '. "$1"; apt_install debootstrap' sh "$ROOT/tools/lib/apt.sh"
    fi

    if [ ! -f "$CHROOT/.debootstrap-done" ]; then
        uri=$(archive_uri | head -n 1)
        [ -n "$uri" ] || die "no deb entry for this release in the apt configuration (/etc/apt/sources.list*)"
        echo "   archive: $uri"
        rm -rf "$CHROOT"
        step "debootstrap $SUITE" "$LOGS/debootstrap.log" \
            debootstrap --variant=minbase --include=ca-certificates,git,ccache "$SUITE" "$CHROOT" "$uri"
        # Packages installed in the root start no services.
        printf '#!/bin/sh\nexit 101\n' >"$CHROOT/usr/sbin/policy-rc.d"
        chmod 755 "$CHROOT/usr/sbin/policy-rc.d"
        # The root is scratch: dpkg need not sync every file it unpacks.
        echo force-unsafe-io >"$CHROOT/etc/dpkg/dpkg.cfg.d/unsafe-io"
        touch "$CHROOT/.debootstrap-done"
    fi
    cp /etc/resolv.conf "$CHROOT/etc/resolv.conf" 2>/dev/null || true

    mount_root
    # The install script of the commit under test, so that the stage's own
    # run of the main command finds everything in place.
    rm -rf "$CHROOT/var/tmp/sorvadine-deps"
    step "cloning for the install script" "$LOGS/clone-deps.log" \
        git clone -q --no-hardlinks "$ROOT" "$CHROOT/var/tmp/sorvadine-deps"
    step "apt in the root (build and test tools)" "$LOGS/root-apt.log" \
        in_root sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends ccache >/dev/null && /var/tmp/sorvadine-deps/tools/install-deps.sh --tests && apt-get clean'
    rm -rf "$CHROOT/var/tmp/sorvadine-deps"
    build_in_root
    for target in $(root_mounts); do
        umount "$target" || die "unmounting $target failed"
    done
}

if [ "$MODE" = prepare ]; then
    prepare_t0=$(date +%s)
    prepare
    echo "test-debian13.sh: the root was prepared in $(( $(date +%s) - prepare_t0 ))s"
    exit 0
fi
if [ "$MODE" = stage ]; then
    prepare
fi

[ -f "$CHROOT/.debootstrap-done" ] || die "the Debian 13 root is missing (run tools/test-debian13.sh --prepare)"
[ -x "$HOSTBUILD/sorvadine-render" ] || die "build/sorvadine-render is missing (build the main tree first)"

stage_t0=$(date +%s)
mount_root

[ "$(cat "$CHROOT/src/built" 2>/dev/null)" = "$commit" ] \
    || die "the root holds no build of $commit (run tools/test-debian13.sh --prepare)"

# The unit tests of that build ----------------------------------------------

step "ctest -L unit" "$LOGS/unit.log" in_root sh -c \
    "cd $SRC/build && xvfb-run -a -s '-screen 0 1280x1024x24' ctest -L unit --no-tests=error --output-on-failure --timeout 300"

# The Standalone window, as the suite's screenshot check sees it.
step "screenshot check" "$LOGS/screenshot.log" in_root sh -c \
    "cd $SRC/build && ctest --no-tests=error -R '^editor\.ScreenshotCheck\$' --output-on-failure"

# The note streams of the two builds ----------------------------------------
#
# Each case: a name, then the render tool's options. The streams of the
# Debian 13 build (and of the installed package, below) must equal this
# machine's byte for byte.
CASES="$WORK/cases"
cat >"$CASES" <<'EOF'
chord --seconds 6 --set notesPerSecond=6 --set noteLength=0.4 --set C_Bool=1 --set E_Bool=1 --set G_Bool=1 --set A_Bool=1
dense --seconds 3 --set notesPerSecond=200 --set noteLength=0.05 --set C_Bool=1 --set D#_Bool=1 --set F#_Bool=1 --set A#_Bool=1 --set B_Bool=1
seeded --seconds 5 --set noiseGenerationSeed=7 --set notesPerSecond=12 --set noteLength=1.5 --set D_Bool=1 --set F_Bool=1 --set A_Bool=1
ranges --seconds 4 --set notesPerSecond=40 --set noteLength=0.1 --set velocityLowerBound=20 --set velocityUpperBound=110 --set noteRangeLowerLimit=30 --set noteRangeUpperLimit=100 --set C#_Bool=1 --set G#_Bool=1
odd-blocks --seconds 4 --sample-rate 48000 --block-size 256 --host-blocks 17,256,100,1 --set notesPerSecond=30 --set noteLength=0.2 --set C_Bool=1 --set G_Bool=1
stop-play --blocks 600 --stop-at 200 --play-at 350 --set notesPerSecond=20 --set noteLength=0.8 --set E_Bool=1 --set B_Bool=1
changes --blocks 500 --set notesPerSecond=10 --set C_Bool=1 --set-at 120:notesPerSecond=80 --set-at 240:G_Bool=1 --set-at 360:noteLength=0.02
silent --seconds 2 --set notesPerSecond=50
EOF

# compare_streams LABEL RENDER_IN_ROOT: every case through both tools.
compare_streams()
{
    label=$1; tool=$2
    mkdir -p "$WORK/streams"
    while read -r name options; do
        # shellcheck disable=SC2086 # the options are words
        "$HOSTBUILD/sorvadine-render" $options --events </dev/null >"$WORK/streams/$name.12" \
            || die "build/sorvadine-render failed on case $name"
        # shellcheck disable=SC2086
        in_root "$tool" $options --events </dev/null >"$WORK/streams/$name.13" 2>"$LOGS/render-$label-$name.log" \
            || die "$label: the render tool failed on case $name (see $LOGS/render-$label-$name.log)"
        cmp -s "$WORK/streams/$name.12" "$WORK/streams/$name.13" \
            || die "$label: case $name differs from build/sorvadine-render (see $WORK/streams/$name.12 and .13)"
        [ "$name" = silent ] || [ -s "$WORK/streams/$name.12" ] \
            || die "case $name played nothing: the comparison would prove nothing"
        echo "   $label, $name: $(wc -l <"$WORK/streams/$name.12") events, identical"
    done <"$CASES"
}

echo "== the Debian 13 build's streams"
compare_streams "Debian 13 build" "$SRC/build/sorvadine-render"

# Saved states, carried both ways -------------------------------------------

echo "== saved states between the builds"
mkdir -p "$CHROOT$SCRATCH"
stateOptions="--seconds 3 --set noiseGenerationSeed=321 --set notesPerSecond=25 --set noteLength=0.3 --set C_Bool=1 --set F_Bool=1 --set G#_Bool=1"
# shellcheck disable=SC2086
"$HOSTBUILD/sorvadine-render" $stateOptions --save-state "$CHROOT$SCRATCH/state.12" >/dev/null \
    || die "build/sorvadine-render could not save a state"
# shellcheck disable=SC2086
in_root "$SRC/build/sorvadine-render" $stateOptions --save-state "$SCRATCH/state.13" >/dev/null \
    || die "the Debian 13 render tool could not save a state"
for state in state.12 state.13; do
    "$HOSTBUILD/sorvadine-render" --seconds 3 --state "$CHROOT$SCRATCH/$state" --events >"$WORK/$state.into12" \
        || die "build/sorvadine-render could not restore $state"
    in_root "$SRC/build/sorvadine-render" --seconds 3 --state "$SCRATCH/$state" --events >"$WORK/$state.into13" \
        || die "the Debian 13 render tool could not restore $state"
    [ -s "$WORK/$state.into12" ] || die "restoring $state played nothing"
    cmp -s "$WORK/$state.into12" "$WORK/$state.into13" \
        || die "$state restores differently in the two builds (see $WORK/$state.into12 and .into13)"
done
cmp -s "$WORK/state.12.into12" "$WORK/state.13.into12" \
    || die "the states saved by the two builds restore to different streams"
echo "   saved on Debian 12 restores on 13 and the other way round: identical streams"

# The package made on Debian 12 ---------------------------------------------

set -- "$HOSTBUILD"/tests/packaging/package/out/sorvadine_*.deb
if [ ! -f "$1" ]; then
    step "making the Debian package (ctest -R packaging.debianPackage)" "$LOGS/package.log" \
        ctest --test-dir "$HOSTBUILD" --no-tests=error -R '^packaging\.debianPackage$' --output-on-failure
    set -- "$HOSTBUILD"/tests/packaging/package/out/sorvadine_*.deb
fi
[ $# = 1 ] && [ -f "$1" ] || die "expected one package in $HOSTBUILD/tests/packaging/package/out, found: $*"
deb=$(basename "$1")
cp "$1" "$CHROOT$SCRATCH/$deb"
# A kept root may still hold an earlier package of the same version, which
# apt would leave in place.
in_root dpkg -r sorvadine >/dev/null 2>&1 || true
# main.sh's per-user install would stand beside the package's plug-ins.
rm -rf "$CHROOT/root/.vst3" "$CHROOT/root/.lv2"
step "apt install ./$deb" "$LOGS/deb.log" in_root sh -c \
    "cd $SCRATCH && apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends ./$deb"
step "lv2info of the package's plug-in" "$LOGS/lv2info.log" in_root sh -c \
    'lv2info https://sorvadine.org/plugins/sorvadine | grep -q "Bundle:.*/usr/lib/lv2/Sorvadine.lv2"'
compare_streams "package" /usr/bin/sorvadine-render

# Warnings from the project's own sources (the framework's are not ours to
# mend): none with this release's compiler and framework either.
warnings=$(grep -h "^$SRC/.*warning:" "$LOGS/main.log" "$LOGS/unit-build.log" | sort -u || true)
if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    die "the build in the root warns about the project's sources (see $LOGS/main.log, $LOGS/unit-build.log)"
fi
echo "   no warnings in the project's own sources"

# Ardour, with the package's plug-ins ---------------------------------------

lv2uri=https://sorvadine.org/plugins/sorvadine
step "Ardour run, LV2" "$LOGS/ardour-lv2.log" in_root sh -c \
    "cd $SCRATCH && python3 $SRC/tests/e2e/ardour_e2e.py lv2 /usr/lib/lv2/Sorvadine.lv2 /usr/bin/sorvadine-render $lv2uri"
step "Ardour run, VST3" "$LOGS/ardour-vst3.log" in_root sh -c \
    "cd $SCRATCH && python3 $SRC/tests/e2e/ardour_e2e.py vst3 /usr/lib/vst3/Sorvadine.vst3 /usr/bin/sorvadine-render"
grep -h "vstpreset" "$LOGS/ardour-vst3.log" | sed 's/^/   /' || true

in_root apt-get -qq remove -y sorvadine >"$LOGS/deb-remove.log" 2>&1 \
    || die "apt-get remove sorvadine failed (see $LOGS/deb-remove.log)"

echo "test-debian13.sh: passed in $(( $(date +%s) - stage_t0 ))s; the root takes $(du -sxh "$CHROOT" 2>/dev/null | cut -f1)"
