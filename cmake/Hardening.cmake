# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The plug-ins, the Standalone and the render tool read files that others
# wrote (saved states inside shared projects, the render tool's --state and
# --events), so on Linux they are built with the protections Debian builds
# its own packages with (dpkg-buildflags, DEB_BUILD_MAINT_OPTIONS=
# hardening=+all):
#
#   -D_FORTIFY_SOURCE=2             glibc checks the sizes of buffers that
#                                   string and memory functions write into
#   -fstack-protector-strong        a canary in every function with a buffer
#   -fstack-clash-protection        large stack frames are touched page by
#                                   page, never jumping over the guard page
#   -fcf-protection                 (x86 only) indirect branches land only on
#                                   marked places (CET)
#   -Wformat -Werror=format-security  no printf-style call with a format
#                                   that is not a literal
#   -Wl,-z,relro -Wl,-z,now         every symbol bound at load time, and the
#                                   tables that hold them made read-only
#   -pie                            programs load at a random address (the
#                                   code is position-independent already)
#
# (-fstack-clash-protection and -fcf-protection are what Debian 13's
# dpkg-buildflags adds to Debian 12's list.) dpkg-buildflags' -O2 and -g are
# not taken: the framework compiles at -O3, and the level stays as it is; nor
# is -Wdate-time: the framework uses __DATE__ and __TIME__, which the source
# date fixes (cmake/Reproducible.cmake). Every target of the tree gets the
# flags, so the tests and benchmarks run the code as it ships.
#
# -DSORVADINE_HARDENING=OFF builds without them. The sanitizer and fuzzer
# trees (SORVADINE_SANITIZE, SORVADINE_TSAN, SORVADINE_FUZZ) leave out
# _FORTIFY_SOURCE: the sanitizers intercept the same functions themselves,
# and the checked variants would hide the calls from them. The MinGW build is
# not touched: its linker marks the programs and the DLL for ASLR, DEP and
# high-entropy addresses by default, which tests/windows/pe-flags.sh
# checks.

if (CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set (sorvadineHardeningDefault ON)
else()
    set (sorvadineHardeningDefault OFF)
endif()
option (SORVADINE_HARDENING "Build with Debian's hardening flags (Linux)" ${sorvadineHardeningDefault})

if (SORVADINE_HARDENING)
    if (NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        message (FATAL_ERROR "SORVADINE_HARDENING is for Linux builds; configure with -DSORVADINE_HARDENING=OFF")
    endif()

    # A -D_FORTIFY_SOURCE given by the user's own flags is kept. The checks
    # need the optimiser, which a Debug build does not run.
    if (NOT (SORVADINE_SANITIZE OR SORVADINE_TSAN OR SORVADINE_FUZZ)
        AND NOT "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}" MATCHES "_FORTIFY_SOURCE")
        add_compile_definitions ($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()

    add_compile_options (-fstack-protector-strong -fstack-clash-protection
                         -Wformat -Werror=format-security)
    if (CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
        add_compile_options (-fcf-protection)
    endif()

    add_link_options (LINKER:-z,relro LINKER:-z,now)

    # Position-independent executables: CMAKE_POSITION_INDEPENDENT_CODE (set
    # in the top CMakeLists.txt) adds -pie to the programs' link lines
    # (policy CMP0083) once the toolchain is known to support it.
    include (CheckPIESupported)
    check_pie_supported (OUTPUT_VARIABLE sorvadinePieOutput LANGUAGES C CXX)
    if (NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
        message (FATAL_ERROR "the linker cannot make position-independent programs: ${sorvadinePieOutput}")
    endif()
endif()
