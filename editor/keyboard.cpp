// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/keyboard.h"
#include "engine/NoteQuantiser.h"
#include "engine/ExactlyEqual.h"

namespace
{
    constexpr int channel = 1;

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
    // Keyboard focus goes to the twelve switches below instead, and the
    // main panel handles their keys.
    clearKeyMappings();
    setWantsKeyboardFocus (false);

    setTitle ("Key selector");
    setHelpText ("Twelve switches, C to B: only notes of the pitch classes switched on are played.");
    setFocusContainerType (FocusContainerType::focusContainer);

    for (int k = 0; k < 12; ++k)
    {
        const auto note = lowestSwitchKey + k;
        accessibleKeys[(size_t) k] = std::make_unique<pitchClassKey> (
            pitchClassName (k),
            [this, note]
            { return isKeyOn (note); },
            [this, note]
            { toggleKey (note); });
        addAndMakeVisible (*accessibleKeys[(size_t) k]);
    }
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
    toggleKey (midiNoteNumber);

    // The base keyboard must not play the key as well: its release would
    // undo the press just made.
    return false;
}

void keyboard::toggleKey (int midiNoteNumber)
{
    const auto switchFound = parameterByNote.find (midiNoteNumber);

    // The top key of the range has no switch; pressing it must not leave a
    // key shown down that nothing stands behind.
    if (switchFound == parameterByNote.end())
        return;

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
}

bool keyboard::isKeyOn (int midiNoteNumber) const
{
    return isHeld (*keyState, midiNoteNumber);
}

juce::String keyboard::pitchClassName (int pitchClass)
{
    static const char* const names[] { "C", "C sharp", "D", "D sharp", "E", "F",
                                       "F sharp", "G", "G sharp", "A", "A sharp", "B" };
    return names[pitchClass % 12];
}

void keyboard::resized()
{
    juce::MidiKeyboardComponent::resized();

    for (int k = 0; k < 12; ++k)
        if (auto& key = accessibleKeys[(size_t) k])
            key->setBounds (getRectangleForKey (lowestSwitchKey + k).toNearestInt());
}

std::unique_ptr<juce::AccessibilityHandler> keyboard::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

bool keyboard::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    // The base keyboard would play the key under a dragging pointer and
    // release it again, showing a switch flipped that was never written.
    return false;
}
