# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run at install time by cmake_install.cmake, after the build tree has set
#   SORVADINE_BUNDLES          the folder that holds VST3/ and LV2/
#   SORVADINE_VST3_FOLDER      SORVADINE_VST3_INSTALL_DIR as configured
#   SORVADINE_LV2_FOLDER       SORVADINE_LV2_INSTALL_DIR as configured
#
# The prefix is known only now, so the per-user choice is made here: an
# install into ~/.local puts the bundles into ~/.vst3 and ~/.lv2, where hosts
# look for one user's plug-ins; any other prefix gets <prefix>/lib/vst3 and
# <prefix>/lib/lv2. A configured folder wins over both.

set (sorvadineUserHome "$ENV{HOME}")
get_filename_component (sorvadinePrefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set (sorvadinePerUser OFF)
if (sorvadineUserHome AND sorvadinePrefix STREQUAL "${sorvadineUserHome}/.local")
    set (sorvadinePerUser ON)
endif()

foreach (sorvadineFormat VST3 LV2)
    string (TOLOWER ${sorvadineFormat} sorvadineSuffix)
    set (sorvadineFolder "${SORVADINE_${sorvadineFormat}_FOLDER}")

    if (sorvadineFolder STREQUAL "")
        if (sorvadinePerUser)
            set (sorvadineFolder "${sorvadineUserHome}/.${sorvadineSuffix}")
        else()
            set (sorvadineFolder "lib/${sorvadineSuffix}")
        endif()
    endif()

    if (NOT IS_ABSOLUTE "${sorvadineFolder}")
        set (sorvadineFolder "${CMAKE_INSTALL_PREFIX}/${sorvadineFolder}")
    endif()

    # The modes are given rather than copied: the build tree's follow the
    # umask of whoever built it, and a package must not.
    file (INSTALL DESTINATION "${sorvadineFolder}" TYPE DIRECTORY
          FILES "${SORVADINE_BUNDLES}/${sorvadineFormat}/Sorvadine.${sorvadineSuffix}"
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
          PATTERN "*.so" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
