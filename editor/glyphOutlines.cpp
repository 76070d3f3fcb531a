// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/glyphOutlines.h"

namespace
{
    /* The outlines are kept as compact path text (M, L, C and Z, absolute em
       coordinates) so that a letter can be read and adjusted as a whole; it is
       turned into segments once, on first use.

       The style: stems 0.27 em and bars 0.2 em thick, outer stem corners
       bevelled by 0.08 em, bowls rounded with quarter circles (one cubic each),
       and O, C, G and S overshooting both lines by 0.0094 em. Each outer contour
       comes first and runs clockwise on screen; a counter follows it and runs
       anticlockwise. */
    struct glyphSource
    {
        // Plain ASCII, widened to juce_wchar when the table is turned into glyphs.
        char letter;
        // The x of the outline's right-hand ink edge, in em. It is entered by hand and not
        // computed from the outline, so a change to a letter's rightmost point needs the same
        // change here: 'T' reaches x = 0.76 and has width 0.76.
        float width;
        const char* outline;
    };

    // The order here is the order getAll() returns, so a new letter goes in at its alphabetical
    // place. B, F, J, Q, X and Z have no entry, and find() returns nullptr for them.
    const glyphSource sources[] = {
        { 'A', 0.86f,
          "M0.08 1 L0 0.92 L0 0.3 L0.3 0 L0.56 0 L0.86 0.3 L0.86 0.92 L0.78 1 L0.59 1 L0.59 0.66 L0.27 0.66 L0.27 1 Z M0.4028 0.2 L0.27 0.3328 L0.27 0.46 L0.59 0.46 L0.59 0.3328 L0.4572 0.2 Z" },
        { 'C', 0.8f,
          "M0 0.3306 C0 0.1428 0.1522 -0.0094 0.34 -0.0094 L0.8 -0.0094 L0.8 0.2 L0.36 0.2 C0.3103 0.2 0.27 0.2403 0.27 0.29 L0.27 0.71 C0.27 0.7597 0.3103 0.8 0.36 0.8 L0.8 0.8 L0.8 1.0094 L0.34 1.0094 C0.1522 1.0094 0 0.8572 0 0.6694 Z" },
        { 'D', 0.84f,
          "M0 0.08 L0.08 0 L0.5 0 C0.6878 0 0.84 0.1522 0.84 0.34 L0.84 0.66 C0.84 0.8478 0.6878 1 0.5 1 L0.08 1 L0 0.92 Z M0.27 0.2 L0.27 0.8 L0.48 0.8 C0.5297 0.8 0.57 0.7597 0.57 0.71 L0.57 0.29 C0.57 0.2403 0.5297 0.2 0.48 0.2 Z" },
        { 'E', 0.72f,
          "M0 0.08 L0.08 0 L0.72 0 L0.72 0.2 L0.27 0.2 L0.27 0.4 L0.67 0.4 L0.67 0.6 L0.27 0.6 L0.27 0.8 L0.72 0.8 L0.72 1 L0.08 1 L0 0.92 Z" },
        { 'G', 0.84f,
          "M0 0.3306 C0 0.1428 0.1522 -0.0094 0.34 -0.0094 L0.84 -0.0094 L0.84 0.2 L0.36 0.2 C0.3103 0.2 0.27 0.2403 0.27 0.29 L0.27 0.71 C0.27 0.7597 0.3103 0.8 0.36 0.8 L0.516 0.8 C0.5458 0.8 0.57 0.7758 0.57 0.746 L0.57 0.63 L0.44 0.63 L0.44 0.43 L0.84 0.43 L0.84 0.6694 C0.84 0.8572 0.6878 1.0094 0.5 1.0094 L0.34 1.0094 C0.1522 1.0094 0 0.8572 0 0.6694 Z" },
        { 'H', 0.82f,
          "M0 0.08 L0.08 0 L0.27 0 L0.27 0.4 L0.55 0.4 L0.55 0 L0.74 0 L0.82 0.08 L0.82 0.92 L0.74 1 L0.55 1 L0.55 0.6 L0.27 0.6 L0.27 1 L0.08 1 L0 0.92 Z" },
        { 'I', 0.27f,
          "M0 0 L0.27 0 L0.27 1 L0 1 Z" },
        { 'K', 0.84f,
          "M0 0.08 L0.08 0 L0.27 0 L0.27 0.36 L0.51 0 L0.84 0 L0.53 0.5 L0.84 1 L0.51 1 L0.27 0.64 L0.27 1 L0.08 1 L0 0.92 Z" },
        { 'L', 0.68f,
          "M0 0.08 L0.08 0 L0.27 0 L0.27 0.8 L0.68 0.8 L0.68 1 L0.08 1 L0 0.92 Z" },
        { 'M', 1.06f,
          "M0 0.08 L0.08 0 L0.3 0 L0.53 0.5 L0.76 0 L0.98 0 L1.06 0.08 L1.06 0.92 L0.98 1 L0.79 1 L0.79 0.3 L0.56 0.8 L0.5 0.8 L0.27 0.3 L0.27 1 L0.08 1 L0 0.92 Z" },
        { 'N', 0.86f,
          "M0 0.08 L0.08 0 L0.36 0 L0.59 0.56 L0.59 0 L0.78 0 L0.86 0.08 L0.86 0.92 L0.78 1 L0.5 1 L0.27 0.44 L0.27 1 L0.08 1 L0 0.92 Z" },
        { 'O', 0.88f,
          "M0 0.3306 C0 0.1428 0.1522 -0.0094 0.34 -0.0094 L0.54 -0.0094 C0.7278 -0.0094 0.88 0.1428 0.88 0.3306 L0.88 0.6694 C0.88 0.8572 0.7278 1.0094 0.54 1.0094 L0.34 1.0094 C0.1522 1.0094 0 0.8572 0 0.6694 Z M0.36 0.2 C0.3103 0.2 0.27 0.2403 0.27 0.29 L0.27 0.71 C0.27 0.7597 0.3103 0.8 0.36 0.8 L0.52 0.8 C0.5697 0.8 0.61 0.7597 0.61 0.71 L0.61 0.29 C0.61 0.2403 0.5697 0.2 0.52 0.2 Z" },
        { 'P', 0.8f,
          "M0 0.08 L0.08 0 L0.54 0 C0.6836 0 0.8 0.1164 0.8 0.26 L0.8 0.38 C0.8 0.5236 0.6836 0.64 0.54 0.64 L0.27 0.64 L0.27 1 L0.08 1 L0 0.92 Z M0.27 0.2 L0.27 0.44 L0.458 0.44 C0.4978 0.44 0.53 0.4078 0.53 0.368 L0.53 0.272 C0.53 0.2322 0.4978 0.2 0.458 0.2 Z" },
        { 'R', 0.84f,
          "M0 0.08 L0.08 0 L0.54 0 C0.6836 0 0.8 0.1164 0.8 0.26 L0.8 0.46 C0.8 0.5484 0.7284 0.62 0.64 0.62 L0.84 1 L0.53 1 L0.33 0.62 L0.27 0.62 L0.27 1 L0.08 1 L0 0.92 Z M0.27 0.2 L0.27 0.42 L0.458 0.42 C0.4978 0.42 0.53 0.3878 0.53 0.348 L0.53 0.272 C0.53 0.2322 0.4978 0.2 0.458 0.2 Z" },
        { 'S', 0.8f,
          "M0 0.2506 C0 0.107 0.1164 -0.0094 0.26 -0.0094 L0.8 -0.0094 L0.8 0.2 L0.34 0.2 C0.3013 0.2 0.27 0.2313 0.27 0.27 L0.27 0.33 C0.27 0.3687 0.3013 0.4 0.34 0.4 L0.54 0.4 C0.6836 0.4 0.8 0.5164 0.8 0.66 L0.8 0.7494 C0.8 0.893 0.6836 1.0094 0.54 1.0094 L0 1.0094 L0 0.8 L0.46 0.8 C0.4987 0.8 0.53 0.7687 0.53 0.73 L0.53 0.67 C0.53 0.6313 0.4987 0.6 0.46 0.6 L0.26 0.6 C0.1164 0.6 0 0.4836 0 0.34 Z" },
        { 'T', 0.76f,
          "M0 0 L0.76 0 L0.76 0.2 L0.515 0.2 L0.515 1 L0.245 1 L0.245 0.2 L0 0.2 Z" },
        { 'U', 0.84f,
          "M0 0.08 L0.08 0 L0.27 0 L0.27 0.71 C0.27 0.7597 0.3103 0.8 0.36 0.8 L0.48 0.8 C0.5297 0.8 0.57 0.7597 0.57 0.71 L0.57 0 L0.76 0 L0.84 0.08 L0.84 0.66 C0.84 0.8478 0.6878 1 0.5 1 L0.34 1 C0.1522 1 0 0.8478 0 0.66 Z" },
        { 'V', 0.88f,
          "M0 0 L0.32 0 L0.44 0.3871 L0.56 0 L0.88 0 L0.57 1 L0.31 1 Z" },
        { 'W', 1.2f,
          "M0 0 L0.25 0 L0.36 0.7333 L0.437 0.22 L0.763 0.22 L0.84 0.7333 L0.95 0 L1.2 0 L1.05 1 L0.63 1 L0.6 0.8 L0.57 1 L0.15 1 Z" },
        { 'Y', 0.86f,
          "M0 0 L0.3 0 L0.43 0.2292 L0.56 0 L0.86 0 L0.565 0.52 L0.565 1 L0.295 1 L0.295 0.52 Z" },
    };

    // Walks the text once, with one cursor shared by the loop and readPoint: the loop takes a
    // command letter, and readPoint then consumes the numbers that belong to it. Each segment
    // needs its own letter, since a bare number where a command is due counts as malformed. For
    // 'I' the result is one contour of four segments: a start at (0, 0), then lines to (0.27, 0),
    // (0.27, 1) and (0, 1).
    std::vector<glyphOutlines::contour> parseOutline (const char* text)
    {
        using kind = glyphOutlines::segment::kind;

        std::vector<glyphOutlines::contour> contours;
        juce::CharPointer_ASCII p (text);

        // The framework's reader ignores the C locale, which a host may have changed.
        auto readPoint = [&p]
        {
            // Two statements rather than two constructor arguments: each read moves the cursor,
            // and C++ leaves the order in which arguments are evaluated open, so x and y could be
            // swapped.
            auto x = (float) juce::CharacterFunctions::readDoubleValue (p);
            auto y = (float) juce::CharacterFunctions::readDoubleValue (p);
            return juce::Point<float> (x, y);
        };

        while (! p.isEmpty())
        {
            auto command = p.getAndAdvance();

            // Z adds no segment. The edge back to the start is implied by the contour being
            // closed, and the next M begins a new one.
            if (command == ' ' || command == 'Z')
                continue;

            if (command == 'M')
            {
                // A letter with a counter has a second M, so 'A' gives two contours, the outer one
                // first.
                contours.emplace_back();
                contours.back().push_back ({ kind::start, {}, {}, readPoint() });
            }
            else if (command == 'L' && ! contours.empty())
            {
                // The emptiness test keeps back() off an empty vector, which would be undefined; a
                // line or cubic before the first M ends up in the malformed branch instead.
                contours.back().push_back ({ kind::line, {}, {}, readPoint() });
            }
            else if (command == 'C' && ! contours.empty())
            {
                // The points come in drawing order: two controls, then the end. The first cubic of
                // 'C' runs from (0, 0.3306) to (0.34, -0.0094), a quarter circle of radius 0.34;
                // its controls lie 0.1878 from the ends, about 0.5523 of the radius.
                auto c1 = readPoint();
                auto c2 = readPoint();
                contours.back().push_back ({ kind::cubic, c1, c2, readPoint() });
            }
            else
            {
                jassertfalse; // malformed outline text
                // Leaves the loop, not just this command, so where assertions are compiled out the
                // letter keeps the segments read so far.
                break;
            }
        }

        return contours;
    }
}

const std::vector<glyphOutlines::glyph>& glyphOutlines::getAll()
{
    // A function-local static is built by the first call, and C++ makes other threads wait for it.
    // The vector is const and never changes afterwards, so references and pointers to its glyphs
    // stay valid until the program's statics are destroyed.
    static const std::vector<glyph> glyphs = []
    {
        std::vector<glyph> result;

        for (auto& source : sources)
            result.push_back ({ (juce::juce_wchar) source.letter, source.width, parseOutline (source.outline) });

        return result;
    }();

    return glyphs;
}

// Matches the exact character, so lower-case letters and spaces give nullptr, which callers must
// handle. The glyph belongs to the shared table and must not be deleted.
const glyphOutlines::glyph* glyphOutlines::find (juce::juce_wchar letter)
{
    // Bound by reference because the address is returned: a pointer to a loop copy would dangle.
    for (auto& g : getAll())
        if (g.letter == letter)
            return &g;

    return nullptr;
}
