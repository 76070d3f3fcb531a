#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Cross-builds the 64-bit ARM Linux release (Debian's arm64) on Debian 12
# amd64 and packages it.
#
#   tools/arm64.sh            install the cross tools and arm64 libraries, build, package
#   tools/arm64.sh --no-apt   skip the apt-get install step
#   tools/arm64.sh --no-tests leave out the engine's unit tests and the validation host
#   tools/arm64.sh --apt-only only install the tools and libraries
#
# The arm64 libraries are installed beside the build machine's own
# (dpkg --add-architecture arm64): nothing of amd64 is replaced. Everything
# goes into build-arm64/: the CMake build (cmake/toolchains/Linux-arm64.cmake)
# and packages/ with sorvadine_<version>_arm64.deb. Only what ships and what
# the arm64 stage of the suite tests is built.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-arm64"
PACKAGES="$OUT/packages"
JOBS=${JOBS:-2}
# Paths relative to the checkout in the compiler cache, as for the main build.
CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
export CCACHE_BASEDIR

INSTALL=1
APT_ONLY=0
TESTS=ON
for arg in "$@"; do
    case "$arg" in
        --no-apt) INSTALL=0 ;;
        --apt-only) APT_ONLY=1 ;;
        --no-tests) TESTS=OFF ;;
        *) echo "arm64.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

die() { echo "arm64.sh: $*" >&2; exit 1; }

. "$ROOT/tools/lib/steps.sh"

# A run that stops half-way must not leave an older run's package behind to
# be mistaken for its own.
[ "$APT_ONLY" = 1 ] || rm -rf "$PACKAGES"

# The arm64 libraries the framework builds against (ALSA, FreeType, X11 and
# its extensions, libpng, libjpeg), and GoogleTest for the tests. The LV2
# and VST3 headers come with JUCE's sources. The C++ runtime as an arm64
# system has it, too: the cross compiler's own copy lives apart, where
# neither the emulated programs nor dpkg-shlibdeps look.
LIBRARIES="libstdc++6 libgcc-s1 libasound2-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev"
[ "$TESTS" = OFF ] || LIBRARIES="$LIBRARIES libgtest-dev"

# Tools ----------------------------------------------------------------------

if [ "$INSTALL" = 1 ]; then
    step_start "apt-get install"
    . "$ROOT/tools/lib/apt.sh"
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        as_root dpkg --add-architecture arm64 || die "dpkg --add-architecture arm64 failed"
    fi
    arm64=""
    for library in $LIBRARIES; do arm64="$arm64 $library:arm64"; done
    # shellcheck disable=SC2086 # one word per package
    apt_install \
        build-essential cmake pkg-config ccache juce-modules-source \
        crossbuild-essential-arm64 qemu-user dpkg-dev file \
        $arm64 \
        || die "apt-get install failed"
    step_end
fi
[ "$APT_ONLY" = 0 ] || exit 0

dpkg --print-foreign-architectures | grep -qx arm64 \
    || die "arm64 is no architecture of dpkg here (dpkg --add-architecture arm64, or run without --no-apt)"

# tool package: each tool, and the package that has it.
for pair in aarch64-linux-gnu-g++:g++-aarch64-linux-gnu aarch64-linux-gnu-gcc:gcc-aarch64-linux-gnu \
            qemu-aarch64:qemu-user cmake:cmake dpkg-shlibdeps:dpkg-dev file:file; do
    tool=${pair%%:*}
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing: install ${pair#*:} (or run without --no-apt)"
done
for library in $LIBRARIES; do
    status=$(dpkg-query -W -f '${Status}' "$library:arm64" 2>/dev/null) || status=""
    [ "$status" = "install ok installed" ] || die "the arm64 $library is missing: install $library:arm64 (or run without --no-apt)"
done

LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
    LAUNCHER="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

# Cross-build ----------------------------------------------------------------

BUILD="$OUT/build"
TARGETS="Sorvadine_VST3 Sorvadine_LV2 Sorvadine_Standalone sorvadine-render sorvadine-docs"
[ "$TESTS" = OFF ] || TARGETS="$TARGETS sorvadine-engine-tests sorvadine-engine-alloc-tests sorvadine-validate-host"

# The package is made from the install rules alone, which must not build
# every target of the tree first (the suite's other test programs).
step_start "cross-build"
mkdir -p "$OUT"
# shellcheck disable=SC2086 # LAUNCHER is empty or two options
cmake -S "$ROOT" -B "$BUILD" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/Linux-arm64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    -DSORVADINE_BUILD_TESTS="$TESTS" -DSORVADINE_BUILD_BENCH=OFF \
    $LAUNCHER >"$OUT/configure.log" 2>&1 \
    || die "configuring the arm64 build failed (see $OUT/configure.log)"
# shellcheck disable=SC2086 # one word per target
cmake --build "$BUILD" -j "$JOBS" --target $TARGETS >"$OUT/build.log" 2>&1 \
    || die "the arm64 build failed (see $OUT/build.log)"
step_end

# Packaging ------------------------------------------------------------------

step_start "packaging"
cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT/cpack" >"$OUT/cpack.log" 2>&1 \
    || die "cpack failed on the arm64 build (see $OUT/cpack.log)"
mkdir -p "$PACKAGES"
set -- "$OUT"/cpack/sorvadine_*_arm64.deb
[ $# = 1 ] && [ -f "$1" ] || die "cpack made no sorvadine_*_arm64.deb (see $OUT/cpack.log)"
mv "$1" "$OUT/cpack/SHA256SUMS" "$PACKAGES/"
step_end

echo "== done"
printf '%s' "$TIMES"
for f in "$PACKAGES"/*; do
    echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
