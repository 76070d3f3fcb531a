// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

class SeedEntryTest : public EditorFixture
{
protected:
    juce::Label& field() { return panel().seedEntry.seedLabel; }

    /** Opens the field's editor, replaces its text and presses the given key. */
    void type (const juce::String& text, int finishingKey)
    {
        field().showEditor();
        auto* ed = field().getCurrentTextEditor();
        ASSERT_NE (ed, nullptr);
        // Typed, as far as the label can tell: a change message to an editor
        // without keyboard focus would commit it at once.
        ed->setText (text, false);
        ed->keyPressed (juce::KeyPress (finishingKey));
        deliverPendingMessages(); // the text editor posts its Return and Escape
        ASSERT_EQ (field().getCurrentTextEditor(), nullptr);
    }
};

TEST_F (SeedEntryTest, TypedTextBecomesALegalSeed)
{
    openEditor();
    EXPECT_EQ (field().getText(), "1024");

    const std::pair<const char*, float> cases[] {
        { "77", 77.0f },
        { "12.5", 13.0f },
        { "12.4", 12.0f },
        { "5000", 2048.0f },
        { "-5", 0.0f },
        { "letters", 0.0f },
        { "300abc", 300.0f },
        { "2048", 2048.0f },
    };

    for (const auto& [text, seed] : cases)
    {
        setPlain ("noiseGenerationSeed", 1000.0f);
        field().setText ("1000", juce::dontSendNotification);
        host.reset();

        type (text, juce::KeyPress::returnKey);

        EXPECT_EQ (raw ("noiseGenerationSeed"), seed) << text;
        EXPECT_EQ (field().getText(), juce::String ((int) seed)) << text;
        EXPECT_EQ (writesTo ("noiseGenerationSeed"), 1) << text;
    }
}

TEST_F (SeedEntryTest, EscapeOrAnUnchangedCommitWritesNothing)
{
    openEditor();
    host.reset();

    type ("99", juce::KeyPress::escapeKey);
    EXPECT_EQ (field().getText(), "1024");
    EXPECT_EQ (raw ("noiseGenerationSeed"), 1024.0f);

    type ("1024", juce::KeyPress::returnKey);
    EXPECT_EQ (field().getText(), "1024");

    // Opened and left without an edit.
    field().showEditor();
    field().hideEditor (false);

    EXPECT_EQ (host.total, 0);
}

TEST_F (SeedEntryTest, FieldIsASandBackingWithDarkDigits)
{
    openEditor();
    auto& seed = panel().seedEntry;

    EXPECT_TRUE (field().isEditableOnSingleClick());
    EXPECT_FALSE (field().isEditableOnDoubleClick());
    EXPECT_FALSE (field().doesLossOfFocusDiscardChanges());
    EXPECT_EQ (field().getBounds(), seed.getLocalBounds());
    EXPECT_EQ (field().findColour (juce::Label::textColourId), juce::Colour (0xff614124));
    EXPECT_FLOAT_EQ (field().getFont().getHeight(), 24.0f);

    juce::Image image (juce::Image::ARGB, 182, 42, true);
    {
        juce::Graphics g (image);
        seed.paint (g);
    }

    EXPECT_EQ (image.getPixelAt (91, 21), juce::Colour (0xffe8c07d));
    EXPECT_EQ (image.getPixelAt (6, 21), juce::Colour (0xffe8c07d));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}
