// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The capitals of the panel's lettering, as filled outlines.

    Coordinates are in a unit em: x runs right from the glyph's left ink edge to
    its width, y runs down from the cap line (0) to the baseline (1). Round letters
    overshoot both lines slightly. Every glyph's outer contours run clockwise on
    screen and its counters anticlockwise, so a path that holds them keeps the
    counters open under the non-zero winding rule.
*/
class glyphOutlines
{
public:
    struct segment
    {
        enum class kind
        {
            start,
            line,
            cubic
        };

        kind type;
        juce::Point<float> control1, control2, end; // controls are used by cubics only
    };

    /** One closed contour: a start segment followed by lines and cubics. */
    using contour = std::vector<segment>;

    struct glyph
    {
        juce::juce_wchar letter;
        float width;
        std::vector<contour> contours;
    };

    /** Returns the outline of a capital letter, or nullptr if there is none. */
    static const glyph* find (juce::juce_wchar letter);

    /** Every glyph in the table, in alphabetical order. */
    static const std::vector<glyph>& getAll();
};
