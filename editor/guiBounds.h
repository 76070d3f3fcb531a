// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/generationSeed.h"
#include "editor/keyboard.h"
#include "editor/keyboardOperation.h"
#include "editor/noteLengthSlider.h"
#include "editor/noteSelector.h"
#include "editor/notesPerSecondSlider.h"
#include "editor/panelArtwork.h"
#include "editor/velocityLowerBound.h"
#include "editor/velocityUpperBound.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <memory>

/**
    The main panel: it owns every widget of the window, binds the four knobs
    to their parameters, opens and closes the two range keyboards, and on its
    first paint after a state restore copies the parameters into the widgets.
*/
class guiBounds : public juce::Component,
                  public juce::Button::Listener
{
public:
    explicit guiBounds (juce::AudioProcessorValueTreeState& tree);
    ~guiBounds() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void buttonClicked (juce::Button* b) override;

    // Declared ahead of everything else so that each look outlives its knob.
    std::unique_ptr<notesPerSecondSlider> notesPerSecondLook;
    std::unique_ptr<noteLengthSlider> noteLengthLook;
    std::unique_ptr<velocityLowerBound> velocityLowerBoundLook;
    std::unique_ptr<velocityUpperBound> velocityUpperBoundLook;

    // The artwork under every widget; its lettering is built once and reused.
    panelArtwork artwork;

    // The order fixes construction and destruction: each key state comes
    // before the keyboard that shows it, and the two limit key states come
    // after the selectors that listen to them, so they go first.
    std::atomic<float>* loadSaveStateValue = nullptr;
    juce::MidiKeyboardState keySelectorState;
    keyboard keySelector;
    noteSelector lowerLimitSelector;
    noteSelector upperLimitSelector;
    generationSeed seedEntry;
    juce::Slider notesPerSecondKnob;
    juce::RangedAudioParameter* notesPerSecondParameter = nullptr;
    juce::RangedAudioParameter* noteLengthParameter = nullptr;
    juce::RangedAudioParameter* velocityUpperBoundParameter = nullptr;
    juce::RangedAudioParameter* velocityLowerBoundParameter = nullptr;
    bool upperKeyboardShown = false;
    bool lowerKeyboardShown = false;
    juce::MidiKeyboardState upperLimitKeyboardState;
    juce::MidiKeyboardComponent upperLimitKeyboard;
    juce::MidiKeyboardState lowerLimitKeyboardState;
    juce::MidiKeyboardComponent lowerLimitKeyboard;
    juce::Label notesPerSecondLabel;
    juce::Slider noteLengthKnob;
    juce::Label noteLengthLabel;
    juce::Slider velocityUpperBoundKnob;
    juce::Label velocityUpperBoundLabel;
    juce::Slider velocityLowerBoundKnob;
    juce::Label velocityLowerBoundLabel;

    // Last, so that it lets go of the widgets before any of them goes.
    keyboardOperation keys { *this };

private:
    /** What ties a knob to its parameter: the knob, its read-out, the
        parameter (looked up when the knob is bound), its look, how the
        read-out reads and the knob's skew. */
    struct knobBinding
    {
        juce::Slider& knob;
        juce::Label& readout;
        juce::RangedAudioParameter*& parameter;
        const char* parameterId;
        juce::LookAndFeel* look;
        const char* suffix;
        bool isVelocityBound; // whole numbers in the read-out; the two bounds keep each other in order
        double skew;
        const char* title; // the knob's name for a screen reader
        const char* unit; // follows the value a screen reader reads out
        const char* help;

        /** The read-out's text for the knob value v. */
        juce::String readoutText (double v, bool keepFraction = false) const;

        /** The knob value v as a screen reader reads it: "12.5 notes per second". */
        juce::String spokenText (double v) const;
    };

    std::array<knobBinding, 4> knobBindings();
    void bindKnob (juce::AudioProcessorValueTreeState& tree, const knobBinding& binding);
    void keepVelocityBoundsOrdered (const juce::Slider& moved, double v, float n);
    void pickUpRestoredState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (guiBounds)
};
