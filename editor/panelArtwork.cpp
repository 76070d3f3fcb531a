// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/panelArtwork.h"
#include "editor/lettering.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"

#include <array>

namespace
{
    // The left and right edges are met exactly by adjusting the letter spacing, while top and
    // bottom serve only to find the line's centre. JUCE expects text passed as a plain char
    // pointer to be ASCII.
    struct captionLine
    {
        const char* text;
        float left, right, top, bottom; // extent of the line's ink
    };

    // All lines go into one path, so a caption of several lines fills in one call. Each line gets
    // its own letter spacing: NOTE spans 42.16 pixels and LENGTH, under it, 61.52.
    juce::Path setCaption (std::initializer_list<captionLine> lines, float capHeight, juce::Point<float> offset = {})
    {
        juce::Path path;

        for (auto& line : lines)
            lettering::addLine (path, line.text,
                                juce::Rectangle<float>::leftTopRightBottom (line.left, line.top, line.right, line.bottom),
                                capHeight, offset);

        return path;
    }

    // The array is indexed by the enum's values, 0 for generationSeed to 8 for notesPerSecond, so
    // its size here and below must grow with any new enumerator.
    std::array<juce::Path, 9> setAllCaptions()
    {
        using caption = panelArtwork::caption;

        constexpr float captionCap = 11.17f, keySelectorCap = 12.45f, limitCap = 9.08f, titleCap = 33.5f;
        // Both title layers are set from this one entry, which keeps their letter shapes and
        // spacing identical.
        const std::initializer_list<captionLine> title { { "SORVADINE", 102.88f, 377.07f, 8.11f, 42.24f } };

        std::array<juce::Path, 9> captions;
        auto set = [&captions] (caption c, juce::Path p)
        { captions[(size_t) c] = std::move (p); };

        set (caption::generationSeed, setCaption ({ { "GENERATION SEED", 75.12f, 227.62f, 135.70f, 147.08f } }, captionCap));

        set (caption::noteLength, setCaption ({ { "NOTE", 157.23f, 199.39f, 275.70f, 287.08f },
                                                { "LENGTH", 146.98f, 208.50f, 291.82f, 303.00f } },
                                              captionCap));

        set (caption::velocity, setCaption ({ { "VELOCITY", 349.40f, 428.70f, 284.70f, 296.08f } }, captionCap));

        set (caption::keySelector, setCaption ({ { "KEY SELECTOR", 236.14f, 368.88f, 222.41f, 235.09f } }, keySelectorCap));

        set (caption::upperLimit, setCaption ({ { "UPPER", 102.37f, 146.01f, 216.90f, 226.01f },
                                                { "LIMIT", 106.82f, 141.51f, 229.93f, 239.01f } },
                                              limitCap));

        set (caption::lowerLimit, setCaption ({ { "LOWER", 46.16f, 90.43f, 216.82f, 226.07f },
                                                { "LIMIT", 50.67f, 85.73f, 229.93f, 239.01f } },
                                              limitCap));

        // The front layer is set again rather than copied and transformed, so that it
        // too is built from nothing but subpath starts, lines, cubics and closes.
        set (caption::titleBack, setCaption (title, titleCap));
        // The front layer lies 3 pixels right of and 4 below the back one, so its ink runs from
        // 105.88 to 380.07.
        set (caption::titleFront, setCaption (title, titleCap, { 3.0f, 4.0f }));

        set (caption::notesPerSecond, setCaption ({ { "NOTES", 389.92f, 442.48f, 84.70f, 96.08f },
                                                    { "PER", 400.91f, 431.81f, 100.80f, 112.02f },
                                                    { "SECOND", 383.25f, 448.58f, 116.70f, 128.08f } },
                                                  captionCap));

        return captions;
    }
}

const juce::Path& panelArtwork::getCaptionPath (caption c) const
{
    // Built on the first call, which C++ makes thread-safe, and kept until the process ends, so
    // the returned reference outlives the panel that asked for it. The index is not checked: c
    // must be a named enumerator.
    static const auto captions = setAllCaptions();
    return captions[(size_t) c];
}

// Later fills cover earlier ones, so the order of the calls is the stacking order. The graphics
// context is left with the last colour set.
void panelArtwork::draw (juce::Graphics& g) const
{
    auto fillCaption = [&] (caption c, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (getCaptionPath (c));
    };

    using namespace palette;

    g.setColour (darkBrown);
    // This has to come before the plate, which leaves 25 pixels of the brown showing on each side
    // and at its rounded corners.
    g.fillRect (panelGeometry::window.toFloat());

    g.setColour (orange);
    g.fillRoundedRectangle (panelGeometry::plate.toFloat(), panelGeometry::plateCornerRadius);

    fillCaption (caption::generationSeed, sand);

    g.setColour (sand);
    g.fillRoundedRectangle (panelGeometry::seedField.toFloat(), panelGeometry::seedFieldCornerRadius);

    fillCaption (caption::noteLength, sand);
    fillCaption (caption::velocity, sand);
    fillCaption (caption::keySelector, sand);
    fillCaption (caption::upperLimit, sand);
    fillCaption (caption::lowerLimit, sand);
    // The back layer must be filled before the front one; the sand then shows only where the
    // shifted green letters leave it uncovered, along their upper left edges.
    fillCaption (caption::titleBack, sand);
    fillCaption (caption::titleFront, sageGreen);
    fillCaption (caption::notesPerSecond, sand);
}
