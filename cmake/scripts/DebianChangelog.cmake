# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Writes CHANGELOG.md in the form of a Debian changelog, which is what a
# Debian package carries as changelog.gz:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=<file> -DPACKAGE=<name>
#         -DMAINTAINER="<name> <address>" -P DebianChangelog.cmake
#
# CHANGELOG.md holds one "## <version> (<yyyy-mm-dd>)" heading per release,
# newest first, each followed by paragraphs and "- " items; an item's lines
# after its first are indented. Each paragraph and item becomes one "  * "
# entry, its words kept as they are.

foreach (sorvadineVar INPUT OUTPUT PACKAGE MAINTAINER)
    if (NOT DEFINED ${sorvadineVar})
        message (FATAL_ERROR "changelog: ${sorvadineVar} is not set")
    endif()
endforeach()

# "Thu, 17 Dec 2026 00:00:00 +0000" for 2026-12-17 (Zeller's congruence).
function (sorvadine_rfc2822_date isoDate outVar)
    if (NOT isoDate MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message (FATAL_ERROR "changelog: '${isoDate}' is not a date of the form yyyy-mm-dd")
    endif()
    math (EXPR year "${CMAKE_MATCH_1}")
    math (EXPR month "1${CMAKE_MATCH_2} - 100")
    math (EXPR day "1${CMAKE_MATCH_3} - 100")
    set (y ${year})
    set (m ${month})
    if (m LESS 3)
        math (EXPR m "${m} + 12")
        math (EXPR y "${y} - 1")
    endif()
    math (EXPR weekday "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
    set (weekdays Sat Sun Mon Tue Wed Thu Fri)
    set (months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list (GET weekdays ${weekday} weekdayName)
    math (EXPR monthIndex "${month} - 1")
    list (GET months ${monthIndex} monthName)
    if (day LESS 10)
        set (day "0${day}")
    endif()
    set (${outVar} "${weekdayName}, ${day} ${monthName} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# A semicolon would split CMake's lists: it travels as a token of its own.
set (sorvadineSemicolon "@SORVADINE_SEMICOLON@")
file (READ "${INPUT}" sorvadineText)
string (REPLACE ";" "${sorvadineSemicolon}" sorvadineText "${sorvadineText}")
string (REPLACE "\n" ";" sorvadineLines "${sorvadineText}")

set (sorvadineOut "")
set (sorvadineEntry "")    # the entry being gathered, as one line
set (sorvadineVersion "")
set (sorvadineDate "")

# Ends the entry being gathered: wrapped to the width Debian allows.
macro (sorvadine_flush_entry)
    if (NOT sorvadineEntry STREQUAL "")
        string (REGEX REPLACE "  +" " " sorvadineEntry "${sorvadineEntry}")
        string (REPLACE " " ";" sorvadineWords "${sorvadineEntry}")
        set (sorvadineLine "  *")
        foreach (sorvadineWord IN LISTS sorvadineWords)
            string (REPLACE "${sorvadineSemicolon}" "." sorvadineProbe "${sorvadineLine} ${sorvadineWord}")
            string (LENGTH "${sorvadineProbe}" sorvadineLength)
            if (sorvadineLength GREATER 78 AND NOT sorvadineLine MATCHES "^ +\\*?$")
                string (APPEND sorvadineOut "${sorvadineLine}\n")
                set (sorvadineLine "   ")
            endif()
            string (APPEND sorvadineLine " ${sorvadineWord}")
        endforeach()
        string (APPEND sorvadineOut "${sorvadineLine}\n")
        set (sorvadineEntry "")
    endif()
endmacro()

macro (sorvadine_flush_release)
    sorvadine_flush_entry()
    if (NOT sorvadineVersion STREQUAL "")
        sorvadine_rfc2822_date ("${sorvadineDate}" sorvadineRfcDate)
        string (APPEND sorvadineOut "\n -- ${MAINTAINER}  ${sorvadineRfcDate}\n")
    endif()
endmacro()

foreach (sorvadineLine IN LISTS sorvadineLines)
    if (sorvadineLine MATCHES "^## +([^ ]+) +\\(([0-9-]+)\\) *$")
        # Flushing matches expressions of its own, so the match is kept first.
        set (sorvadineNewVersion "${CMAKE_MATCH_1}")
        set (sorvadineNewDate "${CMAKE_MATCH_2}")
        sorvadine_flush_release()
        if (NOT sorvadineOut STREQUAL "")
            string (APPEND sorvadineOut "\n")
        endif()
        set (sorvadineVersion "${sorvadineNewVersion}")
        set (sorvadineDate "${sorvadineNewDate}")
        string (APPEND sorvadineOut "${PACKAGE} (${sorvadineVersion}) unstable; urgency=medium\n\n")
    elseif (sorvadineVersion STREQUAL "")
        continue()    # the title and anything else above the first release
    elseif (sorvadineLine MATCHES "^- +(.*)$")
        set (sorvadineItem "${CMAKE_MATCH_1}")
        sorvadine_flush_entry()
        set (sorvadineEntry "${sorvadineItem}")
    elseif (sorvadineLine MATCHES "^[ \t]*$")
        sorvadine_flush_entry()
    elseif (sorvadineLine MATCHES "^#")
        message (FATAL_ERROR "changelog: a heading not of the form '## <version> (<yyyy-mm-dd>)': ${sorvadineLine}")
    else()
        string (STRIP "${sorvadineLine}" sorvadineText)
        if (sorvadineEntry STREQUAL "")
            set (sorvadineEntry "${sorvadineText}")
        else()
            string (APPEND sorvadineEntry " ${sorvadineText}")
        endif()
    endif()
endforeach()
sorvadine_flush_release()

if (sorvadineOut STREQUAL "")
    message (FATAL_ERROR "changelog: ${INPUT} has no release heading")
endif()

string (REPLACE "${sorvadineSemicolon}" ";" sorvadineOut "${sorvadineOut}")
file (WRITE "${OUTPUT}" "${sorvadineOut}")
