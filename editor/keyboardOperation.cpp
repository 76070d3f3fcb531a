// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/keyboardOperation.h"
#include "editor/guiBounds.h"
#include "editor/palette.h"
#include "editor/panelGeometry.h"

namespace
{
    constexpr float markThickness = 2.0f;

    bool isActivation (const juce::KeyPress& key)
    {
        return key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey);
    }

    /** Scrolls a range keyboard until the note lies clear of its scroll buttons. */
    void scrollToShow (juce::MidiKeyboardComponent& keys, int note)
    {
        const auto margin = (float) keys.getScrollButtonWidth();

        for (int attempt = 0; attempt < 128; ++attempt)
        {
            const auto area = keys.getRectangleForKey (note);
            const auto lowest = keys.getLowestVisibleKey();
            auto wanted = lowest;

            if (area.getX() < margin && lowest > 0)
                wanted = lowest - 1;
            else if (area.getRight() > (float) keys.getWidth() - margin && lowest < note)
                wanted = lowest + 1;

            if (wanted == lowest)
                return;

            keys.setLowestVisibleKey (wanted);

            if (keys.getLowestVisibleKey() == lowest)
                return; // the keyboard will not scroll further
        }
    }
}

keyboardOperation::keyboardOperation (guiBounds& panelToRun)
    : panel (panelToRun)
{
}

keyboardOperation::~keyboardOperation()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    panel.removeMouseListener (this);
    panel.removeKeyListener (this);
    panel.seedEntry.seedLabel.removeListener (this);

    for (auto* control : controlsInOrder())
        control->removeKeyListener (this);

    if (topLevel != nullptr)
        topLevel->removeKeyListener (this);
}

std::vector<juce::Component*> keyboardOperation::controlsInOrder() const
{
    return { &panel.seedEntry.seedLabel, &panel.notesPerSecondKnob,
             &panel.lowerLimitSelector, &panel.upperLimitSelector,
             &panel.keySelector, &panel.noteLengthKnob,
             &panel.velocityUpperBoundKnob, &panel.velocityLowerBoundKnob };
}

void keyboardOperation::attach()
{
    // The same order for Tab as for a screen reader walking the controls.
    // The seed field's label holds the focus; the field itself carries the order.
    panel.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    panel.setWantsKeyboardFocus (true);

    auto order = 1;

    for (auto* control : controlsInOrder())
    {
        auto* ordered = control == &panel.seedEntry.seedLabel ? static_cast<juce::Component*> (&panel.seedEntry) : control;
        ordered->setExplicitFocusOrder (order++);

        // A knob's own keys would step by its interval; ours come first.
        control->addKeyListener (this);
    }

    for (auto* knob : { &panel.notesPerSecondKnob, &panel.noteLengthKnob,
                        &panel.velocityUpperBoundKnob, &panel.velocityLowerBoundKnob })
    {
        knob->setWantsKeyboardFocus (true);
        knob->setMouseClickGrabsKeyboardFocus (false);
    }

    panel.seedEntry.seedLabel.addListener (this);
    panel.addKeyListener (this);
    panel.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

void keyboardOperation::followTopLevelWindow()
{
    auto* window = panel.getTopLevelComponent();

    if (window == &panel)
        window = nullptr;

    if (window == topLevel.getComponent())
        return;

    if (topLevel != nullptr)
        topLevel->removeKeyListener (this);

    topLevel = window;

    if (topLevel != nullptr)
        topLevel->addKeyListener (this);
}

juce::Component* keyboardOperation::focusedControl() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr)
        return nullptr;

    for (auto* control : controlsInOrder())
        if (focused == control || control->isParentOf (focused))
            return control;

    return nullptr;
}

bool keyboardOperation::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto mods = key.getModifiers();
    const auto isTab = key.isKeyCode (juce::KeyPress::tabKey)
                       && ! (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());

    // The window's own listener: while nothing has focus, Tab enters the
    // panel and the editor gets its own keys (Shift+F10 opens its menu);
    // the window around it may be the host's wrapper or the Standalone's.
    if (originatingComponent != &panel && ! panel.isParentOf (originatingComponent))
    {
        if (focused != nullptr && focused != originatingComponent)
            return false;

        if (isTab)
            return moveFocus (! mods.isShiftDown());

        auto* editor = panel.getParentComponent();
        return editor != nullptr && editor != originatingComponent && ! editor->isParentOf (originatingComponent)
               && editor->keyPressed (key);
    }

    if (focused != &panel && ! panel.isParentOf (focused))
        return false;

    if (isTab)
        return moveFocus (! mods.isShiftDown());

    if (mods.isAnyModifierKeyDown())
        return false;

    auto* control = focusedControl();

    if (auto* knob = dynamic_cast<juce::Slider*> (control))
        return stepKnob (*knob, key);

    if (control == &panel.keySelector)
        return operatePitchClassKeyboard (key);

    if (auto* button = dynamic_cast<noteSelector*> (control))
        return operateNoteButton (*button, key);

    if (control == &panel.seedEntry.seedLabel && ! panel.seedEntry.seedLabel.isBeingEdited() && isActivation (key))
    {
        panel.seedEntry.seedLabel.showEditor();
        showMark();
        return true;
    }

    return false;
}

bool keyboardOperation::moveFocus (bool forwards)
{
    const auto controls = controlsInOrder();
    auto* current = focusedControl();
    const auto count = (int) controls.size();

    auto index = forwards ? 0 : count - 1;

    for (int i = 0; i < count; ++i)
        if (controls[(size_t) i] == current)
            index = (i + (forwards ? 1 : count - 1)) % count;

    // A range keyboard left behind would hide the pitch-class keyboard.
    if (auto* button = dynamic_cast<noteSelector*> (current))
        if (button == &panel.lowerLimitSelector ? panel.lowerKeyboardShown : panel.upperKeyboardShown)
            panel.buttonClicked (button);

    showMark();
    focusControl (*controls[(size_t) index]);
    return true;
}

void keyboardOperation::focusControl (juce::Component& control)
{
    // The pitch-class keyboard's focus lies on one of its switches, C first.
    if (&control == &panel.keySelector)
    {
        focusedPitchClass = 0;
        panel.keySelector.accessibleKeys[0]->grabKeyboardFocus();
    }
    else
    {
        control.grabKeyboardFocus();
    }

    // Arriving by Tab opens the seed field for typing, as a click does.
    if (&control == &panel.seedEntry.seedLabel)
        panel.seedEntry.seedLabel.showEditor();

    panel.repaint();
}

bool keyboardOperation::stepKnob (juce::Slider& knob, const juce::KeyPress& key)
{
    // Plain units, whatever the knob's skew: one note per second, a hundredth
    // of a second, one step of velocity.
    const auto step = &knob == &panel.noteLengthKnob ? 0.01 : 1.0;
    const auto code = key.getKeyCode();
    auto v = knob.getValue();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        v += step;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        v -= step;
    else if (code == juce::KeyPress::pageUpKey)
        v += 10.0 * step;
    else if (code == juce::KeyPress::pageDownKey)
        v -= 10.0 * step;
    else if (code == juce::KeyPress::homeKey)
        v = knob.getMinimum();
    else if (code == juce::KeyPress::endKey)
        v = knob.getMaximum();
    else
        return false;

    // As a drag sets it: the knob's callback writes the parameter.
    knob.setValue (juce::jlimit (knob.getMinimum(), knob.getMaximum(), v), juce::sendNotificationSync);
    showMark();
    return true;
}

bool keyboardOperation::operatePitchClassKeyboard (const juce::KeyPress& key)
{
    auto& keys = panel.keySelector;

    for (int k = 0; k < 12; ++k)
        if (keys.accessibleKeys[(size_t) k]->hasKeyboardFocus (false))
            focusedPitchClass = k;

    if (key.isKeyCode (juce::KeyPress::leftKey))
        focusedPitchClass = juce::jmax (0, focusedPitchClass - 1);
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        focusedPitchClass = juce::jmin (11, focusedPitchClass + 1);
    else if (isActivation (key))
        keys.toggleKey (keyboard::lowestSwitchKey + focusedPitchClass);
    else
        return false;

    keys.accessibleKeys[(size_t) focusedPitchClass]->grabKeyboardFocus();
    showMark();
    return true;
}

bool keyboardOperation::operateNoteButton (noteSelector& button, const juce::KeyPress& key)
{
    const auto lower = &button == &panel.lowerLimitSelector;
    const auto isOpen = lower ? panel.lowerKeyboardShown : panel.upperKeyboardShown;
    auto& keys = lower ? panel.lowerLimitKeyboard : panel.upperLimitKeyboard;
    auto& keyState = lower ? panel.lowerLimitKeyboardState : panel.upperLimitKeyboardState;

    if (! isOpen)
    {
        if (! isActivation (key))
            return false;

        showMark();
        button.triggerClick(); // as a click: the panel opens the keyboard
        return true;
    }

    const auto code = key.getKeyCode();
    auto note = focusedRangeNote;

    if (code == juce::KeyPress::leftKey)
        --note;
    else if (code == juce::KeyPress::rightKey)
        ++note;
    else if (code == juce::KeyPress::upKey)
        note += 12;
    else if (code == juce::KeyPress::downKey)
        note -= 12;
    else if (isActivation (key))
    {
        // What a click on the key does: pressed and released in the key
        // state, whose release the button takes as its new limit.
        keyState.noteOn (keys.getMidiChannel(), focusedRangeNote, 1.0f);
        keyState.noteOff (keys.getMidiChannel(), focusedRangeNote, 1.0f);
        showMark();
        return true;
    }
    else if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        panel.buttonClicked (&button); // closes it; the limit stays
        showMark();
        return true;
    }
    else
    {
        return false;
    }

    focusedRangeNote = juce::jlimit (0, 127, note);
    scrollToShow (keys, focusedRangeNote);
    showMark();
    return true;
}

void keyboardOperation::rangeKeyboardOpened (noteSelector& button)
{
    focusedRangeNote = button.currentNote();

    // Scrolled only for the keyboard's user: a click opens it as it always did.
    if (markShowing)
        scrollToShow (&button == &panel.lowerLimitSelector ? panel.lowerLimitKeyboard : panel.upperLimitKeyboard,
                      focusedRangeNote);
}

void keyboardOperation::showMark()
{
    markShowing = true;
    panel.repaint();
}

void keyboardOperation::mouseDown (const juce::MouseEvent&)
{
    if (! markShowing)
        return;

    markShowing = false;
    panel.repaint();
}

void keyboardOperation::globalFocusChanged (juce::Component*)
{
    if (markShowing)
        panel.repaint();
}

void keyboardOperation::editorHidden (juce::Label* label, juce::TextEditor& editor)
{
    // An edit made from the keyboard and ended by Enter or Escape leaves the
    // focus on the field, ready for Tab; one begun by a click leaves the
    // host's keys alone, as it always did.
    if (markShowing && editor.hasKeyboardFocus (true))
        label->grabKeyboardFocus();
}

void keyboardOperation::drawFocusMark (juce::Graphics& g)
{
    if (! markShowing)
        return;

    auto* control = focusedControl();

    if (control == nullptr)
        return;

    g.setColour (palette::mintGreen);

    const auto outline = [&g] (juce::Rectangle<float> area, float cornerRadius)
    {
        g.drawRoundedRectangle (area.reduced (markThickness / 2.0f), cornerRadius, markThickness);
    };

    const auto keyArea = [] (juce::KeyboardComponentBase& keys, int note)
    {
        return keys.getRectangleForKey (note).translated ((float) keys.getX(), (float) keys.getY());
    };

    if (control == &panel.seedEntry.seedLabel)
    {
        outline (panel.seedEntry.getBounds().toFloat().expanded (3.0f), panelGeometry::seedFieldCornerRadius + 3.0f);
    }
    else if (control == &panel.keySelector)
    {
        if (! (panel.lowerKeyboardShown || panel.upperKeyboardShown))
            outline (keyArea (panel.keySelector, keyboard::lowestSwitchKey + focusedPitchClass), 2.0f);
    }
    else if (auto* button = dynamic_cast<noteSelector*> (control))
    {
        outline (button->getBounds().toFloat().expanded (3.0f), 10.0f);

        const auto lower = button == &panel.lowerLimitSelector;
        auto& keys = lower ? panel.lowerLimitKeyboard : panel.upperLimitKeyboard;

        if (lower ? panel.lowerKeyboardShown : panel.upperKeyboardShown)
        {
            juce::Graphics::ScopedSaveState clip (g);
            g.reduceClipRegion (keys.getBounds());
            outline (keyArea (keys, focusedRangeNote), 2.0f);
        }
    }
    else
    {
        outline (control->getBounds().toFloat().expanded (2.0f), 6.0f);
    }
}
