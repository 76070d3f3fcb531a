// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class guiBounds;
class noteSelector;

/**
    Runs the main panel from the computer keyboard: Tab and Shift+Tab through
    the controls in a fixed order, the arrow keys and their kin on the focused
    control, and the focus mark that shows which control that is.

    Every change goes through the path a mouse takes (a knob's value with
    notification, a key's toggle, the range keyboard's key state), so the
    parameters see the same writes. Keys the panel does not use are left for
    the host. The mark shows only while the keyboard is in use: a key handled
    here shows it, and any mouse press on the panel hides it.
*/
class keyboardOperation : public juce::KeyListener,
                          public juce::MouseListener,
                          public juce::FocusChangeListener,
                          public juce::Label::Listener
{
public:
    explicit keyboardOperation (guiBounds& panelToRun);
    ~keyboardOperation() override;

    /** Hooks the listeners up; the panel calls this once its widgets exist. */
    void attach();

    /** Listens to the window the panel now sits in, so that Tab works there
        even while nothing has keyboard focus. */
    void followTopLevelWindow();

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void labelTextChanged (juce::Label*) override {}
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    /** Draws the focus mark, if it is showing, in the panel's coordinates. */
    void drawFocusMark (juce::Graphics& g);

    /** Called by the panel when a range keyboard opens: the focused note
        starts at the limit the button holds. */
    void rangeKeyboardOpened (noteSelector& button);

    /** The controls in Tab order. */
    std::vector<juce::Component*> controlsInOrder() const;

    bool isMarkShowing() const { return markShowing; }

    /** The focused key of the pitch-class keyboard, 0 (C) to 11 (B). */
    int focusedPitchClass = 0;

    /** The focused note on the open range keyboard. */
    int focusedRangeNote = 60;

private:
    guiBounds& panel;
    bool markShowing = false;
    juce::Component::SafePointer<juce::Component> topLevel;

    /** The control that holds keyboard focus, or contains what does; nullptr
        when focus lies outside the controls. */
    juce::Component* focusedControl() const;

    bool moveFocus (bool forwards);
    void focusControl (juce::Component& control);
    bool stepKnob (juce::Slider& knob, const juce::KeyPress& key);
    bool operatePitchClassKeyboard (const juce::KeyPress& key);
    bool operateNoteButton (noteSelector& button, const juce::KeyPress& key);
    void showMark();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (keyboardOperation)
};
