# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# -DSORVADINE_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer.
option (SORVADINE_SANITIZE "Build with ASan and UBSan" OFF)

if (SORVADINE_SANITIZE)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()

# -DSORVADINE_TSAN=ON builds everything with ThreadSanitizer, for the tests
# in which several threads use one processor at once.
option (SORVADINE_TSAN "Build with ThreadSanitizer" OFF)

if (SORVADINE_TSAN)
    if (SORVADINE_SANITIZE)
        message (FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: use two build folders")
    endif()

    # Line tables are all a report's stacks need, and compile in less time
    # than full debug information.
    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer -g1)
    add_link_options (-fsanitize=thread)
endif()

# Sanitized builds compile at -O1, as the sanitizers advise: their reports
# stay readable, and the framework compiles in far less time than at the
# release build's -O3 (the note stream does not depend on the level: there
# is no floating-point contraction at any). The level goes after the build
# type's own flags, and replaces the -O3 that JUCE's recommended flags add
# to every Release compile after ours.
if (SORVADINE_SANITIZE OR SORVADINE_TSAN OR SORVADINE_FUZZ)
    add_compile_options ($<$<CONFIG:Release>:-O1>)
    if (TARGET juce_recommended_config_flags)
        set_property (TARGET juce_recommended_config_flags PROPERTY
                      INTERFACE_COMPILE_OPTIONS $<$<CONFIG:Release>:-O1>)
    endif()
endif()
