// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"
#include "engine/ExactlyEqual.h"

namespace
{
    /** Counts every callback that a knob or label sends out. */
    struct WidgetCallbacks : public juce::Slider::Listener,
                             public juce::Label::Listener
    {
        // Knobs and labels add to one count, so a single comparison with zero covers both kinds of
        // widget.
        void sliderValueChanged (juce::Slider*) override { ++count; }
        void labelTextChanged (juce::Label*) override { ++count; }
        int count = 0;
    };

    const char* const pitchClassIds[] { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                                        "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" };
}

class StatePickupTest : public EditorFixture
{
protected:
    /** A saved state that differs from the defaults in every value the panel shows. */
    juce::MemoryBlock otherState()
    {
        // A processor of its own, so the fixture's parameters keep their defaults and the new
        // values can reach them only through the returned block.
        SorvadineAudioProcessor other;
        auto set = [&other] (const char* id, float plain)
        { setPlainValue (other.parameters, id, plain); };

        // The fractions matter: 123.456789 shows how the label rounds, and 30.5 tells a pickup,
        // which shows "30.5", from the editor's construction, which shows "30".
        set ("notesPerSecond", 123.456789f);
        set ("noteLength", 2.5f);
        set ("velocityLowerBound", 30.5f);
        set ("velocityUpperBound", 90.0f);
        set ("noteRangeLowerLimit", 48.0f);
        set ("noteRangeUpperLimit", 96.0f);
        set ("noiseGenerationSeed", 77.0f);
        // C, E and G# are pitch classes 0, 4 and 8. The panel's keyboard starts at note 72, so the
        // tests expect keys 72, 76 and 80.
        set ("C_Bool", 1.0f);
        set ("E_Bool", 1.0f);
        set ("G#_Bool", 1.0f);

        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }

    std::vector<juce::Slider*> everyKnob()
    {
        auto& p = panel();
        return { &p.notesPerSecondKnob, &p.noteLengthKnob, &p.velocityLowerBoundKnob, &p.velocityUpperBoundKnob };
    }

    // One more than the knobs, because the seed is shown in a label and has no knob.
    std::vector<juce::Label*> everyLabel()
    {
        auto& p = panel();
        return { &p.notesPerSecondLabel, &p.noteLengthLabel, &p.velocityLowerBoundLabel,
                 &p.velocityUpperBoundLabel, &p.seedEntry.seedLabel };
    }

    void listenToEveryKnobAndLabel (WidgetCallbacks& callbacks)
    {
        for (auto* knob : everyKnob())
            knob->addListener (&callbacks);
        for (auto* label : everyLabel())
            label->addListener (&callbacks);
    }

    // The widgets keep a plain pointer to the listener, which is a local of the test, so it has to
    // be taken off before that local goes out of scope.
    void stopListening (WidgetCallbacks& callbacks)
    {
        for (auto* knob : everyKnob())
            knob->removeListener (&callbacks);
        for (auto* label : everyLabel())
            label->removeListener (&callbacks);
    }
};

TEST_F (StatePickupTest, OnePaintAfterARestoreSetsEveryWidgetQuietly)
{
    openEditor();
    auto& p = panel();

    // A key shown down that the restored state has off must come up.
    p.keySelector.mouseDownOnKey (74, mouseAt (p.keySelector, onKey (p.keySelector, 74), true));
    // Note 74 is D, which otherState() leaves off. Without a key already down, the test could not
    // tell a pickup that replaces the keys from one that only adds to them.
    ASSERT_EQ (keysDown(), std::vector<int> { 74 });

    restore (otherState());
    // The restore has to raise this flag, since it is what makes the next paint read the
    // parameters.
    ASSERT_NE (raw ("loadSaveState"), 0.0f);

    WidgetCallbacks callbacks;
    listenToEveryKnobAndLabel (callbacks);
    // Drops whatever the key press and the restore sent to the host, so the total below belongs to
    // the paint alone.
    host.reset();

    paintPanel();
    // A widget may post its change message instead of sending it at once. Running the queue before
    // the counts are read catches those late callbacks too.
    deliverPendingMessages();

    EXPECT_EQ (raw ("loadSaveState"), 0.0f);
    EXPECT_EQ (callbacks.count, 0);
    EXPECT_EQ (host.total, 0);

    // The knob holds a double but the value has passed through a float parameter, so it is
    // compared within a tolerance.
    EXPECT_NEAR (p.notesPerSecondKnob.getValue(), 123.456789, 1.0e-4);
    EXPECT_EQ (p.notesPerSecondLabel.getText(), "123.457");
    EXPECT_NEAR (p.noteLengthKnob.getValue(), 2.5, 1.0e-5);
    EXPECT_EQ (p.noteLengthLabel.getText(), "2.5s");
    EXPECT_NEAR (p.velocityLowerBoundKnob.getValue(), 30.5, 1.0e-4);
    EXPECT_EQ (p.velocityLowerBoundLabel.getText(), "30.5"); // the pickup keeps the fraction
    EXPECT_NEAR (p.velocityUpperBoundKnob.getValue(), 90.0, 1.0e-4);
    EXPECT_EQ (p.velocityUpperBoundLabel.getText(), "90");
    // The names count octaves from -2, so 48 / 12 - 2 gives C2 and 96 / 12 - 2 gives C6.
    EXPECT_EQ (p.lowerLimitSelector.noteNameLabel.getText(), "C2");
    EXPECT_EQ (p.upperLimitSelector.noteNameLabel.getText(), "C6");
    EXPECT_EQ (p.seedEntry.seedLabel.getText(), "77");
    EXPECT_EQ (keysDown(), (std::vector<int> { 72, 76, 80 }));

    // A second paint picks up nothing: widgets moved since stay where they are.
    p.notesPerSecondKnob.setValue (5.0, juce::dontSendNotification);
    // Both moves are silent, so they do not add to the callback count that is checked once more
    // below.
    p.notesPerSecondLabel.setText ("moved", juce::dontSendNotification);
    paintPanel();
    EXPECT_DOUBLE_EQ (p.notesPerSecondKnob.getValue(), 5.0);
    EXPECT_EQ (p.notesPerSecondLabel.getText(), "moved");
    EXPECT_EQ (callbacks.count, 0);

    stopListening (callbacks);
}

TEST_F (StatePickupTest, WithTheFlagDownPaintTouchesNoWidget)
{
    openEditor();
    auto& p = panel();

    // The host changes values behind the open window.
    setPlain ("notesPerSecond", 250.0f);
    setPlain ("noteLength", 7.0f);
    setPlain ("noiseGenerationSeed", 5.0f);
    setPlain ("noteRangeLowerLimit", 10.0f);
    setPlain ("B_Bool", 1.0f);
    // Setting parameters one by one leaves the flag at zero; only a restore, or a direct store as
    // in the next test, raises it.
    ASSERT_EQ (raw ("loadSaveState"), 0.0f);

    paintPanel();

    // The widgets still show the defaults although the parameters now hold other values, such as
    // 250 notes per second against a knob at 1.
    EXPECT_DOUBLE_EQ (p.notesPerSecondKnob.getValue(), 1.0);
    EXPECT_EQ (p.notesPerSecondLabel.getText(), "1");
    EXPECT_EQ (p.noteLengthLabel.getText(), "1s");
    EXPECT_EQ (p.seedEntry.seedLabel.getText(), "1024");
    EXPECT_EQ (p.lowerLimitSelector.noteNameLabel.getText(), "C3");
    EXPECT_TRUE (keysDown().empty());
}

TEST_F (StatePickupTest, AnyNonZeroFlagStartsAPickup)
{
    openEditor();

    for (const auto flag : { 0.5f, -1.0f, 1.0f })
    {
        // The length differs on each turn (4.5, 3 and 5), so the label can match only if this
        // turn's paint did the pickup.
        setPlain ("noteLength", 4.0f + flag);
        // The switch goes on, off and on again over the three turns, so key 81, which is 72 + 9,
        // has to come up as well as go down.
        setPlain ("A_Bool", flag > 0.0f ? 1.0f : 0.0f);
        // Stored straight into the atomic and not set through the parameter, so no range
        // conversion can alter 0.5 or -1 before the paint sees it.
        processor->parameters.getRawParameterValue ("loadSaveState")->store (flag);

        paintPanel();

        EXPECT_EQ (raw ("loadSaveState"), 0.0f) << flag;
        EXPECT_EQ (panel().noteLengthLabel.getText(), juce::String (4.0 + flag) + "s") << flag;
        EXPECT_EQ (keysDown(), flag > 0.0f ? std::vector<int> { 81 } : std::vector<int> {}) << flag;
    }
}

TEST_F (StatePickupTest, ARestoreWithoutAnEditorIsPickedUpByTheNextOne)
{
    // No editor exists yet to paint, so the flag stays up until the first paint of the editor
    // opened next.
    restore (otherState());
    openEditor();

    // The constructors have already read everything; the pickup agrees.
    EXPECT_EQ (keysDown(), (std::vector<int> { 72, 76, 80 }));
    // The constructor's text drops the fraction of 30.5 while the pickup keeps it, so the change
    // from "30" to "30.5" shows that the paint really read the state again.
    EXPECT_EQ (panel().velocityLowerBoundLabel.getText(), "30");

    paintPanel();
    EXPECT_EQ (raw ("loadSaveState"), 0.0f);
    EXPECT_EQ (keysDown(), (std::vector<int> { 72, 76, 80 }));
    EXPECT_EQ (panel().velocityLowerBoundLabel.getText(), "30.5");

    // Goes through all twelve switches, so keys that must be up are checked as well as the three
    // that are down. noteById ties each parameter to its key.
    for (const auto* id : pitchClassIds)
        EXPECT_EQ (exactlyEqual (parameter (id).getValue(), 1.0f),
                   panel().keySelectorState.isNoteOn (1, panel().keySelector.noteById.at (id)))
            << id;
}
