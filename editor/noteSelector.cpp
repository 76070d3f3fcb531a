// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/noteSelector.h"
#include "editor/palette.h"
#include "editor/plainFont.h"

namespace
{
    constexpr float cornerRadius = 8.55f;

    // A quarter circle as one cubic: each control point 0.55228 of the radius
    // from its end, along the adjoining edge.
    constexpr float cornerHandle = cornerRadius * 0.55228f;

    juce::Path roundedSquare (float left, float top, float right, float bottom)
    {
        constexpr auto r = cornerRadius;
        constexpr auto c = cornerHandle;

        juce::Path p;
        p.startNewSubPath (left + r, top);
        p.lineTo (right - r, top);
        p.cubicTo (right - r + c, top, right, top + r - c, right, top + r);
        p.lineTo (right, bottom - r);
        p.cubicTo (right, bottom - r + c, right - r + c, bottom, right - r, bottom);
        p.lineTo (left + r, bottom);
        p.cubicTo (left + r - c, bottom, left, bottom - r + c, left, bottom - r);
        p.lineTo (left, top + r);
        p.cubicTo (left, top + r - c, left + r - c, top, left + r, top);
        p.closeSubPath();
        return p;
    }

    /** The limit as the button shows it, for a screen reader: "C3". */
    class noteNameValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit noteNameValue (noteSelector& b) : button (b) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.noteNameLabel.getText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        noteSelector& button;
    };
}

noteSelector::noteSelector (juce::AudioProcessorValueTreeState& tree, juce::String parameterID)
    : juce::Button ({})
{
    addAndMakeVisible (noteNameLabel);

    noteNameLabel.setJustificationType (juce::Justification::centred);

    noteNameLabel.setFont (plainFont (20.0f));

    noteNameLabel.setColour (juce::Label::textColourId, palette::sand);
    noteNameLabel.setColour (juce::Label::textWhenEditingColourId, palette::sand);

    // The label covers the whole button; without this the button would
    // never see the mouse.
    noteNameLabel.addMouseListener (this, false);

    limitParameter = tree.getParameter (parameterID);

    // The main panel tells its two selectors apart by this name.
    setName (parameterID);

    // The note name is part of the button, not a control of its own. The
    // button takes focus from Tab only: a click leaves the host's keys alone.
    noteNameLabel.setAccessible (false);
    setMouseClickGrabsKeyboardFocus (false);

    showCurrentNote();
}

noteSelector::~noteSelector() = default;

void noteSelector::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (palette::shadow);
    g.setOpacity (0.25f);
    g.fillPath (roundedSquare (1.0f, 1.0f, 42.0f, 42.0f));

    g.setColour (palette::darkBrown);
    g.setOpacity (1.0f);
    g.fillPath (roundedSquare (0.0f, 0.0f, 41.0f, 41.0f));
}

void noteSelector::resized()
{
    noteNameLabel.setBounds (getLocalBounds());
}

void noteSelector::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
}

void noteSelector::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    // Only posts the click; the panel closes the keyboard once the key
    // state has finished notifying.
    triggerClick();

    // Through the parameter's own text conversion, which clamps the note to
    // the legal range and snaps it to a whole number.
    const auto newValue = limitParameter->getValueForText (juce::String (midiNoteNumber));
    limitParameter->setValueNotifyingHost (newValue);

    showCurrentNote();
}

void noteSelector::updateStateInformation()
{
    showCurrentNote();
    repaint();
}

int noteSelector::currentNote() const
{
    return (int) (float) limitParameter->getCurrentValueAsText().getDoubleValue();
}

std::unique_ptr<juce::AccessibilityHandler> noteSelector::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this,
        juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
                                                { triggerClick(); }),
        juce::AccessibilityHandler::Interfaces { std::make_unique<noteNameValue> (*this) });
}

void noteSelector::showCurrentNote()
{
    const auto note = currentNote();
    noteNameLabel.setText (juce::MidiMessage::getMidiNoteName (note, true, true, 3), juce::dontSendNotification);
}
