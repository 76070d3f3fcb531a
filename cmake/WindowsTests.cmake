# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Windows builds (cross-built with cmake/toolchains/MinGW-w64.cmake): of the tests, only
# the validation host is built, to load the Windows bundles under Wine
# (tests/windows/host.sh). Debian has no MinGW GoogleTest, so it is built
# here from the sources that Debian's googletest package installs.

set (SORVADINE_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")

if (NOT EXISTS "${SORVADINE_GOOGLETEST_SOURCE}/googletest/CMakeLists.txt")
    message (FATAL_ERROR "GoogleTest's sources are missing from ${SORVADINE_GOOGLETEST_SOURCE} (install googletest)")
endif()

set (BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set (INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory ("${SORVADINE_GOOGLETEST_SOURCE}/googletest" googletest EXCLUDE_FROM_ALL)

if (NOT TARGET GTest::gtest)
    add_library (GTest::gtest ALIAS gtest)
endif()

add_subdirectory (tests/host)
