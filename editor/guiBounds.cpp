// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/guiBounds.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"
#include "engine/ParameterIds.h"
#include "engine/ExactlyEqual.h"

namespace
{
    constexpr int channel = 1;

    float normalisedFor (const juce::RangedAudioParameter& parameter, double v)
    {
        return parameter.getNormalisableRange().convertTo0to1 ((float) v);
    }

    double plainValueOf (const juce::RangedAudioParameter& parameter)
    {
        return parameter.getNormalisableRange().convertFrom0to1 (parameter.getValue());
    }

    void configureLimitKeyboard (juce::MidiKeyboardComponent& k)
    {
        k.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::paleSand);
        k.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette::sand);
        k.setColour (juce::KeyboardComponentBase::upDownButtonArrowColourId, palette::mintGreen);
    }
}

guiBounds::guiBounds (juce::AudioProcessorValueTreeState& tree)
    : keySelector (keySelectorState, tree),
      lowerLimitSelector (tree, ParameterIds::noteRangeLowerLimit),
      upperLimitSelector (tree, ParameterIds::noteRangeUpperLimit),
      seedEntry (tree),
      upperLimitKeyboard (upperLimitKeyboardState, juce::MidiKeyboardComponent::horizontalKeyboard),
      lowerLimitKeyboard (lowerLimitKeyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    addAndMakeVisible (keySelector);
    addAndMakeVisible (lowerLimitSelector);
    addAndMakeVisible (upperLimitSelector);
    addAndMakeVisible (noteLengthKnob);
    addAndMakeVisible (velocityLowerBoundKnob);
    addAndMakeVisible (velocityUpperBoundKnob);
    addAndMakeVisible (notesPerSecondKnob);
    addAndMakeVisible (seedEntry);

    // With 41-pixel keys on a 286-pixel keyboard the seven white keys of the
    // octave from 72 fill it exactly, and 84 falls just outside.
    keySelector.setAvailableRange (72, 84);
    keySelector.setScrollButtonsVisible (false);
    keySelector.setKeyWidth (41.0f);
    keySelector.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::paleSand);
    keySelector.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette::sand);

    // Added after the pitch-class keyboard, so that when shown they cover it.
    addAndMakeVisible (upperLimitKeyboard);
    upperLimitKeyboard.setVisible (false);
    upperLimitKeyboardState.addListener (&upperLimitSelector);
    upperLimitSelector.addListener (this);
    configureLimitKeyboard (upperLimitKeyboard);

    addAndMakeVisible (lowerLimitKeyboard);
    lowerLimitKeyboard.setVisible (false);
    lowerLimitKeyboardState.addListener (&lowerLimitSelector);
    lowerLimitSelector.addListener (this);
    configureLimitKeyboard (lowerLimitKeyboard);

    loadSaveStateValue = tree.getRawParameterValue (ParameterIds::loadSaveState);

    notesPerSecondLook = std::make_unique<notesPerSecondSlider>();
    noteLengthLook = std::make_unique<noteLengthSlider>();
    velocityLowerBoundLook = std::make_unique<velocityLowerBound>();
    velocityUpperBoundLook = std::make_unique<velocityUpperBound>();

    for (const auto& binding : knobBindings())
        bindKnob (tree, binding);

    lowerLimitSelector.setTitle ("Lowest note");
    lowerLimitSelector.setHelpText ("The lowest note played. Press to choose it on a keyboard.");
    upperLimitSelector.setTitle ("Highest note");
    upperLimitSelector.setHelpText ("The highest note played. Press to choose it on a keyboard.");
    seedEntry.setTitle ("Generation seed");
    seedEntry.setHelpText ("The seed of the random notes, 0 to 2048: the same seed plays the same notes.");

    keys.attach();
}

std::array<guiBounds::knobBinding, 4> guiBounds::knobBindings()
{
    // Half the density knob's travel covers about the first tenth of the
    // range, where the useful densities are.
    constexpr double densitySkew = 0.3, noSkew = 1.0;

    return { {
        { notesPerSecondKnob, notesPerSecondLabel, notesPerSecondParameter, ParameterIds::notesPerSecond, notesPerSecondLook.get(), "", false, densitySkew,
          "Notes per second", " notes per second", "How many notes are played each second." },
        { noteLengthKnob, noteLengthLabel, noteLengthParameter, ParameterIds::noteLength, noteLengthLook.get(), "s", false, noSkew,
          "Note length", " seconds", "How long each note lasts." },
        { velocityLowerBoundKnob, velocityLowerBoundLabel, velocityLowerBoundParameter, ParameterIds::velocityLowerBound, velocityLowerBoundLook.get(), "", true, noSkew,
          "Lowest velocity", "", "The softest a note is played, 1 to 127." },
        { velocityUpperBoundKnob, velocityUpperBoundLabel, velocityUpperBoundParameter, ParameterIds::velocityUpperBound, velocityUpperBoundLook.get(), "", true, noSkew,
          "Highest velocity", "", "The loudest a note is played, 1 to 127." },
    } };
}

juce::String guiBounds::knobBinding::readoutText (double v, bool keepFraction) const
{
    return (isVelocityBound && ! keepFraction ? juce::String ((int) v) : juce::String (v)) + suffix;
}

juce::String guiBounds::knobBinding::spokenText (double v) const
{
    return (isVelocityBound ? juce::String ((int) v) : juce::String (v)) + unit;
}

void guiBounds::bindKnob (juce::AudioProcessorValueTreeState& tree, const knobBinding& binding)
{
    binding.parameter = tree.getParameter (binding.parameterId);
    const auto range = binding.parameter->getNormalisableRange();

    binding.knob.setLookAndFeel (binding.look);
    binding.knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    binding.knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    binding.knob.setRange (range.start, range.end);

    binding.knob.onValueChange = [this, binding]
    {
        const auto v = binding.knob.getValue();
        const auto n = normalisedFor (*binding.parameter, v);

        binding.readout.setText (binding.readoutText (v), juce::dontSendNotification);
        binding.parameter->setValueNotifyingHost (n);

        if (binding.isVelocityBound)
            keepVelocityBoundsOrdered (binding.knob, v, n);
    };

    binding.knob.setSkewFactor (binding.skew);

    const auto v = plainValueOf (*binding.parameter);
    binding.knob.setValue (v, juce::dontSendNotification);

    addAndMakeVisible (binding.readout);
    binding.readout.setJustificationType (juce::Justification::centred);
    binding.readout.setText (binding.readoutText (v), juce::dontSendNotification);
    binding.readout.setColour (juce::Label::textColourId, palette::sand);

    // For screen readers. The knob has no text box, so the text is heard,
    // never seen; the read-out is part of the knob, not a control of its own.
    binding.knob.setTitle (binding.title);
    binding.knob.setDescription (binding.help);
    binding.knob.setHelpText (binding.help);
    binding.knob.textFromValueFunction = [binding] (double value)
    { return binding.spokenText (value); };
    binding.readout.setAccessible (false);
}

void guiBounds::keepVelocityBoundsOrdered (const juce::Slider& moved, double v, float n)
{
    // Both bounds share one range, so comparing normalised values compares
    // velocities. The pushed knob's own callback runs later from the message
    // queue and finds the two equal.
    const auto lowerMoved = &moved == &velocityLowerBoundKnob;
    const auto crossed = lowerMoved ? n > velocityUpperBoundParameter->getValue()
                                    : velocityLowerBoundParameter->getValue() > n;

    if (! crossed)
        return;

    const auto& pushedKnob = lowerMoved ? velocityUpperBoundKnob : velocityLowerBoundKnob;

    for (const auto& pushed : knobBindings())
    {
        if (&pushed.knob == &pushedKnob)
        {
            pushed.parameter->setValueNotifyingHost (n);
            pushed.readout.setText (pushed.readoutText (v), juce::dontSendNotification);
            pushed.knob.setValue (v, juce::sendNotificationAsync);
        }
    }
}

guiBounds::~guiBounds() = default;

void guiBounds::paint (juce::Graphics& g)
{
    // The processor raises this flag from whatever thread restored the state.
    if (! exactlyEqual (loadSaveStateValue->load(), 0.0f))
        pickUpRestoredState();

    // Fixed coordinates: the artwork ignores the panel's size and state.
    artwork.draw (g);
}

void guiBounds::paintOverChildren (juce::Graphics& g)
{
    keys.drawFocusMark (g);
}

void guiBounds::parentHierarchyChanged()
{
    keys.followTopLevelWindow();
}

void guiBounds::pickUpRestoredState()
{
    // Cleared before any parameter is read: a restore that lands during this
    // pickup either is seen by it or raises the flag again for the next paint.
    loadSaveStateValue->store (0.0f);

    // A velocity bound can hold a fraction: its range neither snaps nor
    // rounds, and the sequencer uses it as it is. The pickup shows every value
    // as the parameter holds it, fraction and all, so a restored state reads
    // exactly as it was saved; the constructor and the knobs' callbacks show
    // the whole velocity, truncated. The panel has always shown both, and its
    // tests hold it to that, so the two stay apart.
    for (const auto& binding : knobBindings())
    {
        const auto v = plainValueOf (*binding.parameter);
        binding.knob.setValue (v, juce::dontSendNotification);
        binding.readout.setText (binding.readoutText (v, true), juce::dontSendNotification);
    }

    lowerLimitSelector.updateStateInformation();
    upperLimitSelector.updateStateInformation();

    for (const auto& id : keySelector.pitchClassIds)
    {
        const auto* parameter = keySelector.parameterById.at (id);
        const auto note = keySelector.noteById.at (id);

        if (exactlyEqual (parameter->getValue(), 1.0f))
            keySelector.keyState->noteOn (channel, note, 1.0f);

        if (exactlyEqual (parameter->getValue(), 0.0f))
            keySelector.keyState->noteOff (channel, note, 1.0f);
    }

    keySelector.repaint();

    seedEntry.seedLabel.setText (seedEntry.seedParameter->getCurrentValueAsText(), juce::dontSendNotification);
}

void guiBounds::resized()
{
    keySelector.setBounds (panelGeometry::keyboardArea);
    lowerLimitSelector.setBounds (47, 171, 42, 42);
    upperLimitSelector.setBounds (103, 172, 42, 42);
    notesPerSecondKnob.setBounds (303, 70, 76, 63);
    noteLengthKnob.setBounds (68, 253, 76, 63);
    velocityUpperBoundKnob.setBounds (253, 253, 45, 37);
    velocityLowerBoundKnob.setBounds (253, 292, 45, 37);
    seedEntry.setBounds (panelGeometry::seedField);
    upperLimitKeyboard.setBounds (panelGeometry::keyboardArea);
    lowerLimitKeyboard.setBounds (panelGeometry::keyboardArea);
    notesPerSecondLabel.setBounds (315, 135, 52, 12);
    velocityUpperBoundLabel.setBounds (303, 269, 38, 12);
    velocityLowerBoundLabel.setBounds (303, 308, 38, 12);
    noteLengthLabel.setBounds (80, 318, 52, 12);
}

void guiBounds::buttonClicked (juce::Button* b)
{
    const auto name = b->getName();

    // At most one range keyboard is open; opening one closes the other.
    if (name == ParameterIds::noteRangeLowerLimit)
    {
        lowerKeyboardShown = ! lowerKeyboardShown;
        lowerLimitKeyboard.setVisible (lowerKeyboardShown);
        upperKeyboardShown = false;
        upperLimitKeyboard.setVisible (false);

        if (lowerKeyboardShown)
            keys.rangeKeyboardOpened (lowerLimitSelector);
    }
    else if (name == ParameterIds::noteRangeUpperLimit)
    {
        upperKeyboardShown = ! upperKeyboardShown;
        upperLimitKeyboard.setVisible (upperKeyboardShown);
        lowerKeyboardShown = false;
        lowerLimitKeyboard.setVisible (false);

        if (upperKeyboardShown)
            keys.rangeKeyboardOpened (upperLimitSelector);
    }
}
