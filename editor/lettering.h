// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

/** Sets lines of capitals in the outlines of glyphOutlines.

    A line is scaled to its cap height, centred vertically in its region, and its
    letter spacing is chosen so that its ink spans the region's width exactly.
    Paths are built only from subpath starts, lines, cubics and closes.
*/
class lettering
{
public:
    /** Share of the cap height added to the letter spacing at a space. */
    static constexpr float wordSpace = 0.3f;

    /** Appends one line of text to path, with its ink filling inkRegion's width.

        Lower-case letters are set as capitals; a character without an outline is
        left blank as a space. offset moves every point of the line, so that a
        shifted copy has exactly the same shape.
    */
    static void addLine (juce::Path& path, const juce::String& text, juce::Rectangle<float> inkRegion,
                         float capHeight, juce::Point<float> offset = {});
};
