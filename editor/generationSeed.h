// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The text field for the seed. Whatever the user commits is handed to the
    seed parameter's own text conversion, and the field then shows the value
    the parameter actually took.
*/
class generationSeed : public juce::Component,
                       public juce::Label::Listener
{
public:
    explicit generationSeed (juce::AudioProcessorValueTreeState& tree);
    ~generationSeed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void labelTextChanged (juce::Label* label) override;

    /** Hands the text to the seed parameter, as committing an edit does. */
    void applySeedText (const juce::String& text);

    juce::Label seedLabel;
    juce::RangedAudioParameter* seedParameter = nullptr;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (generationSeed)
};
