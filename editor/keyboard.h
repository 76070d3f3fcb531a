// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <list>
#include <map>

/**
    The one-octave keyboard whose keys 72 to 83 are the twelve pitch-class
    switches, C to B. A key held down in the key state is a switch that is on;
    a click on a key flips it and writes the switch.

    The key state changes only through a click and through the main panel's
    state pickup, so the keys always show exactly the switches that are on:
    dragging over the keys and the computer keyboard play nothing here.
*/
class keyboard : public juce::MidiKeyboardComponent
{
public:
    keyboard (juce::MidiKeyboardState& stateToShow, juce::AudioProcessorValueTreeState& tree);
    ~keyboard() override;

    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;

    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e) override;

    /** Refuses every drag: a key switches on a click only. */
    bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e) override;

    juce::MidiKeyboardState* keyState;
    std::map<int, juce::RangedAudioParameter*> parameterByNote;
    std::map<juce::String, juce::RangedAudioParameter*> parameterById;
    std::map<juce::String, int> noteById;
    std::list<juce::String> pitchClassIds;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (keyboard)
};
