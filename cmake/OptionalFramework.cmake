# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# sorvadine_optional_framework (OPTION DOC PACKAGE DEBIAN_PACKAGE [FILE])
#
# Declares OPTION, which builds something that needs PACKAGE (found with
# find_package, or, when FILE is given, present when FILE exists: a
# framework built from its sources). Left unset, it is ON exactly when PACKAGE is found, so that
# a build with only the build-time packages installed simply leaves that part
# out. Set to ON and PACKAGE missing, the configuration stops with one line
# naming the Debian package to install.
function (sorvadine_optional_framework option doc package debianPackage)
    if (ARGC GREATER 4)
        if (EXISTS "${ARGV4}")
            set (found TRUE)
        else()
            set (found FALSE)
        endif()
    else()
        find_package (${package} QUIET)
        set (found ${${package}_FOUND})
    endif()

    if (NOT DEFINED CACHE{${option}})
        if (found)
            set (default ON)
        else()
            set (default OFF)
            message (STATUS "${option} is OFF: ${package} was not found (install ${debianPackage} to build them)")
        endif()
        set (${option} ${default} CACHE BOOL "${doc} (default: ON when ${package} is found)")
    elseif (${option} AND NOT found)
        message (FATAL_ERROR "${option}=ON, but ${package} is missing: install ${debianPackage}")
    endif()
endfunction()
