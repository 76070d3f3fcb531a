# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run as a post-build step of the LV2 target:
#   cmake -D MANIFEST=<bundle>/manifest.ttl -P Lv2PluginClass.cmake
#
# Finishes the Turtle that the framework's LV2 helper writes into the bundle
# (manifest.ttl and, beside it, dsp.ttl). The helper writes both anew whenever
# the bundle is linked and this step runs after it; a file that is already
# finished is left as it is, so the step may run any number of times.
#
# - manifest.ttl: the helper declares every plug-in that is not a synth as
#   plain lv2:Plugin, so LV2 hosts (Ardour, Carla, jalv) would file Sorvadine
#   under "Plugin"; it gets the MIDI plug-in class beside it.
# - dsp.ttl: every parameter is an atom:Float, but the helper prints whole
#   numbers as "127", which Turtle reads as an xsd:integer; they become
#   decimals ("127.0"). The designated ports get literals of the type that
#   LV2 gives their designation: lv2:freeWheeling is a boolean, lv2:enabled an
#   integer. The plug-in gets its licence and a one-line summary, and every
#   parameter and port a short comment, which hosts show as a tooltip. A
#   parameter or port without a comment below stops the build, so a new one
#   cannot ship undocumented.
#
# Nothing here depends on the machine or the architecture: the files differ
# between builds only in the binary's name, which the helper writes.

if (NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
    message (FATAL_ERROR "Lv2PluginClass: no manifest at '${MANIFEST}'")
endif()

get_filename_component (bundle "${MANIFEST}" DIRECTORY)
set (DSP "${bundle}/dsp.ttl")

if (NOT EXISTS "${DSP}")
    message (FATAL_ERROR "Lv2PluginClass: no dsp.ttl beside '${MANIFEST}'")
endif()

# ---- manifest.ttl: the plug-in class --------------------------------------

file (READ "${MANIFEST}" manifest)

if (NOT manifest MATCHES "lv2:MIDIPlugin")
    string (REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin , lv2:MIDIPlugin ;" classed "${manifest}")

    if (classed STREQUAL manifest)
        message (FATAL_ERROR "Lv2PluginClass: '${MANIFEST}' declares no lv2:Plugin to add the class to")
    endif()

    file (WRITE "${MANIFEST}" "${classed}")
endif()

# ---- dsp.ttl --------------------------------------------------------------

file (READ "${DSP}" dsp)

if (dsp MATCHES "doap:license")
    return()
endif()

set (licence "http://spdx.org/licenses/GPL-3.0-or-later")
set (summary "Plays random MIDI notes at a chosen rate, within a note range and on chosen pitch classes")

# What each parameter does, in the words of the panel; keyed by parameter ID,
# which is also the label the helper writes.
set (comment_noiseGenerationSeed
     "Number that picks the random pattern: the same number always plays the same notes. Changing it starts the pattern afresh")
set (comment_notesPerSecond
     "How many notes start per second, on average (up to 500); each starts at a random moment")
set (comment_noteLength
     "How long each note sounds, in seconds (0 to 10)")
set (comment_velocityUpperBound
     "Loudest velocity a note can get (up to 127); each note gets a random velocity between the two velocity limits")
set (comment_velocityLowerBound
     "Softest velocity a note can get (down to 0); each note gets a random velocity between the two velocity limits")
set (comment_noteRangeUpperLimit
     "Top of the note range, as a MIDI note number (60 is middle C); notes stay below it")
set (comment_noteRangeLowerLimit
     "Bottom of the note range, as a MIDI note number (60 is middle C)")
set (comment_loadSaveState
     "Used by the plug-in's own window to notice that a saved setting was loaded; not for automation")

set (pitchClassIds C "C#" D "D#" E F "F#" G "G#" A "A#" B)
set (pitchClassNames C "C sharp" D "D sharp" E F "F sharp" G "G sharp" A "A sharp" B)

foreach (index RANGE 11)
    list (GET pitchClassIds ${index} id)
    list (GET pitchClassNames ${index} name)
    set ("comment_${id}_Bool"
         "Lets notes play on ${name}: each random note moves to the nearest pitch class switched on (with none on, no notes play)")
endforeach()

# Ports, keyed by their symbol.
set (portComment_in "MIDI in: passes through to the output, mixed with the notes played")
set (portComment_out "MIDI out: the notes played, and the MIDI that came in")
set (portComment_latency "The delay the plug-in adds, in samples: always 0")
set (portComment_freeWheeling "Set by the host when it renders faster than real time")
set (portComment_enabled "Set by the host to bypass the plug-in")

# Whole numbers in the ranges of parameters (one tab) and their scale points
# (two tabs) become decimals; the ports' ranges (two tabs) are typed below.
string (REGEX REPLACE "\n\t(lv2:(default|minimum|maximum)) (-?[0-9]+)([ \t\n])" "\n\t\\1 \\3.0\\4" dsp "${dsp}")
string (REGEX REPLACE "\n\t\t(rdf:value) (-?[0-9]+) ;" "\n\t\t\\1 \\2.0 ;" dsp "${dsp}")

function (replace_once from to)
    string (FIND "${dsp}" "${from}" at)

    if (at EQUAL -1)
        message (FATAL_ERROR "Lv2PluginClass: '${DSP}' has no '${from}'")
    endif()

    string (REPLACE "${from}" "${to}" replaced "${dsp}")
    set (dsp "${replaced}" PARENT_SCOPE)
endfunction()

replace_once ("\t\tlv2:symbol \"freeWheeling\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:default 0.0 ;"
              "\t\tlv2:symbol \"freeWheeling\" ;\n\t\tlv2:name \"Free Wheeling\" ;\n\t\tlv2:default false ;")
replace_once ("\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:default 1.0 ;\n\t\tlv2:minimum 0.0 ;\n\t\tlv2:maximum 1.0 ;"
              "\t\tlv2:symbol \"enabled\" ;\n\t\tlv2:name \"Enabled\" ;\n\t\tlv2:default 1 ;\n\t\tlv2:minimum 0 ;\n\t\tlv2:maximum 1 ;")

# The plug-in's licence and summary, after the description the helper writes.
string (REGEX MATCH "\tdoap:description \"[^\"\n]*\" ;\n" description "${dsp}")

if (NOT description)
    message (FATAL_ERROR "Lv2PluginClass: '${DSP}' has no doap:description to put the licence after")
endif()

replace_once ("${description}"
              "${description}\tdoap:shortdesc \"${summary}\" ;\n\tdoap:license <${licence}> ;\n")

# CMake's lists are separated by semicolons, which Turtle uses too: while
# the lines are taken apart below, the file's own semicolons are kept aside.
string (ASCII 31 sep)
string (REPLACE ";" "${sep}" dsp "${dsp}")

# add_comments(WHAT PATTERN KEY TABLE INDENT): after every match of PATTERN
# (a subject's lines, the one that names it first), a comment line taken from
# the variable TABLE_<name>, where <name> is the quoted text on KEY's line.
# Every subject must have its comment.
function (add_comments what pattern key table indent)
    string (REGEX MATCHALL "${pattern}" matches "${dsp}")

    foreach (match IN LISTS matches)
        string (REGEX REPLACE ".*${key} \"([^\"\n]*)\".*" "\\1" name "${match}")

        if (NOT DEFINED "${table}_${name}")
            message (FATAL_ERROR "Lv2PluginClass: ${what} '${name}' in '${DSP}' has no comment here")
        endif()

        replace_once ("${match}" "${match}${indent}rdfs:comment \"${${table}_${name}}\" ${sep}\n")
    endforeach()

    set (dsp "${dsp}" PARENT_SCOPE)
endfunction()

# A comment after each parameter's label: the label line follows the line
# that types the subject as a parameter.
add_comments (parameter "\ta lv2:Parameter ${sep}\n\trdfs:label \"[^\"\n]*\" ${sep}\n"
              "rdfs:label" comment "\t")

# A comment after each port's name, which follows its symbol.
add_comments (port "\t\tlv2:symbol \"[^\"\n]*\" ${sep}\n\t\tlv2:name \"[^\"\n]*\" ${sep}\n"
              "lv2:symbol" portComment "\t\t")

string (REPLACE "${sep}" ";" dsp "${dsp}")
file (WRITE "${DSP}" "${dsp}")
