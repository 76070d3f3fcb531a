// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/glyphOutlines.h"
#include "editor/lettering.h"
#include "tests/artwork/PathChecks.h"

#include <gtest/gtest.h>

namespace
{
    // Outlines are set at this cap height, so a tolerance of 1.2 in these tests is 1.2 % of the
    // cap height.
    constexpr float em = 100.0f;

    /** A lone letter set at a cap height of 100 with its ink box at the origin. */
    juce::Path setLetter (const glyphOutlines::glyph& g)
    {
        juce::Path path;
        // The region is exactly as wide as the letter's ink, since a lone letter is centred and
        // not stretched: any other width would move its left edge away from x = 0.
        lettering::addLine (path, juce::String::charToString (g.letter), { 0.0f, 0.0f, g.width * em, em }, em);
        return path;
    }

    // The winding test expects one hole for these letters and none for the rest, so a new glyph
    // with a hole must be added here, and one with two holes needs a count in place of a bool.
    bool hasCounter (juce::juce_wchar letter) { return juce::String ("ADOPR").containsChar (letter); }
}

TEST (GlyphOutlines, CoverEveryLetterOfTheCaptionsAndTitle)
{
    const juce::String used ("GENERATION SEED NOTE LENGTH VELOCITY KEY SELECTOR UPPER LIMIT LOWER SORVADINE NOTES PER SECOND");

    for (auto c : used.removeCharacters (" "))
        EXPECT_NE (glyphOutlines::find (c), nullptr) << "no outline for " << juce::String::charToString (c);

    // A character without an outline gives null and no substitute glyph, so callers have to check
    // the result.
    EXPECT_EQ (glyphOutlines::find ('?'), nullptr);
}

TEST (GlyphOutlines, OuterContoursRunClockwiseAndCountersAnticlockwise)
{
    for (auto& g : glyphOutlines::getAll())
    {
        SCOPED_TRACE (juce::String::charToString (g.letter).toStdString());
        pathContents contents (setLetter (g));

        ASSERT_FALSE (contents.contours.empty());
        int counters = 0;

        for (auto& c : contents.contours)
        {
            // A contour counts as a hole when another contour's bounds enclose its own. The
            // address test keeps it from matching itself, and the inequality keeps two contours
            // with equal bounds from each counting as the other's hole.
            auto isCounter = std::any_of (contents.contours.begin(), contents.contours.end(), [&c] (auto& other)
                                          { return &other != &c && other.bounds.contains (c.bounds) && other.bounds != c.bounds; });

            if (isCounter)
            {
                ++counters;
                // With y down, the unit square (0,0), (1,0), (1,1), (0,1) runs clockwise and has
                // area +1; the reverse order gives -1.
                EXPECT_LT (c.signedArea(), 0.0);
            }
            else
            {
                EXPECT_GT (c.signedArea(), 0.0);
            }
        }

        EXPECT_EQ (counters, hasCounter (g.letter) ? 1 : 0);
    }
}

TEST (GlyphOutlines, CountersStayOpenUnderNonZeroWinding)
{
    for (auto& g : glyphOutlines::getAll())
    {
        SCOPED_TRACE (juce::String::charToString (g.letter).toStdString());
        auto path = setLetter (g);
        pathContents contents (path);

        for (auto& c : contents.contours)
        {
            if (c.signedArea() < 0.0)
            {
                // An anticlockwise hole inside a clockwise outline has winding 1 - 1 = 0 and stays
                // empty; run the same way, it would add up to 2 and be filled.
                EXPECT_FALSE (path.contains (c.centre()));
                // Under the even-odd rule a hole is open whichever way it runs, so the check above
                // says something about direction only while this holds.
                EXPECT_TRUE (path.isUsingNonZeroWinding());
            }
        }
    }
}

TEST (GlyphOutlines, InkFillsTheWidthAndCapHeightWithSmallOvershoot)
{
    for (auto& g : glyphOutlines::getAll())
    {
        SCOPED_TRACE (juce::String::charToString (g.letter).toStdString());
        auto bounds = setLetter (g).getBounds();

        EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
        EXPECT_NEAR (bounds.getRight(), g.width * em, 0.01f);

        // Round letters may overshoot the cap line and the baseline by about a hundredth.
        EXPECT_LE (bounds.getY(), 0.01f);
        // The cap line is at y = 0 and y grows downwards, so overshoot above it is negative.
        EXPECT_GE (bounds.getY(), -1.2f);
        EXPECT_GE (bounds.getBottom(), em - 0.01f);
        EXPECT_LE (bounds.getBottom(), em + 1.2f);
    }
}

TEST (GlyphOutlines, AreClosedAndBuiltOnlyFromLinesAndCubics)
{
    for (auto& g : glyphOutlines::getAll())
    {
        SCOPED_TRACE (juce::String::charToString (g.letter).toStdString());
        pathContents contents (setLetter (g));

        // pathContents counts quadratic segments but adds no points for them, so the areas and
        // bounds in the other tests are complete only while this is zero.
        EXPECT_EQ (contents.quadratics, 0);

        for (auto& c : contents.contours)
            EXPECT_TRUE (c.closed);
    }
}

TEST (Lettering, LineSpansItsRegionExactly)
{
    struct lineCase
    {
        const char* text;
        juce::Rectangle<float> region;
        float cap;
    };

    const lineCase cases[] = {
        { "LIMIT", { 10.0f, 20.0f, 40.0f, 9.08f }, 9.08f }, // no round letters: no overshoot
        { "GO SOLO", { 0.0f, 0.0f, 90.0f, 11.38f }, 11.17f }, // a space, round letters at both ends
        { "sorvadine", { 5.0f, 5.0f, 300.0f, 34.0f }, 33.5f }, // lower case is set in capitals
        { "  AN  ", { 0.0f, 0.0f, 30.0f, 10.0f }, 10.0f }, // outer spaces are dropped
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::Path path;
        lettering::addLine (path, c.text, c.region, c.cap);
        auto bounds = path.getBounds();

        EXPECT_NEAR (bounds.getX(), c.region.getX(), 0.01f);
        EXPECT_NEAR (bounds.getRight(), c.region.getRight(), 0.01f);
        EXPECT_NEAR (bounds.getCentreY(), c.region.getCentreY(), 0.01f);
        // Overshoot makes the ink taller than the cap height: "GO SOLO" has a region 11.38 high
        // for a cap of 11.17, a surplus of 0.21 within the allowed 0.34.
        EXPECT_NEAR (bounds.getHeight(), c.cap, c.cap * 0.03f);
    }
}

TEST (Lettering, UnknownCharactersAndEmptyTextAreSafe)
{
    juce::Path empty;
    lettering::addLine (empty, "", { 0.0f, 0.0f, 50.0f, 10.0f }, 10.0f);
    lettering::addLine (empty, "?!", { 0.0f, 0.0f, 50.0f, 10.0f }, 10.0f);
    // Both calls share one path, so this fails if either of them adds anything.
    EXPECT_TRUE (empty.isEmpty());

    // An unknown character is left blank like a space; the known letters still fill the line.
    juce::Path withUnknown;
    lettering::addLine (withUnknown, "A?O", { 0.0f, 0.0f, 50.0f, 10.0f }, 10.0f);
    EXPECT_NEAR (withUnknown.getBounds().getX(), 0.0f, 0.01f);
    EXPECT_NEAR (withUnknown.getBounds().getRight(), 50.0f, 0.01f);

    // A single letter is centred in its region.
    juce::Path single;
    lettering::addLine (single, "I", { 0.0f, 0.0f, 50.0f, 10.0f }, 10.0f);
    EXPECT_NEAR (single.getBounds().getCentreX(), 25.0f, 0.01f);
}
