# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Unit tests (GoogleTest), the validation host and the end-to-end runs.
# Every test program links the shared library; nothing is compiled twice.
find_package (GTest REQUIRED)
include (GoogleTest)

# The unit-test programs: they link the shared library and need no bundles,
# so the sanitizer stage builds this target alone and runs the programs whose
# tests carry the label "unit".
add_custom_target (sorvadine-unit-tests)

# Lists a unit-test program's cases to ctest as <subject>.<Suite>.<Case>,
# labelled with the subject and "unit". The labels are set by a file that
# ctest reads after the listing, as the module's PROPERTIES cannot carry a
# list of two labels.
function (sorvadine_add_unit_tests program subject)
    target_link_libraries (${program} PRIVATE sorvadine-test-support)
    gtest_discover_tests (${program} TEST_PREFIX "${subject}." DISCOVERY_TIMEOUT 60 TEST_LIST ${program}_cases)

    # Windows that take the keyboard focus: two such programs on one display
    # (ctest -j) would take it from each other, so they run one at a time.
    set (lock "")
    if (subject STREQUAL "editor")
        set (lock " RESOURCE_LOCK keyboard_focus")
    endif()

    set (labels "${CMAKE_CURRENT_BINARY_DIR}/${program}-labels.cmake")
    file (WRITE "${labels}"
          "foreach (name IN LISTS ${program}_cases)\n"
          "    set_tests_properties (\"\${name}\" PROPERTIES LABELS \"${subject};unit\"${lock})\n"
          "endforeach()\n")
    set_property (DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${labels}")

    add_dependencies (sorvadine-unit-tests ${program})
endfunction()

add_subdirectory (tests)
