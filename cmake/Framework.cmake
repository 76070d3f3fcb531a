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

# The note stream must be bit-exact: never let the compiler fuse a multiply
# and an add into one FMA, whatever the target CPU.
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
