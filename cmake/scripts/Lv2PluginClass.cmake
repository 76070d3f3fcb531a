# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Run as a post-build step of the LV2 target:
#   cmake -D MANIFEST=<bundle>/manifest.ttl -P Lv2PluginClass.cmake
#
# The framework's LV2 helper declares every plug-in that is not a synth as
# plain lv2:Plugin, so LV2 hosts (Ardour, Carla, jalv) file Sorvadine under
# "Plugin". Its manifest gets the MIDI plug-in class beside it. The helper
# writes the manifest anew whenever the bundle is linked, and this step runs
# after it; a manifest that already has the class is left alone.

if (NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
    message (FATAL_ERROR "Lv2PluginClass: no manifest at '${MANIFEST}'")
endif()

file (READ "${MANIFEST}" manifest)

if (manifest MATCHES "lv2:MIDIPlugin")
    return()
endif()

string (REPLACE "\ta lv2:Plugin ;" "\ta lv2:Plugin , lv2:MIDIPlugin ;" classed "${manifest}")

if (classed STREQUAL manifest)
    message (FATAL_ERROR "Lv2PluginClass: '${MANIFEST}' declares no lv2:Plugin to add the class to")
endif()

file (WRITE "${MANIFEST}" "${classed}")
