// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/guiBounds.h"
#include "editor/panelArtwork.h"
#include "engine/PluginProcessor.h"
#include "tests/artwork/PathChecks.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // The colours are opaque, so a pixel lying wholly inside one area can be compared with them
    // exactly, without any blending.
    const juce::Colour darkBrown { 0xff614124 };
    const juce::Colour orange { 0xffcc704b };
    const juce::Colour sand { 0xffe8c07d };
    const juce::Colour sageGreen { 0xff9fc088 };

    struct line
    {
        const char* text;
        // These are edges, not a position and size, and both horizontal edges come first.
        // "GENERATION SEED" runs from x = 75.12 to 227.62, so it is 152.5 wide.
        float left, right, top, bottom;

        juce::Rectangle<float> region() const { return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom); }
    };

    struct captionCase
    {
        panelArtwork::caption id;
        std::vector<line> lines;
    };

    // Every lettering path with the ink extent of each of its lines.
    const std::vector<captionCase> captions {
        { panelArtwork::caption::generationSeed, { { "GENERATION SEED", 75.12f, 227.62f, 135.70f, 147.08f } } },
        { panelArtwork::caption::noteLength, { { "NOTE", 157.23f, 199.39f, 275.70f, 287.08f }, { "LENGTH", 146.98f, 208.50f, 291.82f, 303.00f } } },
        { panelArtwork::caption::velocity, { { "VELOCITY", 349.40f, 428.70f, 284.70f, 296.08f } } },
        { panelArtwork::caption::keySelector, { { "KEY SELECTOR", 236.14f, 368.88f, 222.41f, 235.09f } } },
        { panelArtwork::caption::upperLimit, { { "UPPER", 102.37f, 146.01f, 216.90f, 226.01f }, { "LIMIT", 106.82f, 141.51f, 229.93f, 239.01f } } },
        { panelArtwork::caption::lowerLimit, { { "LOWER", 46.16f, 90.43f, 216.82f, 226.07f }, { "LIMIT", 50.67f, 85.73f, 229.93f, 239.01f } } },
        { panelArtwork::caption::titleBack, { { "SORVADINE", 102.88f, 377.07f, 8.11f, 42.24f } } },
        { panelArtwork::caption::titleFront, { { "SORVADINE", 105.88f, 380.07f, 12.11f, 46.24f } } },
        { panelArtwork::caption::notesPerSecond, { { "NOTES", 389.92f, 442.48f, 84.70f, 96.08f }, { "PER", 400.91f, 431.81f, 100.80f, 112.02f }, { "SECOND", 383.25f, 448.58f, 116.70f, 128.08f } } },
    };

    juce::Image render (std::function<void (juce::Graphics&)> paint, int width = 488, int height = 364)
    {
        // The image starts out cleared to transparent, so a pixel that nothing paints keeps alpha
        // 0. The coverage images depend on this.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    // Returns the first line whose vertical extent, widened by the tolerance, holds y, or null.
    // The tolerance must stay below half the gap between lines: LOWER ends at 226.07 and LIMIT
    // starts at 229.93, so with 1.0 they reach 227.07 and 228.93 and remain apart. The pointer
    // leads into the constant captions table, so it can serve as a map key.
    const line* lineHolding (const captionCase& c, float y, float tolerance)
    {
        for (auto& l : c.lines)
            if (y >= l.top - tolerance && y <= l.bottom + tolerance)
                return &l;

        return nullptr;
    }

    /** Expects each edge of the box within the tolerance of the line's region. */
    void expectEdgesNear (juce::Rectangle<float> box, const line& l, float horizontal, float vertical)
    {
        EXPECT_NEAR (box.getX(), l.left, horizontal);
        EXPECT_NEAR (box.getRight(), l.right, horizontal);
        EXPECT_NEAR (box.getY(), l.top, vertical);
        EXPECT_NEAR (box.getBottom(), l.bottom, vertical);
    }

    // The rendered images are static, made once for the suite and read by its tests, so a test
    // must not draw into them. Pixel checks use these images, while outline checks use the paths
    // of the artwork member, which is new for each test.
    class PanelArtwork : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            panel = render ([] (juce::Graphics& g)
                            { panelArtwork().draw (g); });

            // Each path filled alone: alpha 255 marks pixels that it covers completely, 0 those it misses.
            for (auto& c : captions)
            {
                const auto& path = panelArtwork().getCaptionPath (c.id);
                // As sand is opaque, the alpha left in the image is the share of the pixel that
                // the path covers.
                coverage[c.id] = render ([&path] (juce::Graphics& g)
                                         { g.setColour (sand); g.fillPath (path); });
            }
        }

        static void TearDownTestSuite()
        {
            // Releases the images while the framework object in main still exists; left alone,
            // they would last until static destruction, after main has returned.
            panel = {};
            coverage.clear();
        }

        // This is not the opposite of misses(): a pixel on an antialiased edge has an alpha
        // between 0 and 255 and satisfies neither. The id must be in captions, because indexing
        // the map with another one would insert an empty image.
        static bool covers (panelArtwork::caption id, int x, int y) { return coverage[id].getPixelAt (x, y).getAlpha() == 255; }
        static bool misses (panelArtwork::caption id, int x, int y) { return coverage[id].getPixelAt (x, y).getAlpha() == 0; }

        static juce::Image panel;
        static std::map<panelArtwork::caption, juce::Image> coverage;
        panelArtwork artwork;
    };

    juce::Image PanelArtwork::panel;
    std::map<panelArtwork::caption, juce::Image> PanelArtwork::coverage;
}

TEST_F (PanelArtwork, PaintsBackgroundPanelAndSeedBackingInTheirColours)
{
    struct sample
    {
        int x, y;
        juce::Colour colour;
    };

    // The points keep clear of antialiased edges, where a blended colour would fail the exact
    // comparison.
    const sample samples[] = {
        { 3, 3, darkBrown },
        { 484, 360, darkBrown },
        { 250, 350, darkBrown },
        { 10, 200, darkBrown },
        { 27, 27, darkBrown }, // cut away by the panel's rounded corner
        { 30, 200, orange },
        { 458, 200, orange },
        { 250, 60, orange },
        { 250, 333, orange },
        { 64, 87, orange }, // outside the backing's rounded corner
        { 70, 92, sand },
        { 153, 106, sand },
        { 240, 122, sand },
    };

    for (auto& s : samples)
        EXPECT_EQ (panel.getPixelAt (s.x, s.y).getARGB(), s.colour.getARGB()) << "at " << s.x << ", " << s.y;
}

TEST_F (PanelArtwork, EachCaptionsInkStaysInsideItsLines)
{
    for (auto& c : captions)
    {
        const auto& alone = coverage[c.id];
        std::map<const line*, juce::Rectangle<int>> inkPerLine;

        // The scan takes in the whole image and not just the caption's surroundings, so stray ink
        // far from the lettering is found too.
        for (int y = 0; y < alone.getHeight(); ++y)
        {
            for (int x = 0; x < alone.getWidth(); ++x)
            {
                // Even the faintest coverage counts as ink, so the box can reach up to a pixel
                // beyond the true outline.
                if (alone.getPixelAt (x, y).getAlpha() == 0)
                    continue;

                // The row is judged by its centre. A line ending at 147.08 puts ink in row 147,
                // whose centre 147.5 is already below the edge, hence the tolerance of one pixel.
                auto* l = lineHolding (c, (float) y + 0.5f, 1.0f);
                ASSERT_NE (l, nullptr) << c.lines.front().text << ": ink at " << x << ", " << y << " on no line";

                auto& ink = inkPerLine[l];
                // The first pixel replaces the empty box and later ones widen it. Each pixel is a
                // 1 by 1 box, so the right and bottom edges lie one past the last inked column and
                // row and compare directly with the outline's edges.
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
            }
        }

        for (auto& l : c.lines)
        {
            SCOPED_TRACE (l.text);
            // This has to come before the lookup below, which would otherwise insert an empty box
            // for a line without ink.
            ASSERT_EQ (inkPerLine.count (&l), 1u);
            expectEdgesNear (inkPerLine[&l].toFloat(), l, 1.0f, 1.0f);
        }
    }
}

TEST_F (PanelArtwork, EachLinesOutlineMatchesItsRegion)
{
    for (auto& c : captions)
    {
        pathContents contents (artwork.getCaptionPath (c.id));
        std::map<const line*, juce::Rectangle<float>> boundsPerLine;

        for (auto& contour : contents.contours)
        {
            // A contour is a whole letter part or a hole, so its centre falls within its line and
            // no tolerance is needed.
            auto* l = lineHolding (c, contour.centre().y, 0.0f);
            ASSERT_NE (l, nullptr) << c.lines.front().text << ": a contour on no line";

            auto& b = boundsPerLine[l];
            // A new entry is an empty rectangle and takes the first contour's bounds; later
            // contours are joined to it.
            b = boundsPerLine.count (l) > 0 && ! b.isEmpty() ? b.getUnion (contour.bounds) : contour.bounds;
        }

        for (auto& l : c.lines)
        {
            SCOPED_TRACE (l.text);
            // Outlines carry no pixel rounding, so the limits are far tighter than for the
            // rendered ink.
            expectEdgesNear (boundsPerLine[&l], l, 0.02f, 0.15f);
        }
    }
}

TEST_F (PanelArtwork, LetteringIsSandAndTheSpaceAroundItOrange)
{
    for (auto& c : captions)
    {
        if (c.id == panelArtwork::caption::titleBack || c.id == panelArtwork::caption::titleFront)
            continue; // the title straddles the panel's edge; see the layering test

        // Counts the pixels compared with sand, so that a caption with no fully covered pixel
        // cannot pass unnoticed.
        int fullyInked = 0;

        for (auto& l : c.lines)
        {
            SCOPED_TRACE (l.text);
            // Takes in a border of panel around the line, rounded outwards: "GENERATION SEED"
            // gives columns 72 to 230 and rows 132 to 150.
            auto window = l.region().expanded (3.0f).getSmallestIntegerContainer();

            // All lines of the caption are asked, because one line's window can reach its
            // neighbour: the window of LENGTH starts at row 288, and NOTE widened by one pixel
            // ends at 288.08.
            auto nearInk = [&c] (int x, int y)
            {
                return std::any_of (c.lines.begin(), c.lines.end(), [x, y] (auto& other)
                                    { return other.region().expanded (1.0f).intersects (juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f)); });
            };

            for (int y = window.getY(); y < window.getBottom(); ++y)
            {
                for (int x = window.getX(); x < window.getRight(); ++x)
                {
                    auto colour = panel.getPixelAt (x, y).getARGB();

                    // Fully covered pixels must be sand and those away from the ink orange. What
                    // lies between, such as blended edges and the insides of holes, is left
                    // unchecked here.
                    if (covers (c.id, x, y))
                    {
                        ++fullyInked;
                        EXPECT_EQ (colour, sand.getARGB()) << "at " << x << ", " << y;
                    }
                    else if (! nearInk (x, y))
                    {
                        EXPECT_EQ (colour, orange.getARGB()) << "at " << x << ", " << y;
                    }
                }
            }
        }

        EXPECT_GT (fullyInked, 0);
    }
}

TEST_F (PanelArtwork, TitleFrontLayerIsTheBackLayerMovedByThreeAndFour)
{
    const auto& back = artwork.getCaptionPath (panelArtwork::caption::titleBack);
    const auto& front = artwork.getCaptionPath (panelArtwork::caption::titleFront);

    // Checked against the table, the back layer's left and top edges of 102.88 and 8.11 become
    // 105.88 and 12.11 in the front layer.
    auto expected = back.getBounds().translated (3.0f, 4.0f), bounds = front.getBounds();
    EXPECT_NEAR (bounds.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (bounds.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (bounds.getRight(), expected.getRight(), 1.0e-4f);
    EXPECT_NEAR (bounds.getBottom(), expected.getBottom(), 1.0e-4f);

    juce::Path::Iterator b (back), f (front);
    int elements = 0;

    // Both paths are walked in step, element by element. A front path that is too short fails the
    // first assertion in the loop, and one that is too long fails the check after it.
    while (b.next())
    {
        ASSERT_TRUE (f.next());
        ASSERT_EQ (f.elementType, b.elementType);
        ++elements;

        // A closing element carries no coordinates of its own to compare.
        if (b.elementType == juce::Path::Iterator::closePath)
            continue;

        EXPECT_NEAR (f.x1 - b.x1, 3.0f, 1.0e-4f);
        EXPECT_NEAR (f.y1 - b.y1, 4.0f, 1.0e-4f);

        // Only a cubic has a second control point and an end point to compare; for a start or a
        // line, the first pair is the whole element.
        if (b.elementType == juce::Path::Iterator::cubicTo)
        {
            EXPECT_NEAR (f.x2 - b.x2, 3.0f, 1.0e-4f);
            EXPECT_NEAR (f.y2 - b.y2, 4.0f, 1.0e-4f);
            EXPECT_NEAR (f.x3 - b.x3, 3.0f, 1.0e-4f);
            EXPECT_NEAR (f.y3 - b.y3, 4.0f, 1.0e-4f);
        }
    }

    EXPECT_FALSE (f.next());
    EXPECT_GT (elements, 0);

    // Sage where the front layer lies, sand where only the back layer does.
    int sageSeen = 0, sandSeen = 0;

    // These ranges just enclose both layers, which together span 102.88 to 380.07 across and 8.11
    // to 46.24 down.
    for (int y = 8; y < 47; ++y)
    {
        for (int x = 102; x < 381; ++x)
        {
            auto colour = panel.getPixelAt (x, y).getARGB();

            if (covers (panelArtwork::caption::titleFront, x, y))
            {
                // This holds even where the back layer covers the same pixel, so it fails if the
                // two layers are drawn in the wrong order.
                EXPECT_EQ (colour, sageGreen.getARGB());
                ++sageSeen;
            }
            else if (covers (panelArtwork::caption::titleBack, x, y) && misses (panelArtwork::caption::titleFront, x, y))
            {
                // Pixels that the front layer covers only in part blend both colours, so the
                // condition above asks for a complete miss.
                EXPECT_EQ (colour, sand.getARGB());
                ++sandSeen;
            }
        }
    }

    // The minimum counts keep the loop from passing when it has compared few pixels or none.
    EXPECT_GT (sageSeen, 1000);
    EXPECT_GT (sandSeen, 100);
}

TEST_F (PanelArtwork, CountersOfEveryCaptionStayOpen)
{
    for (auto& c : captions)
    {
        const auto& path = artwork.getCaptionPath (c.id);
        pathContents contents (path);

        int expectedCounters = 0;

        // Each of these letters has one hole, so "NOTES", "PER" and "SECOND" add 1, 2 and 2 to
        // give 5.
        for (auto& l : c.lines)
            for (auto letter : juce::String (l.text))
                expectedCounters += juce::String ("ADOPR").containsChar (letter) ? 1 : 0;

        int counters = 0;

        for (auto& contour : contents.contours)
        {
            // The sign of the area tells holes from outer contours, which run clockwise and have a
            // positive area.
            if (contour.signedArea() >= 0.0)
                continue;

            ++counters;
            auto centre = contour.centre();
            EXPECT_FALSE (path.contains (centre)) << c.lines.front().text;

            // The back layer's holes may lie under the front layer's letters, which are sage.
            auto colour = panel.getPixelAt ((int) centre.x, (int) centre.y);
            // The test rules out the letter's colour instead of naming the one behind it, which
            // varies: the title lies across the panel's edge, so its holes need not show orange.
            EXPECT_NE (colour.getARGB(), sand.getARGB()) << c.lines.front().text;

            if (c.id != panelArtwork::caption::titleBack)
            {
                EXPECT_NE (colour.getARGB(), sageGreen.getARGB()) << c.lines.front().text;
            }
        }

        EXPECT_EQ (counters, expectedCounters) << c.lines.front().text;
    }
}

TEST_F (PanelArtwork, LetteringIsClosedLinesAndCubicsOnly)
{
    for (auto& c : captions)
    {
        pathContents contents (artwork.getCaptionPath (c.id));

        EXPECT_EQ (contents.quadratics, 0);
        // Without this, a path with no contours would pass the loop below without a single check.
        EXPECT_FALSE (contents.contours.empty());

        for (auto& contour : contents.contours)
            EXPECT_TRUE (contour.closed) << c.lines.front().text;
    }
}

TEST_F (PanelArtwork, PanelLooksTheSameWhateverItsBounds)
{
    // Declared before the panel that is built on its parameters, so it is destroyed after it.
    SorvadineAudioProcessor processor;
    guiBounds mainPanel (processor.parameters);

    // Only the panel's bounds change. The image keeps its default 488 by 364, so a larger panel is
    // cut off and a smaller one leaves the rest transparent.
    auto snapshot = [&mainPanel] (int width, int height)
    {
        mainPanel.setBounds (0, 0, width, height);
        // Paints the panel together with its child widgets straight into the image, so no window
        // has to be open.
        return render ([&mainPanel] (juce::Graphics& g)
                       { mainPanel.paintEntireComponent (g, false); });
    };

    auto reference = snapshot (488, 364);

    // The artwork itself, with no widgets, is what the panel shows under them.
    EXPECT_EQ (reference.getPixelAt (3, 3).getARGB(), darkBrown.getARGB());
    EXPECT_EQ (reference.getPixelAt (250, 60).getARGB(), panel.getPixelAt (250, 60).getARGB());

    struct size
    {
        int width, height;
    };

    // The last size repeats the reference, which shows that earlier resizing leaves no trace in
    // the picture.
    for (auto s : { size { 800, 600 }, size { 300, 200 }, size { 488, 364 } })
    {
        auto image = snapshot (s.width, s.height);
        int differing = 0;

        // Compares only the area that both pictures share: all 488 by 364 pixels for the 800 by
        // 600 panel, but 300 by 200 for the small one.
        for (int y = 0; y < juce::jmin (364, s.height); ++y)
            for (int x = 0; x < juce::jmin (488, s.width); ++x)
                differing += image.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << "at size " << s.width << " x " << s.height;
    }
}

// For looking at the lettering: run with --gtest_also_run_disabled_tests to
// write the artwork at 1x and 4x, and the panel with its widgets, into the
// temporary folder.
TEST_F (PanelArtwork, DISABLED_WritesPanelImages)
{
    // A failed assertion in here leaves only the lambda, so the remaining images are still
    // attempted.
    auto write = [] (const juce::Image& image, const juce::String& name)
    {
        auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
        // An output stream on an existing file writes at its end, so an image from an earlier run
        // has to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        std::cout << file.getFullPathName() << std::endl;
    };

    for (int scale : { 1, 4 })
    {
        write (render ([scale] (juce::Graphics& g)
                       {
                           // The scale applies to the drawing itself, so the 4x image of 1952 by
                           // 1456 pixels shows the curves in finer detail, not as enlarged pixels.
                           g.addTransform (juce::AffineTransform::scale ((float) scale));
                           panelArtwork().draw (g); },
                       488 * scale, 364 * scale),
               "panel-" + juce::String (scale) + "x.png");
    }

    SorvadineAudioProcessor processor;
    guiBounds mainPanel (processor.parameters);
    mainPanel.setBounds (0, 0, 488, 364);
    write (render ([&mainPanel] (juce::Graphics& g)
                   { mainPanel.paintEntireComponent (g, false); }),
           "panel-widgets.png");
}
