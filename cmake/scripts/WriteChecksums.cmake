# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by CPack after it has made the packages (CPACK_POST_BUILD_SCRIPTS):
# writes SHA256SUMS beside them, in the form "sha256sum -c" reads.
#   CPACK_PACKAGE_FILES   the packages just made

set (sorvadineSums "")
set (sorvadineFolder "")
set (sorvadinePackages ${CPACK_PACKAGE_FILES})
list (SORT sorvadinePackages)

foreach (sorvadinePackage IN LISTS sorvadinePackages)
    get_filename_component (sorvadineName "${sorvadinePackage}" NAME)
    get_filename_component (sorvadineFolder "${sorvadinePackage}" DIRECTORY)
    file (SHA256 "${sorvadinePackage}" sorvadineHash)
    string (APPEND sorvadineSums "${sorvadineHash}  ${sorvadineName}\n")
endforeach()

if (sorvadineFolder STREQUAL "")
    message (FATAL_ERROR "checksums: CPack made no package")
endif()

file (WRITE "${sorvadineFolder}/SHA256SUMS" "${sorvadineSums}")
