# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS),
# before their checksums are taken: CPack's ar writer gives the three members
# of a .deb (debian-binary, control.tar.gz, data.tar.gz) the modes its own
# scratch files got, which follow the umask of whoever runs cpack (0664
# under umask 002). Every member header gets the mode dpkg-deb writes,
# 100644, so that the package is the same whatever the umask.
#   CPACK_PACKAGE_FILES   the packages just made, in CPack's scratch folder
#
# An ar archive is "!<arch>\n", then per member a 60-byte header (name 16,
# time 12, owner 6, group 6, mode 8, size 10, "`\n") and the member's bytes,
# padded to an even length.

set (sorvadineMode "100644  ")

foreach (sorvadinePackage IN LISTS CPACK_PACKAGE_FILES)
    if (NOT sorvadinePackage MATCHES "\\.deb$")
        continue()
    endif()
    # dd copies the mode from a file beside the package, in the scratch folder.
    get_filename_component (sorvadineScratch "${sorvadinePackage}" DIRECTORY)
    set (sorvadineModeFile "${sorvadineScratch}/deb-member-mode")
    file (WRITE "${sorvadineModeFile}" "${sorvadineMode}")
    file (READ "${sorvadinePackage}" sorvadineMagic LIMIT 8 HEX)
    if (NOT sorvadineMagic STREQUAL "213c617263683e0a")
        message (FATAL_ERROR "member modes: ${sorvadinePackage} is no ar archive")
    endif()
    file (SIZE "${sorvadinePackage}" sorvadineSize)
    set (sorvadineOffset 8)
    while (sorvadineOffset LESS sorvadineSize)
        file (READ "${sorvadinePackage}" sorvadineHeader OFFSET ${sorvadineOffset} LIMIT 60)
        string (SUBSTRING "${sorvadineHeader}" 40 8 sorvadineMemberMode)
        string (SUBSTRING "${sorvadineHeader}" 48 10 sorvadineMemberSize)
        string (STRIP "${sorvadineMemberSize}" sorvadineMemberSize)
        if (NOT sorvadineMemberSize MATCHES "^[0-9]+$")
            message (FATAL_ERROR "member modes: ${sorvadinePackage}: no member header at byte ${sorvadineOffset}")
        endif()
        if (NOT sorvadineMemberMode STREQUAL sorvadineMode)
            math (EXPR sorvadineModeOffset "${sorvadineOffset} + 40")
            execute_process (COMMAND dd "if=${sorvadineModeFile}" "of=${sorvadinePackage}" bs=1
                                     seek=${sorvadineModeOffset} count=8 conv=notrunc status=none
                             RESULT_VARIABLE sorvadineResult)
            if (NOT sorvadineResult EQUAL 0)
                message (FATAL_ERROR "member modes: dd could not write into ${sorvadinePackage}")
            endif()
        endif()
        math (EXPR sorvadineOffset "${sorvadineOffset} + 60 + ${sorvadineMemberSize} + ${sorvadineMemberSize} % 2")
    endwhile()
    file (REMOVE "${sorvadineModeFile}")
endforeach()
