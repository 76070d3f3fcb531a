// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/guiBounds.h"
#include "engine/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's fixed-size window; the main panel covers all of it. */
class SorvadineAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit SorvadineAudioProcessorEditor (SorvadineAudioProcessor& p);
    ~SorvadineAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    SorvadineAudioProcessor& processorRef;
    guiBounds mainPanel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvadineAudioProcessorEditor)
};
