// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/noteLengthSlider.h"
#include "editor/notesPerSecondSlider.h"
#include "editor/velocityLowerBound.h"
#include "editor/velocityUpperBound.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour orange { 0xffcc704b };
    const juce::Colour sand { 0xffe8c07d };
    const juce::Colour darkBrown { 0xff614124 };
    // Opaque blue is none of the knob's colours, so a pixel that is still blue after drawing was
    // not painted by the look.
    const juce::Colour unpainted { 0xff0000ff };

    // Angles run clockwise from straight up. The start is 1.2 * 180 = 216 degrees and the end 2.8
    // * 180 = 504, which is 144 after a full turn; the sweep between them is 288 degrees.
    constexpr float startAngle = juce::MathConstants<float>::pi * 1.2f;
    constexpr float endAngle = juce::MathConstants<float>::pi * 2.8f;

    // Expected geometry of one knob size, in pixels from the top left of the image. The tests
    // derive their probe points from it, so these numbers must change together with the drawing
    // code.
    struct Drawing
    {
        int width, height;
        float backgroundHeight;
        juce::Point<float> pivot;
        float pointerInner, pointerOuter; // distance of the pointer's ends from the pivot
        float rimY; // a point on the rim straight above the centre
        float faceY; // a point on the face straight above the centre
    };

    const Drawing large { 76, 63, 59.0f, { 38.0f, 35.275f }, 9.738f, 33.775f, 13.5f, 19.0f };
    const Drawing small { 45, 37, 34.8557f, { 22.5f, 20.8396f }, 5.958f, 19.749f, 8.0f, 11.5f };

    // Paints one knob over the blue fill and returns the pixels. An empty rectangle stands for the
    // full size of the drawing; a different one lets a test show that the bounds are ignored.
    juce::Image render (juce::LookAndFeel& look, const Drawing& d, float position,
                        juce::Rectangle<int> passed = {})
    {
        juce::Image image (juce::Image::ARGB, d.width, d.height, true);
        juce::Graphics g (image);
        g.fillAll (unpainted);

        juce::Slider slider;
        if (passed.isEmpty())
            passed = { 0, 0, d.width, d.height };

        // drawRotarySlider is virtual, so the call through the interface reaches the override of
        // whichever look was handed in.
        juce::Slider::LookAndFeelMethods& methods = look;
        methods.drawRotarySlider (g, passed.getX(), passed.getY(), passed.getWidth(), passed.getHeight(),
                                  position, startAngle, endAngle, slider);
        return image;
    }

    juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
    }

    // A point at the given distance from the pivot in the direction of the
    // given angle, clockwise from straight up.
    juce::Point<float> along (const Drawing& d, float degrees, float distance)
    {
        // The cosine is negated because y grows downwards. At 216 degrees the direction is about
        // (-0.59, 0.81), left and down; at 360 it is (0, -1), straight up.
        const auto a = juce::degreesToRadians (degrees);
        return d.pivot + juce::Point<float> (std::sin (a), -std::cos (a)) * distance;
    }

    // The size is taken from the first image alone, so both must have the same dimensions; the
    // callers here render both from the same Drawing.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // One row of the parameter table. It holds a factory rather than a look, so no LookAndFeel is
    // built during static initialisation and each test makes its own.
    struct Look
    {
        const char* name;
        std::unique_ptr<juce::LookAndFeel> (*make)();
        const Drawing* drawing;
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
    // Look. Without it a failing parameter would be printed as raw bytes.
    void PrintTo (const Look& look, std::ostream* os) { *os << look.name; }

    // Each instantiation has the same signature and returns the base pointer, which lets looks of
    // different types share one table column.
    template <typename L>
    std::unique_ptr<juce::LookAndFeel> makeLook()
    {
        return std::make_unique<L>();
    }

    const Look looks[] {
        { "notesPerSecondSlider", makeLook<notesPerSecondSlider>, &large },
        { "noteLengthSlider", makeLook<noteLengthSlider>, &large },
        { "velocityLowerBound", makeLook<velocityLowerBound>, &small },
        { "velocityUpperBound", makeLook<velocityUpperBound>, &small },
    };
}

class KnobLookTest : public ::testing::TestWithParam<Look>
{
};

TEST_P (KnobLookTest, PointerTurnsThroughTwoHundredAndEightyEightDegrees)
{
    const auto look = GetParam().make();
    const auto& d = *GetParam().drawing;

    // 0 points 36 degrees left of straight down, 0.5 straight up, 1 36 degrees right of it.
    const std::pair<float, float> positions[] { { 0.0f, 216.0f }, { 0.5f, 360.0f }, { 1.0f, 144.0f }, { 0.25f, 288.0f } };

    for (const auto& [position, degrees] : positions)
    {
        const auto image = render (*look, d, position);
        // Probes are placed by fraction of the pointer's length. For the large knob the length is
        // 24.037, so 0.5 lies 9.738 + 12.019 = 21.757 pixels from the pivot. The side probes at
        // 0.6 and 25 degrees are about 10 pixels away from the pointer's axis, or 6 on the small
        // knob.
        const auto length = d.pointerOuter - d.pointerInner;

        for (const auto t : { 0.2f, 0.5f, 0.8f })
            EXPECT_EQ (pixel (image, along (d, degrees, d.pointerInner + t * length)), darkBrown)
                << GetParam().name << " at " << position << ", " << t;

        // Well clear of the pointer on either side.
        for (const auto offset : { -25.0f, 25.0f })
            EXPECT_NE (pixel (image, along (d, degrees + offset, d.pointerInner + 0.6f * length)), darkBrown)
                << GetParam().name << " at " << position << ", " << offset;
    }
}

TEST_P (KnobLookTest, SectorsAndBackgroundSitAtTheirFixedPlaces)
{
    const auto look = GetParam().make();
    const auto& d = *GetParam().drawing;
    // Position 0 turns the pointer to the lower left, which keeps it off the vertical line above
    // the centre where rim and face are probed.
    const auto image = render (*look, d, 0.0f);
    const auto centreX = d.pivot.x;

    EXPECT_EQ (pixel (image, { centreX, d.rimY }), sand) << GetParam().name;
    EXPECT_EQ (pixel (image, { centreX, d.faceY }), orange) << GetParam().name;
    EXPECT_EQ (pixel (image, { 1.0f, 1.0f }), orange) << GetParam().name;

    // The notch at the bottom shows the background, not the rim.
    EXPECT_EQ (pixel (image, { centreX, d.backgroundHeight - 2.0f }), orange) << GetParam().name;

    // The background stops short of the knob's bottom edge.
    const auto firstUncovered = (int) std::ceil (d.backgroundHeight);
    // A fractional height leaves one row partly covered. For the small knob 34.8557 rounds up to
    // 35, the first row without any background.
    EXPECT_EQ (image.getPixelAt (2, firstUncovered), unpainted) << GetParam().name;
    EXPECT_EQ (image.getPixelAt (d.width - 3, d.height - 1), unpainted) << GetParam().name;
    // Row 33 of the small knob is probed here, as row 34 is the partly covered one. The large knob
    // has a whole height of 59, so its last covered row, 58, is used.
    EXPECT_EQ (image.getPixelAt (2, (int) d.backgroundHeight - 1), orange) << GetParam().name;

    // The bounds passed in play no part.
    EXPECT_TRUE (sameImage (image, render (*look, d, 0.0f, { 10, 7, 20, 90 }))) << GetParam().name;
}

// The last argument builds the test name from the row; GoogleTest requires these names to be
// unique within the suite.
INSTANTIATE_TEST_SUITE_P (EveryLook, KnobLookTest, ::testing::ValuesIn (looks), rowName());

TEST (KnobLookPairs, BothLooksOfASizeDrawTheSameKnob)
{
    notesPerSecondSlider density;
    noteLengthSlider length;
    velocityLowerBound lowest;
    velocityUpperBound highest;

    // Both ends and one uneven position in between, so a difference in the sweep shows as well as
    // one in the fixed parts.
    for (const auto position : { 0.0f, 0.37f, 1.0f })
    {
        EXPECT_TRUE (sameImage (render (density, large, position), render (length, large, position)));
        EXPECT_TRUE (sameImage (render (lowest, small, position), render (highest, small, position)));
    }
}
