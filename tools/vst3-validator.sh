#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Builds the VST3 SDK's validator, the conformance check that plug-in
# developers run on a VST3 before a release, from Debian's vst3sdk source
# package (a newer Debian release than this machine's has it; apt fetches it
# through a private configuration, see tools/lib/apt-source.sh).
#
#   tools/vst3-validator.sh            the Linux validator
#   tools/vst3-validator.sh --windows  the Windows one, cross-built with
#                                      MinGW-w64 (runs under Wine)
#   tools/vst3-validator.sh --arm64    the 64-bit ARM Linux one, cross-built
#                                      (runs under qemu-user)
#
# Everything stays in build-vst3sdk/: the sources (fetched once), one build
# tree per platform, and bin/validator, bin/validator.exe and
# bin/validator-arm64, which a later run finds and keeps. Only the validator
# target is built: the SDK's other hosting samples (which the SDK calls its
# hosting examples; the validator is built all the same) need gtkmm, its
# plug-in examples are not needed.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-vst3sdk"
JOBS=${JOBS:-2}
# The Debian release whose source package is used.
SUITE=trixie

PLATFORM=linux
for arg in "$@"; do
    case "$arg" in
        --windows) PLATFORM=windows ;;
        --arm64) PLATFORM=arm64 ;;
        *) echo "vst3-validator.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

die() { echo "vst3-validator.sh: $*" >&2; exit 1; }

case "$PLATFORM" in
    windows) PROGRAM="$OUT/bin/validator.exe" ;;
    arm64) PROGRAM="$OUT/bin/validator-arm64" ;;
    *) PROGRAM="$OUT/bin/validator" ;;
esac
# The name the build gives the program.
BUILT_NAME=validator
[ "$PLATFORM" != windows ] || BUILT_NAME=validator.exe
if [ -x "$PROGRAM" ]; then
    echo "== VST3 validator ($PLATFORM): already built, $PROGRAM"
    exit 0
fi

mkdir -p "$OUT/bin"
START=$(date +%s)

# Sources --------------------------------------------------------------------
#
# The upstream tarballs are the SDK as its makers ship it, which is what the
# check has to be; Debian's changes concern its own packaging.

SDK="$OUT/src/tree"
# Validators for several platforms may build at once (the test suite builds
# the cross-built ones in the background): one fetches the sources, the
# others wait for it.
exec 9>"$OUT/src.lock"
flock 9
if [ ! -f "$OUT/src.done" ]; then
    command -v apt-get >/dev/null 2>&1 || die "apt-get is missing: the sources come through apt"
    echo "== VST3 SDK sources ($SUITE)"
    . "$ROOT/tools/lib/apt-source.sh"
    apt_source_setup "$OUT/apt" "$SUITE"
    apt_source_fetch_upstream vst3sdk "$OUT/src"
    # A component name cannot hold a dot, so Debian ships the SDK's
    # public.sdk folder as the component public-sdk.
    if [ ! -d "$SDK/public.sdk" ] && [ -d "$SDK/public-sdk" ]; then
        mv "$SDK/public-sdk" "$SDK/public.sdk"
    fi
    [ -f "$SDK/public.sdk/samples/vst-hosting/validator/CMakeLists.txt" ] \
        || die "the vst3sdk sources hold no validator (see $OUT/src.log)"
    date >"$OUT/src.done"
fi
flock -u 9

# Build ----------------------------------------------------------------------

BUILD="$OUT/build-$PLATFORM"
LOG="$OUT/build-$PLATFORM.log"
TOP="$SDK"
TOOLCHAIN=""
if [ "$PLATFORM" = arm64 ]; then
    command -v aarch64-linux-gnu-g++ >/dev/null 2>&1 \
        || die "the arm64 cross compiler is missing (tools/arm64.sh installs it)"
    TOOLCHAIN="-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchains/Linux-arm64.cmake"
fi
if [ "$PLATFORM" = windows ]; then
    command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
        || die "the MinGW-w64 compiler is missing (tools/windows.sh installs it)"
    TOOLCHAIN="-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchains/MinGW-w64.cmake"
    # The SDK tells the platform apart before its project() call, where a
    # cross build still looks like the build machine (UNIX, not WIN32), and
    # would take the Linux module loader. A project() of ours first sets the
    # target platform up, and the SDK comes in below it. The validator's
    # entry point is wmain, which MinGW starts only with -municode.
    TOP="$OUT/windows-top"
    mkdir -p "$TOP"
    cat >"$TOP/CMakeLists.txt" <<EOF
cmake_minimum_required (VERSION 3.19)
project (vst3sdk_validator C CXX)
add_subdirectory ("$SDK" sdk)
target_link_options (validator PRIVATE -municode)
EOF
fi
# A build tree from an earlier failed run may hold a wrong platform guess in
# its cache: each build starts afresh (the validator is built only once).
rm -rf "$BUILD"

echo "== VST3 validator ($PLATFORM): building in $BUILD"
# The validator's own post-build self test is left out: the suite runs it.
# shellcheck disable=SC2086 # TOOLCHAIN is empty or one option
cmake -S "$TOP" -B "$BUILD" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
    $TOOLCHAIN \
    -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=OFF \
    -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
    -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF \
    >"$LOG" 2>&1 \
    || die "configuring the validator failed (see $LOG)"
cmake --build "$BUILD" -j "$JOBS" --target validator >>"$LOG" 2>&1 \
    || die "building the validator failed (see $LOG)"

built=$(find "$BUILD" -type f -name "$BUILT_NAME" -path '*/bin/*' | head -n 1)
[ -n "$built" ] || die "the build left no $BUILT_NAME (see $LOG)"
cp "$built" "$PROGRAM.part" && mv "$PROGRAM.part" "$PROGRAM" || die "copying $built to $PROGRAM failed"
echo "== VST3 validator ($PLATFORM): built in $(( $(date +%s) - START )) s, $PROGRAM"
