// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

/** The window as a screen reader walks it: the framework's accessibility tree. */
class AccessibilityTest : public EditorFixture
{
protected:
    /** The panel's controls in the reader's order, or empty (test marked)
        when the window cannot be shown; the tree exists only in a window. */
    std::vector<juce::AccessibilityHandler*> controls()
    {
        openEditor();

        if (! showOnScreenOrSkip())
            return {};

        auto* window = editor->getAccessibilityHandler();
        auto* panelHandler = panel().getAccessibilityHandler();

        if (window == nullptr || panelHandler == nullptr)
        {
            ADD_FAILURE() << "the editor or its panel has no accessibility handler";
            return {};
        }

        EXPECT_EQ (window->getChildren(), std::vector<juce::AccessibilityHandler*> { panelHandler });
        return panelHandler->getChildren();
    }

    static juce::String valueOf (const juce::AccessibilityHandler& h)
    {
        auto* value = h.getValueInterface();
        return value == nullptr ? juce::String ("(no value)") : value->getCurrentValueAsString();
    }
};

TEST_F (AccessibilityTest, EveryControlHasItsTitleRoleValueAndHelpInWindowOrder)
{
    setPlain ("notesPerSecond", 12.5f);
    setPlain ("noteLength", 0.25f);
    setPlain ("velocityUpperBound", 100.0f);
    setPlain ("velocityLowerBound", 63.5f);
    host.reset();

    const auto found = controls();
    if (found.empty())
        return;

    using Role = juce::AccessibilityRole;

    struct Expected
    {
        const char* title;
        Role role;
        const char* value;
    };

    const Expected expected[] {
        { "Generation seed", Role::editableText, "1024" },
        { "Notes per second", Role::slider, "12.5 notes per second" },
        { "Lowest note", Role::button, "C3" },
        { "Highest note", Role::button, "C5" },
        { "Key selector", Role::group, "(no value)" },
        { "Note length", Role::slider, "0.25 seconds" },
        { "Highest velocity", Role::slider, "100" },
        { "Lowest velocity", Role::slider, "63" },
    };

    // Nothing else: the read-outs and note names are parts of their controls.
    ASSERT_EQ (found.size(), std::size (expected));

    for (size_t i = 0; i < found.size(); ++i)
    {
        const auto& h = *found[i];
        const auto& e = expected[i];
        EXPECT_EQ (h.getTitle(), e.title) << "control " << i;
        EXPECT_EQ (h.getRole(), e.role) << e.title;
        EXPECT_EQ (valueOf (h), e.value) << e.title;
        EXPECT_TRUE (h.getHelp().isNotEmpty() || h.getDescription().isNotEmpty()) << e.title << " has no help text";
    }

    // The twelve keys, C to B, are the key selector's children.
    const char* const names[] { "C", "C sharp", "D", "D sharp", "E", "F", "F sharp", "G", "G sharp", "A", "A sharp", "B" };
    const auto keys = found[4]->getChildren();
    ASSERT_EQ (keys.size(), 12u);

    for (size_t k = 0; k < 12; ++k)
    {
        EXPECT_EQ (keys[k]->getTitle(), names[k]);
        EXPECT_EQ (keys[k]->getRole(), Role::toggleButton) << names[k];
        EXPECT_EQ (valueOf (*keys[k]), "off") << names[k];
        EXPECT_TRUE (keys[k]->getHelp().isNotEmpty()) << names[k];
    }

    EXPECT_EQ (host.total, 0);
}

TEST_F (AccessibilityTest, ActionsAndValuesDoWhatTheMouseDoes)
{
    const auto found = controls();
    if (found.empty())
        return;

    auto& p = panel();
    const char* const ids[] { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                              "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" };

    // A key's toggle (and its press) flips the switch, as a click does.
    const auto keys = found[4]->getChildren();
    ASSERT_EQ (keys.size(), 12u);

    for (size_t k = 0; k < 12; ++k)
    {
        for (const auto action : { juce::AccessibilityActionType::toggle, juce::AccessibilityActionType::press })
        {
            const auto before = raw (ids[k]);
            host.reset();
            ASSERT_TRUE (keys[k]->getActions().invoke (action)) << ids[k];
            EXPECT_EQ (raw (ids[k]), 1.0f - before) << ids[k];
            EXPECT_EQ (host.total, 1) << ids[k];
            EXPECT_EQ (keys[k]->getCurrentState().isChecked(), before < 0.5f) << ids[k];
            EXPECT_EQ (valueOf (*keys[k]), before < 0.5f ? "on" : "off") << ids[k];
            EXPECT_EQ (p.keySelector.isKeyOn (72 + (int) k), before < 0.5f) << ids[k];
        }
    }

    // A knob's value set by the reader is written as a drag writes it.
    host.reset();
    found[1]->getValueInterface()->setValue (20.0);
    EXPECT_EQ (raw ("notesPerSecond"), 20.0f);
    EXPECT_EQ (p.notesPerSecondLabel.getText(), "20");
    EXPECT_EQ (writesTo ("notesPerSecond"), 1);

    setPlain ("velocityUpperBound", 90.0f);
    p.velocityUpperBoundKnob.setValue (90.0, juce::dontSendNotification);
    found[7]->getValueInterface()->setValue (95.0);
    EXPECT_EQ (raw ("velocityLowerBound"), 95.0f);
    EXPECT_EQ (raw ("velocityUpperBound"), 95.0f) << "the bounds were not kept in order";

    // The seed takes text as typing does.
    found[0]->getValueInterface()->setValueAsString ("77");
    EXPECT_EQ (raw ("noiseGenerationSeed"), 77.0f);
    EXPECT_EQ (valueOf (*found[0]), "77");

    // A note button's press opens its keyboard, as a click does.
    ASSERT_TRUE (found[3]->getActions().invoke (juce::AccessibilityActionType::press));
    deliverPendingMessages();
    EXPECT_TRUE (p.upperKeyboardShown);
    EXPECT_TRUE (p.upperLimitKeyboard.isVisible());
}
