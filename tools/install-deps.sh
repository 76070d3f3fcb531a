#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what building Sorvadine needs (Debian 12 and 13):
#
#   tools/install-deps.sh           the compiler, CMake, JUCE and the libraries
#                                   it builds against (what tools/main.sh needs)
#   tools/install-deps.sh --tests   that, plus everything the test suite runs:
#                                   GoogleTest, clang, a virtual display, JACK,
#                                   the LV2 tools, Ardour and the release
#                                   checkers (lintian, hardening-check from
#                                   devscripts, reuse, diffoscope)
#
# The Windows cross-build tools are installed by tools/windows.sh.
set -eu
cd "$(dirname "$0")/.."
. tools/lib/apt.sh

TESTS=0
for arg in "$@"; do
    case "$arg" in
        --tests) TESTS=1 ;;
        *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

# juce-modules-source pulls in the -dev packages of the libraries the
# framework links (X11, ALSA, freetype, ...); the LV2 headers are only a
# recommendation of it, so they are named here.
set -- build-essential cmake pkg-config git ca-certificates file \
    juce-modules-source lv2-dev

# libclang-rt-dev rather than a versioned name: it follows each release's
# default clang. Debian 13 moved jack_lsp and the other JACK command-line
# tools out of jackd2 into jack-example-tools, which Debian 12 does not have.
if [ "$TESTS" = 1 ]; then
    set -- "$@" \
        python3 ccache \
        libgtest-dev libgmock-dev libbenchmark-dev \
        clang libclang-rt-dev clang-format \
        xvfb xauth imagemagick x11-utils xdotool \
        jackd2 'jack-example-tools?' jalv lilv-utils \
        ardour \
        sordi serdi \
        desktop-file-utils libxml2-utils \
        dpkg-dev lintian devscripts man-db reuse diffoscope-minimal time
fi

apt_install "$@" || { echo "install-deps.sh: installing the packages failed (see above)" >&2; exit 1; }
