#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The arm64 stage of the test suite: cross-builds the 64-bit ARM Linux
# release (tools/arm64.sh, the .deb included) and runs under qemu-user what
# depends on the architecture: the engine's unit tests, the render tool
# against the x86-64 one, the validation host on the arm64 bundles, the VST3
# SDK's validator on the arm64 VST3, the Standalone's start, and the package
# against the amd64 one.
# Emulated, nothing here says how fast Sorvadine runs on an ARM board.
#
#   tools/test-arm64.sh [--no-apt]
#   tools/test-arm64.sh --no-build   test what tools/arm64.sh has just built
#                                    (tools/test.sh builds it in the background)
#
# Needs the x86-64 build in build/ (tools/test.sh makes it first): its render
# tool and package are the reference for the arm64 ones.
set -eu
cd "$(dirname "$0")/.."

BUILD=yes
for arg in "$@"; do
    case "$arg" in
        --no-apt) ;;
        --no-build) BUILD=no ;;
        *) echo "test-arm64.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

[ -x build/sorvadine-render ] && [ -f build/CPackConfig.cmake ] \
    || { echo "test-arm64.sh: no x86-64 build in build/ to compare with (the main build makes it)" >&2; exit 1; }

START=$(date +%s)
if [ "$BUILD" = yes ]; then
    ./tools/arm64.sh "$@"
fi

CHECK_LABEL=arm64
. tools/lib/steps.sh

# ctest runs each test through the toolchain's emulator.
engine_tests() {
    (cd build-arm64/build && ctest --output-on-failure --no-tests=error -j2 -R '^engine\.' --timeout 300)
}

check "engine unit tests" engine_tests
check "render tool against x86-64" tests/arm64/render-matches-x86-64.sh build/sorvadine-render
check "validation host" tests/arm64/host.sh
check "VST3 SDK validator" tests/arm64/vst3-validator.sh
check "Standalone starts" tests/arm64/standalone.sh
check "package" tests/arm64/package.sh

echo "== arm64: all in $(( $(date +%s) - START )) s"
if [ -n "$FAILURES" ]; then
    echo "arm64 stages failed:$FAILURES"
    exit 1
fi
echo "arm64 stages passed"
