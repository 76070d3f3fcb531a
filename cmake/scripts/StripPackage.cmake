# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack after it has installed into its staging folder
# (CPACK_PRE_BUILD_SCRIPTS): strips every ELF file there as Debian's own
# packaging does, shared objects down to what the dynamic linker needs,
# programs of everything but it, and both without the compiler's comments.
#   CPACK_SORVADINE_STRIP               the toolchain's strip
#   CPACK_TEMPORARY_INSTALL_DIRECTORY   the staging folder

if (NOT CPACK_SORVADINE_STRIP)
    message (FATAL_ERROR "strip: no strip program was found when configuring (CMAKE_STRIP)")
endif()

file (GLOB_RECURSE sorvadineFiles LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list (SORT sorvadineFiles)

foreach (sorvadineFile IN LISTS sorvadineFiles)
    if (IS_SYMLINK "${sorvadineFile}")
        continue()
    endif()
    file (READ "${sorvadineFile}" sorvadineMagic LIMIT 4 HEX)
    if (NOT sorvadineMagic STREQUAL "7f454c46")
        continue()
    endif()

    if (sorvadineFile MATCHES "\\.so$")
        set (sorvadineHow --strip-unneeded)
    else()
        set (sorvadineHow --strip-all)
    endif()

    execute_process (COMMAND "${CPACK_SORVADINE_STRIP}" ${sorvadineHow}
                             --remove-section=.comment --remove-section=.note
                             "${sorvadineFile}"
                     RESULT_VARIABLE sorvadineResult)
    if (NOT sorvadineResult EQUAL 0)
        message (FATAL_ERROR "strip: could not strip ${sorvadineFile}")
    endif()
endforeach()
