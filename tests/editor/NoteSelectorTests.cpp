// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

using NoteSelectorTest = EditorFixture;

TEST_F (NoteSelectorTest, ShowsItsLimitAsANoteNameWithMiddleCInOctaveThree)
{
    openEditor();
    auto& selector = panel().lowerLimitSelector;

    EXPECT_EQ (selector.getName(), "noteRangeLowerLimit");
    EXPECT_EQ (panel().upperLimitSelector.getName(), "noteRangeUpperLimit");

    // The expected octave is note / 12 - 2 in whole numbers, and the remainder picks the name. 59
    // gives 4 - 2 = 2 with remainder 11, B2; 60 gives 5 - 2 = 3 with remainder 0, C3. Neighbouring
    // rows have different names, so a label that failed to update would be caught.
    const std::pair<float, const char*> cases[] {
        { 1.0f, "C#-2" },
        { 59.0f, "B2" },
        { 60.0f, "C3" },
        { 72.0f, "C4" },
        { 84.0f, "C5" },
        { 127.0f, "G8" },
    };

    for (const auto& [note, name] : cases)
    {
        // A change from outside shows only when the selector is asked to re-read.
        const auto before = selector.noteNameLabel.getText();
        setPlain ("noteRangeLowerLimit", note);
        EXPECT_EQ (selector.noteNameLabel.getText(), before);

        selector.updateStateInformation();
        EXPECT_EQ (selector.noteNameLabel.getText(), name) << note;
    }
}

TEST_F (NoteSelectorTest, AReleasedKeyBecomesTheLimitThroughTheParameter)
{
    openEditor();
    auto& selector = panel().upperLimitSelector;
    auto& state = panel().upperLimitKeyboardState;

    struct Case
    {
        int key;
        float limit;
        const char* name;
    };
    // Key 0 lies below the parameter's lowest value and ends up as 1, hence "C#-2"; the other keys
    // are taken as they are.
    const Case cases[] { { 72, 72.0f, "C4" }, { 0, 1.0f, "C#-2" }, { 127, 127.0f, "G8" }, { 60, 60.0f, "C3" } };

    for (const auto& c : cases)
    {
        // Clears the count for every case, so the single write expected below belongs to this
        // release alone.
        host.reset();

        // A held key changes nothing.
        state.noteOn (1, c.key, 1.0f);
        EXPECT_EQ (host.total, 0);

        state.noteOff (1, c.key, 1.0f);
        // Value and label are checked before any message is delivered, so both have to be updated
        // while noteOff() runs.
        EXPECT_EQ (raw ("noteRangeUpperLimit"), c.limit) << c.key;
        EXPECT_EQ (writesTo ("noteRangeUpperLimit"), 1);
        EXPECT_EQ (selector.noteNameLabel.getText(), c.name);

        // The self-click arrives through the message queue and opens or
        // closes the keyboard like any click.
        const auto wasShown = panel().upperKeyboardShown;
        // The shown flag is compared with its earlier value, not a fixed one, because every case
        // toggles the keyboard once and the expected state alternates.
        deliverPendingMessages();
        EXPECT_NE (panel().upperKeyboardShown, wasShown);
    }

    // The last case left the limit at 60. On a range from 1 to 127 that is normalised to (60 - 1)
    // / (127 - 1).
    EXPECT_FLOAT_EQ (parameter ("noteRangeUpperLimit").getValue(), 59.0f / 126.0f);
}

TEST_F (NoteSelectorTest, LooksTheSameHoveredPressedOrIdle)
{
    openEditor();
    auto& selector = panel().lowerLimitSelector;

    // Calls the paint routine directly with the two flags, so no real mouse is needed to reach the
    // hovered and pressed states.
    const auto draw = [&selector] (bool over, bool down)
    {
        juce::Image image (juce::Image::ARGB, 42, 42, true);
        juce::Graphics g (image);
        selector.paintButton (g, over, down);
        return image;
    };

    const auto idle = draw (false, false);

    for (const auto& [over, down] : { std::pair { true, false }, { false, true }, { true, true } })
    {
        const auto other = draw (over, down);
        for (int y = 0; y < 42; ++y)
            for (int x = 0; x < 42; ++x)
                ASSERT_EQ (other.getPixelAt (x, y), idle.getPixelAt (x, y));
    }

    // Dark brown face with a faint shadow beyond its right and bottom edges.
    EXPECT_EQ (idle.getPixelAt (20, 20), juce::Colour (0xff614124));
    // Column 41 and row 41 are the last ones of the 42 pixel image. An alpha of 64 out of 255 is
    // about a quarter opaque, and the tolerance of 1 allows for rounding.
    EXPECT_NEAR (idle.getPixelAt (41, 20).getAlpha(), 64, 1);
    EXPECT_NEAR (idle.getPixelAt (20, 41).getAlpha(), 64, 1);
    EXPECT_EQ (selector.noteNameLabel.getBounds(), selector.getLocalBounds());
}
