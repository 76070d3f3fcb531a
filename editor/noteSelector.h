// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The square button that shows one limit of the note range as a note name.
    A key released on the keyboard it listens to becomes the new limit, and
    the button then clicks itself so that the main panel closes that keyboard.
*/
class noteSelector : public juce::Button,
                     public juce::MidiKeyboardState::Listener
{
public:
    noteSelector (juce::AudioProcessorValueTreeState& tree, juce::String parameterID);
    ~noteSelector() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;

    void handleNoteOn (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState* source, int midiChannel, int midiNoteNumber, float velocity) override;

    /** Re-reads the limit, shows its note name and repaints. */
    void updateStateInformation();

    /** The limit as a note number, 0 to 127. */
    int currentNote() const;

    juce::Label noteNameLabel;
    juce::RangedAudioParameter* limitParameter = nullptr;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void showCurrentNote();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (noteSelector)
};
