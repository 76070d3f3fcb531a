// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/keyboard.h"
#include "engine/NoteQuantiser.h"
#include "engine/ExactlyEqual.h"

namespace
{
    constexpr int channel = 1;
    constexpr int lowestSwitchKey = 72; // a C, so key m is pitch class m mod 12

    bool isHeld (const juce::MidiKeyboardState& state, int midiNoteNumber)
    {
        return juce::isPositiveAndBelow (midiNoteNumber, 128) && state.isNoteOn (channel, midiNoteNumber);
    }
}

keyboard::keyboard (juce::MidiKeyboardState& stateToShow, juce::AudioProcessorValueTreeState& tree)
    : juce::MidiKeyboardComponent (stateToShow, juce::MidiKeyboardComponent::horizontalKeyboard),
      keyState (&stateToShow)
{
    pitchClassIds.assign (NoteQuantiser::pitchClassIds.begin(), NoteQuantiser::pitchClassIds.end());

    auto key = lowestSwitchKey;

    for (const auto& id : pitchClassIds)
    {
        auto* parameter = tree.getParameter (id);
        parameterByNote[key] = parameter;
        parameterById[id] = parameter;
        noteById[id] = key;

        if (exactlyEqual (parameter->getValue(), 1.0f))
            keyState->noteOn (channel, key, 1.0f);

        ++key;
    }

    // Notes typed on the computer keyboard would press and release keys in
    // the key state without writing a switch, and the keys would then lie
    // about the switches. With no key mappings and no focus, typing does nothing.
    clearKeyMappings();
    setWantsKeyboardFocus (false);
}

keyboard::~keyboard() = default;

void keyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                              bool isDown, bool isOver, juce::Colour lineColour, juce::Colour)
{
    auto fill = juce::Colours::transparentWhite;

    if (isDown || isHeld (*keyState, midiNoteNumber))
        fill = findColour (keyDownOverlayColourId);

    if (isOver)
        fill = fill.overlaidWith (findColour (mouseOverKeyOverlayColourId));

    g.setColour (fill);
    g.fillRect (area);

    if (! lineColour.isTransparent())
    {
        g.setColour (lineColour);
        g.fillRect (area.withWidth (1.0f));

        if (midiNoteNumber == getRangeEnd())
            g.fillRect (area.expanded (1.0f, 0.0f).removeFromRight (1.0f));
    }
}

bool keyboard::mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent&)
{
    const auto switchFound = parameterByNote.find (midiNoteNumber);

    // The top key of the range has no switch; pressing it must not leave a
    // key shown down that nothing stands behind.
    if (switchFound == parameterByNote.end())
        return false;

    auto newValue = 1.0f;

    if (isHeld (*keyState, midiNoteNumber))
    {
        keyState->noteOff (channel, midiNoteNumber, 1.0f);
        newValue = 0.0f;
    }
    else
    {
        keyState->noteOn (channel, midiNoteNumber, 1.0f);
    }

    switchFound->second->setValueNotifyingHost (newValue);

    // The base keyboard must not play the key as well: its release would
    // undo the press just made.
    return false;
}

bool keyboard::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    // The base keyboard would play the key under a dragging pointer and
    // release it again, showing a switch flipped that was never written.
    return false;
}
