// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

/**
    The window's zoom steps and the per-user file that remembers the last one
    chosen. The zoom is the user's taste, not part of a project, so it lives
    beside the user's other settings and never in the plug-in's state.
*/
class zoomSetting
{
public:
    /** The zoom steps, in percent. */
    static constexpr std::array<int, 5> steps { 100, 125, 150, 175, 200 };

    static bool isStep (int percent);

    /** The settings file: Sorvadine/editor.settings in the user's
        configuration folder ($XDG_CONFIG_HOME or ~/.config on Linux, the
        roaming application data folder on Windows, Application Support on a Mac).
    */
    static juce::File defaultFile();

    /** The step remembered in the file; 100 when the file is missing,
        unreadable or holds anything but a step. Reading never writes it.
    */
    static int read (const juce::File& file);

    /** Remembers the step in the file, creating its folder; false when it
        cannot be written.
    */
    static bool write (const juce::File& file, int percent);

    /** The largest step, at most the one asked for, at which a window of
        the given size at 100 %, times the host's scale, fits the area; never
        below 100. An empty area (no display known) holds any step.
    */
    static int largestFitting (int percent, float hostScale, juce::Rectangle<int> area,
                               juce::Rectangle<int> windowAt100);

    /** The window size at a step. */
    static juce::Rectangle<int> sizeAt (int percent, juce::Rectangle<int> windowAt100);
};
