# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Two builds of one commit, in two folders and at two times, give the same
# bytes.
#
# SORVADINE_SOURCE_DATE_EPOCH is the one time stamp the build hands out: the
# SOURCE_DATE_EPOCH of the environment if there is one, else the time of the
# checkout's last commit, else (sources without git) the modification time
# of CHANGELOG.md, which a release archive keeps. SORVADINE_SOURCE_DATE_FROM
# says which of the three it is (tools/test-release.sh reads it). The packages use it for
# every file time they carry, the man pages for their date, the compiler for
# __DATE__ and __TIME__.

if (DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set (sorvadineEpoch "$ENV{SOURCE_DATE_EPOCH}")
    set (SORVADINE_SOURCE_DATE_FROM "SOURCE_DATE_EPOCH")
else()
    set (sorvadineEpoch "")
    find_package (Git QUIET)
    if (GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
        execute_process (COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                         WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                         OUTPUT_VARIABLE sorvadineEpoch
                         OUTPUT_STRIP_TRAILING_WHITESPACE
                         ERROR_QUIET)
        set (SORVADINE_SOURCE_DATE_FROM "git")
    endif()
    if (NOT sorvadineEpoch MATCHES "^[0-9]+$")
        file (TIMESTAMP "${PROJECT_SOURCE_DIR}/CHANGELOG.md" sorvadineEpoch "%s" UTC)
        set (SORVADINE_SOURCE_DATE_FROM "CHANGELOG.md")
    endif()
endif()

if (NOT sorvadineEpoch MATCHES "^[0-9]+$")
    message (FATAL_ERROR "no source date: SOURCE_DATE_EPOCH is '${sorvadineEpoch}'")
endif()

set (SORVADINE_SOURCE_DATE_EPOCH "${sorvadineEpoch}")

# string (TIMESTAMP) reads the time from SOURCE_DATE_EPOCH in the environment.
set (sorvadineSavedEpoch "$ENV{SOURCE_DATE_EPOCH}")
set (ENV{SOURCE_DATE_EPOCH} "${SORVADINE_SOURCE_DATE_EPOCH}")
string (TIMESTAMP SORVADINE_SOURCE_DATE "%Y-%m-%d" UTC)
set (ENV{SOURCE_DATE_EPOCH} "${sorvadineSavedEpoch}")
message (STATUS "Source date: ${SORVADINE_SOURCE_DATE} (${SORVADINE_SOURCE_DATE_EPOCH}, from ${SORVADINE_SOURCE_DATE_FROM})")

# The compiler writes the source and build folders into the objects where
# the code names its own file: both are written relative, so that the folder
# the tree sits in leaves no trace.
if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options ("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                         "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# The framework keeps __DATE__ and __TIME__ in every binary (juce_core's
# Time::getCompilationDate). GCC and Clang take both from SOURCE_DATE_EPOCH
# in their environment, which every compile is given here, in front of any
# launcher (ccache then caches by that date rather than by today's).
foreach (sorvadineLanguage C CXX)
    set (CMAKE_${sorvadineLanguage}_COMPILER_LAUNCHER
         "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${SORVADINE_SOURCE_DATE_EPOCH}"
         ${CMAKE_${sorvadineLanguage}_COMPILER_LAUNCHER})
endforeach()

# The MinGW linker writes the time of linking into every Windows binary's
# header, unless told not to.
if (MINGW)
    add_link_options (LINKER:--no-insert-timestamp)
endif()
