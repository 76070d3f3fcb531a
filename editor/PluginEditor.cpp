// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/PluginEditor.h"
#include "editor/panelGeometry.h"

SorvadineAudioProcessorEditor::SorvadineAudioProcessorEditor (SorvadineAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processorRef (p),
      mainPanel (p.parameters)
{
    // The artwork is laid out for exactly this size, so the window does not resize.
    setSize (panelGeometry::window.getWidth(), panelGeometry::window.getHeight());
    addAndMakeVisible (mainPanel);
}

SorvadineAudioProcessorEditor::~SorvadineAudioProcessorEditor() = default;

void SorvadineAudioProcessorEditor::paint (juce::Graphics&)
{
}

void SorvadineAudioProcessorEditor::resized()
{
    mainPanel.setBounds (getLocalBounds());
}
