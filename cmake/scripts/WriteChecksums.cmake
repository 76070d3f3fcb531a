# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# writes SHA256SUMS into the folder they go to, in the form "sha256sum -c"
# reads.
#   CPACK_PACKAGE_FILES       the packages just made, still in CPack's
#                             scratch folder, from where they are copied
#   CPACK_PACKAGE_DIRECTORY   the folder they go to

set (sorvadineSums "")
set (sorvadinePackages ${CPACK_PACKAGE_FILES})
list (SORT sorvadinePackages)

foreach (sorvadinePackage IN LISTS sorvadinePackages)
    get_filename_component (sorvadineName "${sorvadinePackage}" NAME)
    file (SHA256 "${sorvadinePackage}" sorvadineHash)
    string (APPEND sorvadineSums "${sorvadineHash}  ${sorvadineName}\n")
endforeach()

if (sorvadineSums STREQUAL "")
    message (FATAL_ERROR "checksums: CPack made no package")
endif()

file (WRITE "${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS" "${sorvadineSums}")
