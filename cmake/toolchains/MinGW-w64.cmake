# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds the Windows (x86_64) release on Debian 12 with MinGW-w64.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/MinGW-w64.cmake \
#         -DSORVADINE_WINDOWS_DEPS=<prefix of the MinGW libpng and libjpeg>
#
# tools/windows.sh does all of this, dependencies included.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (SORVADINE_MINGW_TRIPLE x86_64-w64-mingw32)

# The posix-threads flavour: JUCE and our code use std::thread and
# std::mutex, which the win32-threads flavour of Debian's MinGW lacks.
set (CMAKE_C_COMPILER   ${SORVADINE_MINGW_TRIPLE}-gcc-posix)
set (CMAKE_CXX_COMPILER ${SORVADINE_MINGW_TRIPLE}-g++-posix)
set (CMAKE_RC_COMPILER  ${SORVADINE_MINGW_TRIPLE}-windres)

# The outputs must run on a bare Windows: no libstdc++, libgcc or
# winpthread DLLs beside them.
set (CMAKE_EXE_LINKER_FLAGS_INIT    "-static")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Debian ships JUCE's CMake config only in the build machine's multiarch
# folder; its modules are plain sources, so they serve any target, and its
# juceaide is a build-machine program that runs as it is.
set (JUCE_DIR "/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5" CACHE PATH "JUCE's CMake config")

# Build-time programs built for Windows (the LV2 helper) run under Wine,
# in a prefix and a home of the build tree's own so that the developer's are
# never touched, with the Wine settings every Wine run of this project uses
# (tools/lib/wine-env.sh).
set (CMAKE_CROSSCOMPILING_EMULATOR
     "/bin/sh;-c;. \"$0\" && wine_exec \"$@\";${CMAKE_CURRENT_LIST_DIR}/../../tools/lib/wine-env.sh;${CMAKE_BINARY_DIR}/wine-home;${CMAKE_BINARY_DIR}/wineprefix;wine")

# Headers and libraries come from the MinGW sysroot and the dependency
# prefix only, never from the build machine's /usr.
set (CMAKE_FIND_ROOT_PATH "/usr/${SORVADINE_MINGW_TRIPLE}")
if (SORVADINE_WINDOWS_DEPS)
    list (APPEND CMAKE_FIND_ROOT_PATH "${SORVADINE_WINDOWS_DEPS}")
endif()
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages stay BOTH: JUCE's config is a build-machine file found by path.
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
