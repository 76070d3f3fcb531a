// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/generationSeed.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"
#include "engine/ParameterIds.h"
#include "editor/plainFont.h"

namespace
{
    /** The seed as a screen reader reads and sets it: setting it commits
        text as typing does. */
    class seedValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit seedValue (generationSeed& f) : field (f) {}

        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return field.seedLabel.getText(); }
        void setValueAsString (const juce::String& text) override { field.applySeedText (text); }

    private:
        generationSeed& field;
    };
}

generationSeed::generationSeed (juce::AudioProcessorValueTreeState& tree)
    : seedParameter (tree.getParameter (ParameterIds::noiseGenerationSeed))
{
    addAndMakeVisible (seedLabel);

    seedLabel.setJustificationType (juce::Justification::centred);
    seedLabel.setColour (juce::Label::textColourId, palette::darkBrown);

    // Opens on a single click, and leaving the field applies the edit
    // rather than throwing it away.
    seedLabel.setEditable (true, false, false);

    seedLabel.setFont (plainFont (24.0f));

    seedLabel.addListener (this);
    seedLabel.setText (seedParameter->getCurrentValueAsText(), juce::dontSendNotification);

    // A screen reader sees the field as one edit box, named here, rather
    // than a label named by the digits it shows.
    seedLabel.setAccessible (false);
}

generationSeed::~generationSeed() = default;

void generationSeed::paint (juce::Graphics& g)
{
    g.setColour (palette::sand);
    g.setOpacity (1.0f);
    g.fillRoundedRectangle (panelGeometry::seedField.withZeroOrigin().toFloat(), panelGeometry::seedFieldCornerRadius);
}

void generationSeed::resized()
{
    seedLabel.setBounds (getLocalBounds());
}

void generationSeed::labelTextChanged (juce::Label* label)
{
    applySeedText (label->getText());
}

void generationSeed::applySeedText (const juce::String& text)
{
    // The parameter's conversion is the only validation: anything typed
    // becomes a legal seed, which the field then shows instead.
    const auto newValue = seedParameter->getValueForText (text);
    seedParameter->setValueNotifyingHost (newValue);

    seedLabel.setText (seedParameter->getCurrentValueAsText(), juce::dontSendNotification);
}

std::unique_ptr<juce::AccessibilityHandler> generationSeed::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this,
        juce::AccessibilityRole::editableText,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                { seedLabel.showEditor(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<seedValue> (*this) });
}
