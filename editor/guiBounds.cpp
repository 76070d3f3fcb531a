#include "editor/guiBounds.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"
#include "engine/ParameterIds.h"

namespace
{
    constexpr int channel = 1;

    juce::String velocityText (double v)
    {
        return juce::String ((int) v);
    }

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

    void configureKnob (juce::Slider& knob, juce::LookAndFeel& look, const juce::RangedAudioParameter& parameter)
    {
        const auto range = parameter.getNormalisableRange();

        knob.setLookAndFeel (&look);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.setRange (range.start, range.end);
    }

    void configureReadout (juce::Component& panel, juce::Label& readout, const juce::String& text)
    {
        panel.addAndMakeVisible (readout);
        readout.setJustificationType (juce::Justification::centred);
        readout.setText (text, juce::dontSendNotification);
        readout.setColour (juce::Label::textColourId, palette::sand);
    }
}

guiBounds::guiBounds (juce::AudioProcessorValueTreeState& tree)
    : keySelector (keySelectorState, tree),
      lowerLimitSelector (tree, ParameterIds::noteRangeLowerLimit),
      upperLimitSelector (tree, ParameterIds::noteRangeUpperLimit),
      seedEntry (tree),
      notesPerSecondParameter (tree.getParameter (ParameterIds::notesPerSecond)),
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

    {
        notesPerSecondLook = std::make_unique<notesPerSecondSlider>();
        configureKnob (notesPerSecondKnob, *notesPerSecondLook, *notesPerSecondParameter);

        notesPerSecondKnob.onValueChange = [this]
        {
            const auto v = notesPerSecondKnob.getValue();
            notesPerSecondLabel.setText (juce::String (v), juce::dontSendNotification);
            notesPerSecondParameter->setValueNotifyingHost (normalisedFor (*notesPerSecondParameter, v));
        };

        // Half the knob's travel covers about the first tenth of the range,
        // where the useful densities are.
        notesPerSecondKnob.setSkewFactor (0.3);

        const auto v = plainValueOf (*notesPerSecondParameter);
        notesPerSecondKnob.setValue (v, juce::dontSendNotification);
        configureReadout (*this, notesPerSecondLabel, juce::String (v));
    }

    loadSaveStateValue = tree.getRawParameterValue (ParameterIds::loadSaveState);

    {
        noteLengthLook = std::make_unique<noteLengthSlider>();
        noteLengthParameter = tree.getParameter (ParameterIds::noteLength);
        configureKnob (noteLengthKnob, *noteLengthLook, *noteLengthParameter);

        noteLengthKnob.onValueChange = [this]
        {
            const auto v = noteLengthKnob.getValue();
            noteLengthLabel.setText (juce::String (v) + "s", juce::dontSendNotification);
            noteLengthParameter->setValueNotifyingHost (normalisedFor (*noteLengthParameter, v));
        };

        const auto v = plainValueOf (*noteLengthParameter);
        noteLengthKnob.setValue (v, juce::dontSendNotification);
        configureReadout (*this, noteLengthLabel, juce::String (v) + "s");
    }

    {
        velocityLowerBoundLook = std::make_unique<velocityLowerBound>();
        velocityLowerBoundParameter = tree.getParameter (ParameterIds::velocityLowerBound);
        configureKnob (velocityLowerBoundKnob, *velocityLowerBoundLook, *velocityLowerBoundParameter);

        velocityLowerBoundKnob.onValueChange = [this]
        {
            const auto v = velocityLowerBoundKnob.getValue();
            const auto n = normalisedFor (*velocityLowerBoundParameter, v);

            velocityLowerBoundLabel.setText (velocityText (v), juce::dontSendNotification);
            velocityLowerBoundParameter->setValueNotifyingHost (n);

            // Both bounds share one range, so comparing normalised values
            // compares velocities. The pushed knob's own callback runs later
            // from the message queue and finds the two equal.
            if (n > velocityUpperBoundParameter->getValue())
            {
                velocityUpperBoundParameter->setValueNotifyingHost (n);
                velocityUpperBoundLabel.setText (velocityText (v), juce::dontSendNotification);
                velocityUpperBoundKnob.setValue (v, juce::sendNotificationAsync);
            }
        };

        const auto v = plainValueOf (*velocityLowerBoundParameter);
        velocityLowerBoundKnob.setValue (v, juce::dontSendNotification);
        configureReadout (*this, velocityLowerBoundLabel, velocityText (v));
    }

    {
        velocityUpperBoundLook = std::make_unique<velocityUpperBound>();
        velocityUpperBoundParameter = tree.getParameter (ParameterIds::velocityUpperBound);
        configureKnob (velocityUpperBoundKnob, *velocityUpperBoundLook, *velocityUpperBoundParameter);

        velocityUpperBoundKnob.onValueChange = [this]
        {
            const auto v = velocityUpperBoundKnob.getValue();
            const auto n = normalisedFor (*velocityUpperBoundParameter, v);

            velocityUpperBoundLabel.setText (velocityText (v), juce::dontSendNotification);
            velocityUpperBoundParameter->setValueNotifyingHost (n);

            if (velocityLowerBoundParameter->getValue() > n)
            {
                velocityLowerBoundParameter->setValueNotifyingHost (n);
                velocityLowerBoundLabel.setText (velocityText (v), juce::dontSendNotification);
                velocityLowerBoundKnob.setValue (v, juce::sendNotificationAsync);
            }
        };

        const auto v = plainValueOf (*velocityUpperBoundParameter);
        velocityUpperBoundKnob.setValue (v, juce::dontSendNotification);
        configureReadout (*this, velocityUpperBoundLabel, velocityText (v));
    }
}

guiBounds::~guiBounds() = default;

void guiBounds::paint (juce::Graphics& g)
{
    // The processor raises this flag from whatever thread restored the state.
    if (loadSaveStateValue->load() != 0.0f)
        pickUpRestoredState();

    // Fixed coordinates: the artwork ignores the panel's size and state.
    artwork.draw (g);
}

void guiBounds::pickUpRestoredState()
{
    // Cleared before any parameter is read: a restore that lands during this
    // pickup either is seen by it or raises the flag again for the next paint.
    loadSaveStateValue->store (0.0f);

    const auto pickUpKnob = [] (juce::Slider& knob, juce::Label& readout,
                                const juce::RangedAudioParameter& parameter, const juce::String& suffix)
    {
        const auto v = plainValueOf (parameter);
        knob.setValue (v, juce::dontSendNotification);
        readout.setText (juce::String (v) + suffix, juce::dontSendNotification);
    };

    pickUpKnob (notesPerSecondKnob, notesPerSecondLabel, *notesPerSecondParameter, {});
    pickUpKnob (noteLengthKnob, noteLengthLabel, *noteLengthParameter, "s");
    pickUpKnob (velocityLowerBoundKnob, velocityLowerBoundLabel, *velocityLowerBoundParameter, {});
    pickUpKnob (velocityUpperBoundKnob, velocityUpperBoundLabel, *velocityUpperBoundParameter, {});

    lowerLimitSelector.updateStateInformation();
    upperLimitSelector.updateStateInformation();

    for (const auto& id : keySelector.pitchClassIds)
    {
        const auto* parameter = keySelector.parameterById.at (id);
        const auto note = keySelector.noteById.at (id);

        if (parameter->getValue() == 1.0f)
            keySelector.keyState->noteOn (channel, note, 1.0f);

        if (parameter->getValue() == 0.0f)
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
    }
    else if (name == ParameterIds::noteRangeUpperLimit)
    {
        upperKeyboardShown = ! upperKeyboardShown;
        upperLimitKeyboard.setVisible (upperKeyboardShown);
        lowerKeyboardShown = false;
        lowerLimitKeyboard.setVisible (false);
    }
}
