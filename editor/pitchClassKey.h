// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    One pitch-class switch as a screen reader sees it: a toggle button that
    lies over its key on the pitch-class keyboard. It paints nothing and
    lets every mouse event through to the keyboard, so the window looks and
    clicks as it would without it; its toggle does what a click on the key does.
*/
class pitchClassKey : public juce::Component
{
public:
    pitchClassKey (const juce::String& name, std::function<bool()> isOnFn, std::function<void()> toggleFn);
    ~pitchClassKey() override;

    bool isOn() const { return isOnNow(); }
    void toggle() { toggleNow(); }

protected:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::function<bool()> isOnNow;
    std::function<void()> toggleNow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (pitchClassKey)
};
