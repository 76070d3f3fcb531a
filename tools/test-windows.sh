#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows stage of the test suite: cross-builds the Windows release
# (tools/windows.sh, packages included) and runs its tests under Wine.
#
#   tools/test-windows.sh [--no-apt]
#   tools/test-windows.sh --no-build   test what tools/windows.sh has just built
#                                      (tools/test.sh builds it in the background)
#
# Needs the Linux build in build/ (tools/test.sh makes it first): the Linux
# render tool is the reference for the Windows one.
set -eu
cd "$(dirname "$0")/.."

case "${1:-}" in
    --no-build) [ $# = 1 ] || { echo "test-windows.sh: --no-build takes no other option" >&2; exit 2; } ;;
    *) ./tools/windows.sh "$@" ;;
esac

CHECK_LABEL=Windows
. tools/lib/steps.sh

check "only Windows' own DLLs" tests/windows/system-dlls.sh
check "ASLR and DEP flags" tests/windows/pe-flags.sh
# SHA256SUMS names the zip and the installer, and holds.
check "SHA256SUMS" sh tools/check-sums.sh build-windows/packages build-windows/packages/*-win64.zip \
    build-windows/packages/*-win64-setup.exe
check "render tool against Linux" tests/windows/render-matches-linux.sh build/sorvadine-render
check "validation host" tests/windows/host.sh
check "installer" tests/windows/installer.sh
check "VST3 SDK validator" tests/windows/vst3-validator.sh
check "Standalone screenshot" tests/windows/screenshot.sh

if [ -n "$FAILURES" ]; then
    echo "Windows stages failed:$FAILURES"
    exit 1
fi
echo "Windows stages passed"
