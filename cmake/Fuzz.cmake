# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# -DSORVADINE_FUZZ=ON (with CC=clang CXX=clang++) instruments everything for
# libFuzzer and AddressSanitizer; tests/fuzz then adds the fuzz target, which
# alone links libFuzzer's driver.
option (SORVADINE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if (SORVADINE_FUZZ)
    if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message (FATAL_ERROR "SORVADINE_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()

    # Line tables are all a report's stacks need.
    add_compile_options (-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g1)
    add_link_options (-fsanitize=address)
endif()
