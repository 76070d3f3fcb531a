# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The plug-in. juce_add_plugin makes "Sorvadine", a static library holding
# the framework and all of our own code, compiled once; each format target
# is a thin wrapper that links it, and so do the tools, tests and benchmarks.

set (SORVADINE_LV2_URI "https://sorvadine.org/plugins/sorvadine")

set (SORVADINE_FORMATS VST3 LV2 Standalone)
if (APPLE)
    list (APPEND SORVADINE_FORMATS AU)
endif()

juce_add_plugin (Sorvadine
    PRODUCT_NAME "Sorvadine"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "Sorvadine"
    COMPANY_WEBSITE "https://sorvadine.org"
    BUNDLE_ID "org.sorvadine.Sorvadine"
    PLUGIN_MANUFACTURER_CODE Svdn
    PLUGIN_CODE Svd1
    FORMATS ${SORVADINE_FORMATS}
    AU_EXPORT_PREFIX Sorvadine
    AU_MAIN_TYPE kAudioUnitType_MIDIProcessor
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT TRUE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Generator
    LV2URI "${SORVADINE_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The Standalone answers --version and --help, and says when there is no
# display, before the framework opens its window (standalone/main.cpp). On Windows it is a windowed program without a
# console, and keeps the framework's entry point.
if (NOT WIN32)
    target_sources (Sorvadine_Standalone PRIVATE standalone/main.cpp)
    target_compile_definitions (Sorvadine_Standalone PRIVATE
        JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT=1
        SORVADINE_VERSION="${PROJECT_VERSION}")
    # It opens the X library itself to see whether the display opens.
    target_link_libraries (Sorvadine_Standalone PRIVATE ${CMAKE_DL_LIBS})
endif()

# The framework's helper writes the bundle's Turtle after each link; the
# script finishes it: the plug-in class (the framework writes only
# lv2:Plugin, and LV2 hosts sort plug-ins by class), values typed as their
# ranges say, the licence, and a comment on every parameter and port. A
# change to the script links the bundle again, so that it runs again.
add_custom_command (TARGET Sorvadine_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DMANIFEST=$<TARGET_FILE_DIR:Sorvadine_LV2>/manifest.ttl"
            -P "${PROJECT_SOURCE_DIR}/cmake/scripts/Lv2PluginClass.cmake"
    VERBATIM)
set_property (TARGET Sorvadine_LV2 APPEND PROPERTY
    LINK_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/scripts/Lv2PluginClass.cmake")

target_sources (Sorvadine PRIVATE
    engine/PluginProcessor.cpp
    engine/Sequencer.cpp
    engine/NoteQuantiser.cpp
    editor/PluginEditor.cpp
    editor/scaleSets.cpp
    editor/windowMenu.cpp
    editor/zoomSetting.cpp
    editor/guiBounds.cpp
    editor/panelArtwork.cpp
    editor/lettering.cpp
    editor/glyphOutlines.cpp
    editor/keyboard.cpp
    editor/keyboardOperation.cpp
    editor/pitchClassKey.cpp
    editor/noteSelector.cpp
    editor/generationSeed.cpp
    editor/knobDrawing.cpp
    editor/knobLook.cpp)

# Debian's 7.0.5 does not pass the LV2URI given above to the code.
target_compile_definitions (Sorvadine PUBLIC
    JucePlugin_LV2URI="${SORVADINE_LV2_URI}")

target_include_directories (Sorvadine PUBLIC
    "${PROJECT_SOURCE_DIR}"
    # The framework's module folder, so that consumers include its headers
    # without linking the modules, which would compile them a second time.
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)

target_link_libraries (Sorvadine
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_basics
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_data_structures
        juce::juce_events
        juce::juce_core
    PUBLIC
        SorvadineFrameworkSettings
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

if (WIN32)
    include (Windows)
endif()
