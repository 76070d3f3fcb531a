// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/pitchClassKey.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <list>
#include <map>
#include <memory>

/**
    The one-octave keyboard whose keys 72 to 83 are the twelve pitch-class
    switches, C to B. A key held down in the key state is a switch that is on;
    a click on a key flips it and writes the switch.

    The key state changes only through a click and through the main panel's
    state pickup, so the keys always show exactly the switches that are on:
    dragging over the keys and the computer keyboard play nothing here.

    For screen readers and for keyboard focus the twelve switches are child
    components lying over their keys; they paint nothing and take no mouse
    events, and they take focus from Tab and the arrow keys only.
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

    void resized() override;

    /** Flips the switch of a key from 72 to 83, as a click on it does: the
        key state and the switch's parameter change, and the host is told. */
    void toggleKey (int midiNoteNumber);

    /** True when the key's switch is on (the key is held in the key state). */
    bool isKeyOn (int midiNoteNumber) const;

    /** The name of a pitch class 0 to 11 as a musician reads it aloud: "C sharp". */
    static juce::String pitchClassName (int pitchClass);

    static constexpr int lowestSwitchKey = 72; // a C, so key m is pitch class m mod 12

    juce::MidiKeyboardState* keyState;
    std::map<int, juce::RangedAudioParameter*> parameterByNote;
    std::map<juce::String, juce::RangedAudioParameter*> parameterById;
    std::map<juce::String, int> noteById;
    std::list<juce::String> pitchClassIds;
    std::array<std::unique_ptr<pitchClassKey>, 12> accessibleKeys;

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (keyboard)
};
