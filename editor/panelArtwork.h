// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

/** The fixed vector artwork under the main panel's widgets: background, panel,
    seed field backing, captions and the two-layer title.

    The artwork depends on nothing that can change, so its lettering is set once
    per process, on first use, and shared by every panel; a draw only fills the
    finished paths.
*/
class panelArtwork
{
public:
    /** The lettering paths, in the order in which they are drawn. */
    enum class caption
    {
        generationSeed,
        noteLength,
        velocity,
        keySelector,
        upperLimit,
        lowerLimit,
        titleBack,
        titleFront,
        notesPerSecond
    };

    /** Draws the artwork in panel pixels, whatever the size of the component. */
    void draw (juce::Graphics& g) const;

    /** The finished outline of one caption or title layer, in panel pixels. */
    const juce::Path& getCaptionPath (caption c) const;

private:
    JUCE_LEAK_DETECTOR (panelArtwork)
};
