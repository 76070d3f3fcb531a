// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/lettering.h"
#include "editor/glyphOutlines.h"

#include <algorithm>
#include <vector>

// The line is laid out in two passes: the first looks up the outlines and totals their widths, the
// second walks a pen position across the region and adds each contour to the path. Glyph
// coordinates are in units of the cap height, so one factor scales both axes. The region's height
// fixes only the vertical centre and never scales the letters.
void lettering::addLine (juce::Path& path, const juce::String& text, juce::Rectangle<float> inkRegion,
                         float capHeight, juce::Point<float> offset)
{
    // nullptr stands for a space.
    std::vector<const glyphOutlines::glyph*> glyphs;

    for (auto c : text.toUpperCase())
        glyphs.push_back (glyphOutlines::find (c));

    // Blanks at the ends go first, as they would take width from the line and keep its ink from
    // reaching the region's edges.
    while (! glyphs.empty() && glyphs.back() == nullptr)
        glyphs.pop_back();

    auto firstLetter = std::find_if (glyphs.begin(), glyphs.end(), [] (auto* g)
                                     { return g != nullptr; });
    glyphs.erase (glyphs.begin(), firstLetter);

    if (glyphs.empty())
        return;

    float inkWidth = 0.0f;
    int numLetters = 0, numSpaces = 0;

    for (auto* g : glyphs)
    {
        if (g == nullptr)
        {
            ++numSpaces;
        }
        else
        {
            inkWidth += g->width * capHeight;
            ++numLetters;
        }
    }

    const auto spaceWidth = wordSpace * capHeight;
    // "KEY SELECTOR" has 11 letters and one space in a region 132.74 wide. At cap height 12.45 the
    // space takes 3.735, so the remaining 129.005 less the ink is shared over 10 gaps. The result
    // goes negative when the ink is too wide. A lone letter has no gap to divide by.
    const auto spacing = numLetters > 1 ? (inkRegion.getWidth() - inkWidth - (float) numSpaces * spaceWidth) / (float) (numLetters - 1)
                                        : 0.0f;

    // A lone letter is centred; a longer line starts at the region's left edge.
    auto x = numLetters > 1 ? inkRegion.getX() : inkRegion.getCentreX() - inkWidth * 0.5f;
    const auto capLine = inkRegion.getCentreY() - capHeight * 0.5f;

    for (auto* g : glyphs)
    {
        if (g == nullptr)
        {
            // This comes on top of the spacing already added after the previous letter.
            x += spaceWidth;
            continue;
        }

        auto place = [&] (juce::Point<float> p)
        {
            return juce::Point<float> (x + p.x * capHeight, capLine + p.y * capHeight) + offset;
        };

        for (auto& contour : g->contours)
        {
            for (auto& s : contour)
            {
                switch (s.type)
                {
                    case glyphOutlines::segment::kind::start:
                        path.startNewSubPath (place (s.end));
                        break;
                    case glyphOutlines::segment::kind::line:
                        path.lineTo (place (s.end));
                        break;
                    case glyphOutlines::segment::kind::cubic:
                        path.cubicTo (place (s.control1), place (s.control2), place (s.end));
                        break;
                }
            }

            path.closeSubPath();
        }

        x += g->width * capHeight + spacing;
    }
}
