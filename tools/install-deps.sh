#!/bin/sh
# Installs everything the build, the tools and the tests need (Debian 12).
set -eu
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake pkg-config git ca-certificates \
    juce-modules-source \
    libgtest-dev libgmock-dev libbenchmark-dev \
    clang libclang-rt-14-dev clang-format \
    xvfb xauth imagemagick x11-utils xdotool \
    jackd2 jalv lilv-utils lv2-dev \
    ardour \
    sordi serdi \
    desktop-file-utils libxml2-utils \
    dpkg-dev file >/dev/null
