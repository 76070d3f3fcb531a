// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "editor/PluginEditor.h"
#include "engine/PlainValue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

/** Counts what reaches the host: one entry per parameter notification. */
class HostNotifications : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        ++countByIndex[index];
        lastValueByIndex[index] = newValue;
        ++total;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int countFor (juce::AudioProcessor& processor, const juce::String& id) const
    {
        const auto index = indexOf (processor, id);
        const auto found = countByIndex.find (index);
        return found == countByIndex.end() ? 0 : found->second;
    }

    static int indexOf (juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (withId->paramID == id)
                    return p->getParameterIndex();

        return -1;
    }

    void reset()
    {
        countByIndex.clear();
        lastValueByIndex.clear();
        total = 0;
    }

    std::map<int, int> countByIndex;
    std::map<int, float> lastValueByIndex;
    int total = 0;
};

/** A real processor with its editor open; the panel is what the tests drive. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<SorvadineAudioProcessor>();
        processor->addListener (&host);
    }

    void TearDown() override
    {
        editor.reset();
        processor->removeListener (&host);
        processor.reset();
    }

    void openEditor()
    {
        // As hosts open it: the processor knows its editor is the active one.
        editor.reset (dynamic_cast<SorvadineAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);

        // Visible, as a host shows it, so that hit-testing finds the widgets;
        // it still needs no window on the desktop.
        editor->setVisible (true);
    }

    guiBounds& panel() { return editor->mainPanel; }

    /** The keys held down in the pitch-class keyboard's key state, on any channel. */
    std::vector<int> keysDown()
    {
        std::vector<int> down;
        for (int note = 0; note < 128; ++note)
            if (panel().keySelectorState.isNoteOnForChannels (0xffff, note))
                down.push_back (note);
        return down;
    }

    /** Puts the window on the screen. The keyboards find the key under the
        pointer only in a window, so tests that move the mouse over keys need
        a display (the test command provides a virtual one).
    */
    bool showOnScreen()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;

        editor->addToDesktop (0);
        return editor->isOnDesktop();
    }

    /** Puts the window on the screen, or marks the test: skipped without a
        display, but failed under CI (the variable CI set), where a missing
        display is a fault of the set-up that must not pass unseen. Returns
        whether the test can go on.
    */
    bool showOnScreenOrSkip()
    {
        if (showOnScreen())
            return true;

        if (juce::SystemStats::getEnvironmentVariable ("CI", {}).isNotEmpty())
            ADD_FAILURE() << "needs a display, and CI (the variable CI is set) must provide one";
        else
            skipForWantOfADisplay();

        return false;
    }

    static void skipForWantOfADisplay() { GTEST_SKIP() << "needs a display"; }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor->parameters.getParameter (id);
    }

    float raw (const juce::String& id)
    {
        return processor->parameters.getRawParameterValue (id)->load();
    }

    void setPlain (const juce::String& id, float plain) { setPlainValue (parameter (id), plain); }

    int writesTo (const juce::String& id) { return host.countFor (*processor, id); }

    static void deliverPendingMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    /** A mouse event on c at pos, with the left button held or not. */
    static juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, bool buttonDown)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), pos,
                 buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 1, false };
    }

    /** The middle of a key, low enough to miss the black keys. */
    static juce::Point<float> onKey (juce::KeyboardComponentBase& keys, int note)
    {
        const auto area = keys.getRectangleForKey (note);
        return { area.getCentreX(), area.getBottom() - 3.0f };
    }

    void paintPanel()
    {
        juce::Image image (juce::Image::ARGB, 488, 364, true);
        juce::Graphics g (image);
        panel().paintEntireComponent (g, false);
    }

    std::unique_ptr<SorvadineAudioProcessor> processor;
    std::unique_ptr<SorvadineAudioProcessorEditor> editor;
    HostNotifications host;
};
