// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/generationSeed.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"
#include "engine/ParameterIds.h"
#include "editor/plainFont.h"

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
    // The parameter's conversion is the only validation: anything typed
    // becomes a legal seed, which the field then shows instead.
    const auto newValue = seedParameter->getValueForText (label->getText());
    seedParameter->setValueNotifyingHost (newValue);

    seedLabel.setText (seedParameter->getCurrentValueAsText(), juce::dontSendNotification);
}
