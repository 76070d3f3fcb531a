# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Sourced by the arm64 test scripts, after they set ROOT:
#
#   on_arm64 PROGRAM ARGS...   runs an arm64 program under qemu-user, with the
#                              arm64 loader and libraries that multiarch puts
#                              in /, under a time limit
#   unpack_package             the .deb in build-arm64/packages/, unpacked into
#                              $SCRATCH/root, which PACKAGE_ROOT names
#
# Each script gets a scratch folder ($SCRATCH), removed on exit.

QEMU_LIMIT=${QEMU_TIMEOUT:-300}

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
trap 'exit 130' INT TERM

command -v qemu-aarch64 >/dev/null 2>&1 \
    || { echo "$(basename "$0"): qemu-aarch64 is missing: install qemu-user (tools/arm64.sh does)" >&2; exit 1; }

on_arm64()
{
    timeout "$QEMU_LIMIT" qemu-aarch64 -L / "$@"
}

unpack_package()
{
    set -- "$ROOT"/build-arm64/packages/sorvadine_*_arm64.deb
    [ $# = 1 ] && [ -f "$1" ] \
        || { echo "$(basename "$0"): no sorvadine_*_arm64.deb in build-arm64/packages (run tools/arm64.sh)" >&2; exit 1; }
    PACKAGE=$1
    PACKAGE_ROOT="$SCRATCH/root"
    rm -rf "$PACKAGE_ROOT"
    dpkg-deb -x "$PACKAGE" "$PACKAGE_ROOT" || { echo "$(basename "$0"): unpacking $PACKAGE failed" >&2; exit 1; }
}
