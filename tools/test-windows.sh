#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows stage of the test suite: cross-builds the Windows release
# (tools/windows.sh, packages included) and runs its tests under Wine.
#
#   tools/test-windows.sh [--no-apt]
#
# Needs the Linux build in build/ (tools/test.sh makes it first): the Linux
# render tool is the reference for the Windows one.
set -eu
cd "$(dirname "$0")/.."

./tools/windows.sh "$@"

failures=""
stage() {
    name=$1; shift
    echo "== Windows: $name"
    start=$(date +%s)
    if "$@"; then
        echo "== Windows: $name passed in $(( $(date +%s) - start )) s"
    else
        echo "== Windows: $name FAILED"
        failures="$failures $name"
    fi
}

stage "only Windows' own DLLs" tests/windows/system-dlls.sh
stage "render tool against Linux" tests/windows/render-matches-linux.sh build/sorvadine-render
stage "validation host" tests/windows/host.sh
stage "installer" tests/windows/installer.sh
stage "VST3 SDK validator" tests/windows/vst3-validator.sh
stage "Standalone screenshot" tests/windows/screenshot.sh

if [ -n "$failures" ]; then
    echo "Windows stages failed:$failures"
    exit 1
fi
echo "Windows stages passed"
