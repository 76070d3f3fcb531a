# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Install rules and the Debian package.
#
#   cmake --install build                        system-wide, under /usr/local
#   cmake --install build --prefix ~/.local      for one user
#   cmake --build build --target package         sorvadine_<version>_<arch>.deb
#
# Hosts look for plug-ins in fixed folders: /usr/lib/{vst3,lv2} and
# /usr/local/lib/{vst3,lv2} system-wide, ~/.vst3 and ~/.lv2 for one user. So
# the bundles follow the prefix (<prefix>/lib/vst3, <prefix>/lib/lv2), except
# for a per-user prefix (~/.local), where they go to ~/.vst3 and ~/.lv2. The
# choice is made when installing, not when configuring, so one build tree can
# be installed for the user and still make a correct package. The folders are
# plain lib/, never the multiarch library folder, which hosts do not scan.
# SORVADINE_VST3_INSTALL_DIR and SORVADINE_LV2_INSTALL_DIR override it.

include (GNUInstallDirs)

# Folders that installing creates get the usual mode whatever the umask of
# the one who installs or packs (a package made under umask 002 would
# otherwise hold group-writable folders).
set (CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Who answers for the package, in its control file and its changelog.
set (CPACK_PACKAGE_CONTACT "Sorvadine maintainers <maintainers@sorvadine.org>")

option (SORVADINE_USER_INSTALL "Install into ~/.local/bin, ~/.vst3 and ~/.lv2 by default" OFF)

set (SORVADINE_VST3_INSTALL_DIR "" CACHE STRING
     "Folder for Sorvadine.vst3 (absolute, or relative to the prefix); empty chooses it from the prefix")
set (SORVADINE_LV2_INSTALL_DIR "" CACHE STRING
     "Folder for Sorvadine.lv2 (absolute, or relative to the prefix); empty chooses it from the prefix")

if (SORVADINE_USER_INSTALL AND CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set (CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix" FORCE)
endif()

# The Standalone program is a Linux command like any other: lower case.
set (SORVADINE_STANDALONE_COMMAND sorvadine)

set (SORVADINE_ARTEFACTS "${CMAKE_CURRENT_BINARY_DIR}/Sorvadine_artefacts/$<CONFIG>")

# Both bundles are directories that the build fills (the LV2 one gets its
# .ttl files from a post-build step), so they are copied whole.
install (CODE "set (SORVADINE_BUNDLES \"${SORVADINE_ARTEFACTS}\")
               set (SORVADINE_VST3_FOLDER \"${SORVADINE_VST3_INSTALL_DIR}\")
               set (SORVADINE_LV2_FOLDER \"${SORVADINE_LV2_INSTALL_DIR}\")")
install (SCRIPT "${PROJECT_SOURCE_DIR}/cmake/scripts/InstallBundles.cmake")

install (PROGRAMS "$<TARGET_FILE:Sorvadine_Standalone>"
         DESTINATION "${CMAKE_INSTALL_BINDIR}"
         RENAME ${SORVADINE_STANDALONE_COMMAND})

install (TARGETS sorvadine-render RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

install (FILES packaging/sorvadine.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install (FILES packaging/sorvadine.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
# The README links the contributors' guide, so it comes along.
install (FILES README.md CONTRIBUTING.md DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sorvadine")
# The user documentation beside it, in a docs/ folder as in the sources, so
# that the README's links and pictures (docs/...) resolve where it is
# installed. The list is docs/*.md and docs/*.png, looked up when
# configuring and again by each build (CONFIGURE_DEPENDS), so that a new page
# or picture is installed without further ado.
file (GLOB sorvadineUserDocs CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/docs/*.md" "${PROJECT_SOURCE_DIR}/docs/*.png")
list (SORT sorvadineUserDocs)
install (FILES ${sorvadineUserDocs} DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sorvadine/docs")

# The licence and what each binary carries, machine-readable as Debian wants
# its copyright file.
install (FILES packaging/THIRD-PARTY-NOTICES.txt
         DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sorvadine"
         RENAME copyright)

# Manual pages and the changelog, compressed as Debian wants them: at the
# highest level, and without a name or time in the gzip header, so that two
# builds give the same bytes. The pages carry the project's version and the
# source date (cmake/Reproducible.cmake).
find_program (SORVADINE_GZIP gzip)
if (NOT SORVADINE_GZIP)
    message (FATAL_ERROR "gzip is needed to compress the manual pages")
endif()

# The tests (configured before this file) read them from here too.
set (SORVADINE_DOCS_DIR "${PROJECT_BINARY_DIR}/docs")
set (sorvadineCompressedDocs "")
foreach (sorvadinePage sorvadine sorvadine-render)
    configure_file (packaging/man/${sorvadinePage}.1.in "${SORVADINE_DOCS_DIR}/${sorvadinePage}.1" @ONLY)
    list (APPEND sorvadineCompressedDocs "${SORVADINE_DOCS_DIR}/${sorvadinePage}.1.gz")
endforeach()
# The changelog, in the form Debian reads, from CHANGELOG.md.
add_custom_command (OUTPUT "${SORVADINE_DOCS_DIR}/changelog"
                    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md"
                            "-DOUTPUT=${SORVADINE_DOCS_DIR}/changelog" -DPACKAGE=sorvadine
                            "-DMAINTAINER=${CPACK_PACKAGE_CONTACT}"
                            -P "${PROJECT_SOURCE_DIR}/cmake/scripts/DebianChangelog.cmake"
                    DEPENDS CHANGELOG.md cmake/scripts/DebianChangelog.cmake
                    VERBATIM)
list (APPEND sorvadineCompressedDocs "${SORVADINE_DOCS_DIR}/changelog.gz")

foreach (sorvadineDoc IN LISTS sorvadineCompressedDocs)
    string (REGEX REPLACE "\\.gz$" "" sorvadinePlain "${sorvadineDoc}")
    add_custom_command (OUTPUT "${sorvadineDoc}"
                        COMMAND "${SORVADINE_GZIP}" -9 -n -f -k "${sorvadinePlain}"
                        DEPENDS "${sorvadinePlain}"
                        VERBATIM)
endforeach()
add_custom_target (sorvadine-docs ALL DEPENDS ${sorvadineCompressedDocs})

install (FILES "${SORVADINE_DOCS_DIR}/sorvadine.1.gz" "${SORVADINE_DOCS_DIR}/sorvadine-render.1.gz"
         DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install (FILES "${SORVADINE_DOCS_DIR}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/sorvadine")

# Debian package -------------------------------------------------------------

set (CPACK_GENERATOR DEB)
set (CPACK_PACKAGE_NAME sorvadine)
set (CPACK_PACKAGE_VENDOR "Sorvadine")
set (CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set (CPACK_PACKAGE_DESCRIPTION_SUMMARY "random MIDI note generator (VST3 and LV2 MIDI effect)")
string (CONCAT CPACK_PACKAGE_DESCRIPTION
        "Sorvadine is a MIDI effect that plays randomly timed, randomly pitched notes\n"
        "while the host's transport runs. You choose the density, the note length,\n"
        "the velocity span, the note range and which of the twelve pitch classes may\n"
        "sound; a seed makes every pattern reproducible.\n"
        "\n"
        "This package holds the VST3 and LV2 plug-ins, a standalone program and\n"
        "sorvadine-render, which renders the plug-in's notes to a MIDI file.")
set (CPACK_PACKAGING_INSTALL_PREFIX /usr)
set (CPACK_STRIP_FILES ON)

set (CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set (CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set (CPACK_DEBIAN_PACKAGE_SECTION sound)
set (CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set (CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://sorvadine.org")
set (CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build packages for its target: the toolchain file names the
# target's architecture in Debian's words, and dpkg-shlibdeps then reads the
# dependencies off that architecture's libraries (installed through
# multiarch) rather than the build machine's.
if (CMAKE_CROSSCOMPILING AND SORVADINE_DEBIAN_ARCHITECTURE)
    set (CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${SORVADINE_DEBIAN_ARCHITECTURE}")
    set (CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_BINARY_DIR}/CPackTarget.cmake")
    file (WRITE "${CPACK_PROJECT_CONFIG_FILE}"
          "set (ENV{DEB_HOST_ARCH} \"${SORVADINE_DEBIAN_ARCHITECTURE}\")\n")
endif()
set (CPACK_DEBIAN_PACKAGE_SUGGESTS "ardour | carla | qtractor")

set (CPACK_PACKAGE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/packages")

# CPACK_STRIP_FILES only reaches what install (TARGETS) installs; the
# bundles and the Standalone are copied in otherwise. So every ELF file in
# the staging folder is stripped before it is packed, with the strip of the
# toolchain that built it (a cross-built tree has its own).
set (CPACK_SORVADINE_STRIP "${CMAKE_STRIP}")
set (CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/StripPackage.cmake")
# The .deb's member headers get fixed modes (not the umask's), then
# SHA256SUMS is written beside the package.
set (CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/scripts/DebMemberModes.cmake"
                              "${PROJECT_SOURCE_DIR}/cmake/scripts/WriteChecksums.cmake")
# The file times in the package are the source date.
set (CPACK_SORVADINE_SOURCE_DATE_EPOCH "${SORVADINE_SOURCE_DATE_EPOCH}")
set (CPACK_SORVADINE_SOURCE_DATE_FROM "${SORVADINE_SOURCE_DATE_FROM}")
set (CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/scripts/CPackProject.cmake")

include (CPack)
