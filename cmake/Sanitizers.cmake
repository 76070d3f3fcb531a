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
