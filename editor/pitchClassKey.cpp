// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/pitchClassKey.h"

namespace
{
    /** The switch's state in words, for a screen reader. */
    class switchValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit switchValue (pitchClassKey& k) : key (k) {}

        bool isReadOnly() const override { return true; }
        // The key is asked at each query, so the words cannot lag behind a change made by mouse,
        // keyboard or host.
        juce::String getCurrentValueAsString() const override { return key.isOn() ? "on" : "off"; }
        void setValueAsString (const juce::String&) override {}

    private:
        pitchClassKey& key;
    };

    class switchHandler : public juce::AccessibilityHandler
    {
    public:
        // Assistive tools may send either press or toggle to a switch, so both flip the key once.
        // The actions, the value and the handler all refer to the key without owning it; the key,
        // as the component, owns its handler and so outlives them.
        explicit switchHandler (pitchClassKey& k)
            : juce::AccessibilityHandler (k,
                                          juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&k]
                                                          { k.toggle(); })
                                              .addAction (juce::AccessibilityActionType::toggle, [&k]
                                                          { k.toggle(); }),
                                          { std::make_unique<switchValue> (k) }),
              key (k)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // The base state, such as focus, is kept and extended. Checkable is set even when the
            // key is off, so that it reads as an unchecked switch and not as a plain button.
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return key.isOn() ? state.withChecked() : state;
        }

    private:
        pitchClassKey& key;
    };
}

// The key is handed two functions, one to read the switch and one to flip it, and holds no on/off
// value of its own here.
pitchClassKey::pitchClassKey (const juce::String& name, std::function<bool()> isOnFn, std::function<void()> toggleFn)
    : isOnNow (std::move (isOnFn)),
      toggleNow (std::move (toggleFn))
{
    setTitle (name);
    setHelpText ("Lets the notes of this pitch class through when on.");
    // Clicks pass through to whatever lies beneath, for the key and any children alike; the key
    // itself is there for keyboard focus and screen readers.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (true);
}

pitchClassKey::~pitchClassKey() = default;

std::unique_ptr<juce::AccessibilityHandler> pitchClassKey::createAccessibilityHandler()
{
    // Nothing is lost if JUCE discards this handler and asks for another, since it stores only a
    // reference to the key.
    return std::make_unique<switchHandler> (*this);
}
