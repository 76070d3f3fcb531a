# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# JUCE comes from Debian's juce-modules-source package. Its version file
# refuses a bare "7", so no version is asked for here.
find_package (JUCE CONFIG REQUIRED)

# juce_core holds __DATE__ and __TIME__, which come from the source date
# (cmake/Reproducible.cmake): when that changes, the module is compiled
# again, so that a tree built bit by bit holds what a fresh one would.
file (CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/source-date-epoch"
      CONTENT "${SORVADINE_SOURCE_DATE_EPOCH}\n")
set_source_files_properties ("${JUCE_MODULES_DIR}/juce_core/juce_core.cpp" PROPERTIES
                             OBJECT_DEPENDS "${PROJECT_BINARY_DIR}/source-date-epoch")

# The note stream must be bit-exact on every target: never let the compiler
# fuse a multiply and an add into one FMA, whatever the CPU. GCC contracts
# by default wherever the instruction exists (arm64 always, x86-64 built for
# a CPU newer than the baseline), clang within one expression; without this,
# arm64 builds round a note's velocity and its note-off position once where
# the stream rounds twice, and play other notes. The switch is the same for
# every compiler this build knows: GCC (Linux, MinGW) and clang (AppleClang
# on macOS). Options that let the compiler reorder or fuse arithmetic behind
# it are refused rather than overridden.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    message (FATAL_ERROR "${CMAKE_CXX_COMPILER_ID}: only GCC and clang are known to keep the note stream "
                         "bit-exact (-ffp-contract=off)")
endif()
foreach (sorvadineFlags CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE})
    string (TOUPPER "${sorvadineFlags}" sorvadineFlags)
    if ("${${sorvadineFlags}}" MATCHES "(-ffast-math|-Ofast|-ffp-contract=(fast|on)|-funsafe-math-optimizations|-mfpmath=387)")
        message (FATAL_ERROR "${sorvadineFlags} holds ${CMAKE_MATCH_1}, which changes the note stream")
    endif()
endforeach()
add_compile_options (-ffp-contract=off)

# GCC 12 misreads the framework's listener iterators as dangling pointers.
if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options (-Wno-dangling-pointer)
endif()

# Switches that change what the framework's headers declare. Every program
# that compiles or includes the framework links this, the plug-in library and
# the validation host alike, so all of them see the same declarations.
add_library (SorvadineFrameworkSettings INTERFACE)
target_compile_definitions (SorvadineFrameworkSettings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1)
