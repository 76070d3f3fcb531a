# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Cross-builds for 64-bit ARM Linux (Debian's arm64) on Debian 12 amd64, with
# Debian's cross compiler and the arm64 libraries installed beside the build
# machine's own (dpkg --add-architecture arm64).
#
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/Linux-arm64.cmake
#
# tools/arm64.sh installs all of it and builds.

set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)

set (SORVADINE_ARM64_TRIPLE aarch64-linux-gnu)

set (CMAKE_C_COMPILER   ${SORVADINE_ARM64_TRIPLE}-gcc)
set (CMAKE_CXX_COMPILER ${SORVADINE_ARM64_TRIPLE}-g++)

# Debian ships JUCE's CMake config only in the build machine's multiarch
# folder; its modules are plain sources, so they serve any target, and its
# juceaide is a build-machine program that runs as it is.
set (JUCE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "JUCE's CMake config")

# The arm64 libraries' pkg-config files, never the build machine's.
set (ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${SORVADINE_ARM64_TRIPLE}/pkgconfig:/usr/share/pkgconfig")

# arm64 programs run at build time (the LV2 helper, the test listings) and in
# ctest under user-mode emulation; the arm64 loader and libraries are found
# through multiarch in /, where dpkg installs them.
set (CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64;-L;/")

# The sysroot is / itself: the cross compiler searches the arm64 multiarch
# folders on its own, and find_* take the arm64 ones through
# CMAKE_LIBRARY_ARCHITECTURE, which CMake reads from the compiler.
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# The architecture's name in Debian's packages (cmake/Packaging.cmake).
set (SORVADINE_DEBIAN_ARCHITECTURE arm64)
