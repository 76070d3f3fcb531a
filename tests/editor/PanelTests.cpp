// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

using PanelTest = EditorFixture;

TEST_F (PanelTest, WindowIsFixedAndEveryChildSitsAtItsPlace)
{
    openEditor();

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 488, 364));
    EXPECT_FALSE (editor->isResizable());
    ASSERT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->getChildComponent (0), &panel());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 488, 364));

    auto& p = panel();
    // Bounds are relative to the panel. The key selector and the two limit keyboards share one
    // rectangle, which is why visibility and stacking order are checked further down.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> table {
        { &p.keySelector, { 161, 172, 286, 41 } },
        { &p.lowerLimitSelector, { 47, 171, 42, 42 } },
        { &p.upperLimitSelector, { 103, 172, 42, 42 } },
        { &p.notesPerSecondKnob, { 303, 70, 76, 63 } },
        { &p.noteLengthKnob, { 68, 253, 76, 63 } },
        { &p.velocityUpperBoundKnob, { 253, 253, 45, 37 } },
        { &p.velocityLowerBoundKnob, { 253, 292, 45, 37 } },
        { &p.seedEntry, { 62, 85, 182, 42 } },
        { &p.upperLimitKeyboard, { 161, 172, 286, 41 } },
        { &p.lowerLimitKeyboard, { 161, 172, 286, 41 } },
        { &p.notesPerSecondLabel, { 315, 135, 52, 12 } },
        { &p.velocityUpperBoundLabel, { 303, 269, 38, 12 } },
        { &p.velocityLowerBoundLabel, { 303, 308, 38, 12 } },
        { &p.noteLengthLabel, { 80, 318, 52, 12 } },
    };

    // Makes the table complete: a child added to the panel without a row here fails, and so does a
    // removed one.
    EXPECT_EQ (p.getNumChildComponents(), (int) table.size());

    for (const auto& [child, bounds] : table)
    {
        EXPECT_EQ (child->getParentComponent(), &p);
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();
    }

    // The limit keyboards start hidden but lie above the pitch-class keyboard.
    EXPECT_FALSE (p.lowerLimitKeyboard.isVisible());
    EXPECT_FALSE (p.upperLimitKeyboard.isVisible());
    EXPECT_FALSE (p.lowerKeyboardShown);
    EXPECT_FALSE (p.upperKeyboardShown);
    // In JUCE a child with a higher index is drawn in front of its siblings, so an opened limit
    // keyboard covers the key selector beneath it.
    EXPECT_GT (p.getIndexOfChildComponent (&p.upperLimitKeyboard), p.getIndexOfChildComponent (&p.keySelector));
    EXPECT_GT (p.getIndexOfChildComponent (&p.lowerLimitKeyboard), p.getIndexOfChildComponent (&p.upperLimitKeyboard));

    // The layout does not follow the panel's size.
    p.setSize (300, 200);
    EXPECT_EQ (p.keySelector.getBounds(), juce::Rectangle<int> (161, 172, 286, 41));
}

TEST_F (PanelTest, OpeningTheWindowShowsEveryValueAndWritesNothing)
{
    // Set before the editor exists, so the values can reach the knobs and labels just by being
    // read at opening. The note limits and the seed are left alone and show their defaults.
    setPlain ("notesPerSecond", 12.5f);
    setPlain ("noteLength", 0.25f);
    setPlain ("velocityLowerBound", 63.5f);
    setPlain ("velocityUpperBound", 127.0f);
    host.reset();

    openEditor();
    // Runs callbacks that were deferred during opening, so a late write would be counted as well.
    deliverPendingMessages();

    auto& p = panel();
    EXPECT_EQ (host.total, 0);

    EXPECT_FLOAT_EQ ((float) p.notesPerSecondKnob.getValue(), 12.5f);
    EXPECT_EQ (p.notesPerSecondLabel.getText(), "12.5");
    EXPECT_FLOAT_EQ ((float) p.noteLengthKnob.getValue(), 0.25f);
    EXPECT_EQ (p.noteLengthLabel.getText(), "0.25s");
    EXPECT_DOUBLE_EQ (p.velocityLowerBoundKnob.getValue(), 63.5);
    // The readout drops the fraction instead of rounding: 63.5 shows as 63 while the knob keeps
    // the full value.
    EXPECT_EQ (p.velocityLowerBoundLabel.getText(), "63");
    EXPECT_EQ (p.velocityUpperBoundLabel.getText(), "127");
    EXPECT_EQ (p.lowerLimitSelector.noteNameLabel.getText(), "C3");
    EXPECT_EQ (p.upperLimitSelector.noteNameLabel.getText(), "C5");
    EXPECT_EQ (p.seedEntry.seedLabel.getText(), "1024");

    // Continuous knobs on the parameters' own ranges; only density is skewed.
    EXPECT_EQ (p.notesPerSecondKnob.getRange(), juce::Range<double> (0.0, 500.0));
    EXPECT_EQ (p.noteLengthKnob.getRange(), juce::Range<double> (0.0, 10.0));
    EXPECT_EQ (p.velocityLowerBoundKnob.getRange(), juce::Range<double> (1.0, 127.0));
    // An interval of 0 means that the knob does not snap to steps.
    EXPECT_DOUBLE_EQ (p.notesPerSecondKnob.getInterval(), 0.0);
    // A skew below 1 gives low values more of the travel. At 0.3 a density of 12.5 out of 500 sits
    // at 0.025 to the power of 0.3, about a third of the way round.
    EXPECT_DOUBLE_EQ (p.notesPerSecondKnob.getSkewFactor(), 0.3);
    EXPECT_DOUBLE_EQ (p.noteLengthKnob.getSkewFactor(), 1.0);
}

TEST_F (PanelTest, KnobsWriteTheirParameterAndReadOut)
{
    openEditor();
    auto& p = panel();

    struct Case
    {
        juce::Slider* knob;
        juce::Label* readout;
        const char* id;
        double value;
        const char* text;
    };

    // The rows pin down the formatting: density is cut to six significant digits (123.456789
    // becomes 123.457) and loses trailing zeros, the length gains an "s", and velocities lose
    // their fraction, so 126.99 reads 126.
    const Case cases[] {
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5, "12.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 123.456789, "123.457" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 100.0, "100" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 0.25, "0.25s" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 3.0, "3s" },
        { &p.velocityLowerBoundKnob, &p.velocityLowerBoundLabel, "velocityLowerBound", 63.9, "63" },
        { &p.velocityUpperBoundKnob, &p.velocityUpperBoundLabel, "velocityUpperBound", 126.99, "126" },
    };

    for (const auto& c : cases)
    {
        host.reset();
        // The synchronous notification runs the listeners before setValue() returns, so readout
        // and parameter can be checked without delivering messages.
        c.knob->setValue (c.value, juce::sendNotificationSync);

        EXPECT_EQ (c.readout->getText(), c.text) << c.id << " " << c.value;
        // The value passes through a float on its way into the parameter, so it is compared with a
        // small tolerance.
        EXPECT_NEAR (raw (c.id), c.value, 1.0e-4) << c.id;
        EXPECT_EQ (writesTo (c.id), 1) << c.id;
        EXPECT_EQ (host.total, 1) << c.id;
    }
}

TEST_F (PanelTest, VelocityKnobsPushEachOtherButNeverPastEachOther)
{
    openEditor();
    auto& p = panel();

    // Values that are exact eighths of the range, so that normalised values
    // compare equal where the velocities are equal.
    const auto eighths = [] (int n)
    { return 127.0 * n / 8.0; };

    // Lowest above highest: the highest follows at once, and once more when
    // its own deferred callback runs, which finds nothing to push back.
    p.velocityLowerBoundKnob.setValue (eighths (7), juce::sendNotificationSync);
    EXPECT_EQ (raw ("velocityUpperBound"), (float) eighths (7));
    EXPECT_EQ (p.velocityUpperBoundLabel.getText(), "111");
    EXPECT_EQ (p.velocityUpperBoundKnob.getValue(), eighths (7));
    // Counted before and after delivering messages to separate the immediate push from the
    // deferred one. The lower bound stays at its single write, which shows that the two knobs do
    // not keep answering each other.
    EXPECT_EQ (writesTo ("velocityUpperBound"), 1);

    deliverPendingMessages();
    EXPECT_EQ (writesTo ("velocityUpperBound"), 2);
    EXPECT_EQ (writesTo ("velocityLowerBound"), 1);

    // Highest below lowest: the lowest comes down with it.
    host.reset();
    // The lower bound stands at 111.125 from the step above, so moving the upper one to 31.75 has
    // to pull it down.
    p.velocityUpperBoundKnob.setValue (eighths (2), juce::sendNotificationSync);
    EXPECT_EQ (raw ("velocityLowerBound"), (float) eighths (2));
    EXPECT_EQ (p.velocityLowerBoundLabel.getText(), "31");
    EXPECT_EQ (p.velocityLowerBoundKnob.getValue(), eighths (2));
    deliverPendingMessages();
    EXPECT_EQ (writesTo ("velocityLowerBound"), 2);
    EXPECT_EQ (writesTo ("velocityUpperBound"), 1);

    // Moving apart, and meeting at equal values from either side, pushes nothing.
    host.reset();
    // Both start at 31.75. The upper one moves away to 63.5, the lower one meets it there, then
    // drops to 15.875, and the upper one follows to meet it. Two writes per parameter are exactly
    // these four calls, so nothing was pushed.
    p.velocityUpperBoundKnob.setValue (eighths (4), juce::sendNotificationSync);
    p.velocityLowerBoundKnob.setValue (eighths (4), juce::sendNotificationSync);
    p.velocityLowerBoundKnob.setValue (eighths (1), juce::sendNotificationSync);
    p.velocityUpperBoundKnob.setValue (eighths (1), juce::sendNotificationSync);
    deliverPendingMessages();
    EXPECT_EQ (writesTo ("velocityUpperBound"), 2);
    EXPECT_EQ (writesTo ("velocityLowerBound"), 2);
    EXPECT_EQ (raw ("velocityLowerBound"), (float) eighths (1));
    EXPECT_EQ (p.velocityLowerBoundKnob.getValue(), eighths (1));
}

TEST_F (PanelTest, RangeKeyboardsFollowTheToggleTable)
{
    openEditor();
    auto& p = panel();

    enum Shown
    {
        closed,
        lowerOpen,
        upperOpen
    };

    // Reads the state and checks its rules each time: a flag matches the visibility of its
    // keyboard, and the two are not open together.
    const auto shown = [&p]
    {
        EXPECT_EQ (p.lowerKeyboardShown, p.lowerLimitKeyboard.isVisible());
        EXPECT_EQ (p.upperKeyboardShown, p.upperLimitKeyboard.isVisible());
        EXPECT_FALSE (p.lowerKeyboardShown && p.upperKeyboardShown);
        return p.lowerKeyboardShown ? lowerOpen : (p.upperKeyboardShown ? upperOpen : closed);
    };

    // Reaches a starting state without the message queue. Flags and visibility are cleared
    // together because shown() expects them to agree; the opening itself goes through the panel's
    // own handler.
    const auto setTo = [&] (Shown s)
    {
        p.lowerKeyboardShown = p.upperKeyboardShown = false;
        p.lowerLimitKeyboard.setVisible (false);
        p.upperLimitKeyboard.setVisible (false);

        if (s == lowerOpen)
            p.buttonClicked (&p.lowerLimitSelector);
        if (s == upperOpen)
            p.buttonClicked (&p.upperLimitSelector);
        // ASSERT leaves just this lambda, so the calling test goes on after a failure here.
        ASSERT_EQ (shown(), s);
    };

    struct Transition
    {
        Shown from;
        noteSelector* clicked;
        Shown to;
    };

    // Three states times two buttons give all six transitions. Clicking the other selector
    // switches straight over, without passing through closed.
    const Transition table[] {
        { closed, &p.lowerLimitSelector, lowerOpen },
        { closed, &p.upperLimitSelector, upperOpen },
        { lowerOpen, &p.lowerLimitSelector, closed },
        { lowerOpen, &p.upperLimitSelector, upperOpen },
        { upperOpen, &p.upperLimitSelector, closed },
        { upperOpen, &p.lowerLimitSelector, lowerOpen },
    };

    for (const auto& t : table)
    {
        setTo (t.from);

        // A real click on the button, delivered through the message queue.
        t.clicked->triggerClick();
        deliverPendingMessages();
        EXPECT_EQ (shown(), t.to) << "from " << t.from << " clicking " << t.clicked->getName();
    }

    // A button that is neither selector must leave the state alone, and this is tried from all
    // three states.
    juce::TextButton stranger ("somethingElse");
    for (auto s : { closed, lowerOpen, upperOpen })
    {
        setTo (s);
        p.buttonClicked (&stranger);
        EXPECT_EQ (shown(), s);
    }
}

TEST_F (PanelTest, ReleasingAKeyOnAnOpenRangeKeyboardSetsTheLimitAndClosesIt)
{
    openEditor();
    if (! showOnScreenOrSkip())
        return;
    auto& p = panel();

    struct Case
    {
        noteSelector* selector;
        juce::MidiKeyboardComponent* keys;
        const char* id;
        int note;
        const char* name;
    };
    // Notes and names use the same octave rule as the selector label: 50 is 4 * 12 + 2, so D in
    // octave 4 - 2 = 2.
    const Case cases[] {
        { &p.lowerLimitSelector, &p.lowerLimitKeyboard, "noteRangeLowerLimit", 50, "D2" },
        { &p.upperLimitSelector, &p.upperLimitKeyboard, "noteRangeUpperLimit", 72, "C4" },
    };

    for (const auto& c : cases)
    {
        // Opens the keyboard through its selector. Each round ends with both keyboards closed, so
        // the second case starts from the same state as the first.
        c.selector->triggerClick();
        deliverPendingMessages();
        ASSERT_TRUE (c.keys->isVisible());

        host.reset();
        const auto at = onKey (*c.keys, c.note);
        ASSERT_EQ (c.keys->getNoteAndVelocityAtPosition (at).note, c.note);

        // Holding the key changes nothing; the release is what counts.
        c.keys->mouseDown (mouseAt (*c.keys, at, true));
        // Delivering messages while the key is held would bring out a deferred write or an early
        // closing.
        deliverPendingMessages();
        EXPECT_EQ (host.total, 0);
        EXPECT_TRUE (c.keys->isVisible());

        c.keys->mouseUp (mouseAt (*c.keys, at, false));
        EXPECT_FLOAT_EQ (raw (c.id), (float) c.note);
        EXPECT_EQ (writesTo (c.id), 1);
        EXPECT_EQ (c.selector->noteNameLabel.getText(), c.name);

        // The limit is written during the release itself, but the closing click travels through
        // the queue, so visibility is checked after delivery.
        deliverPendingMessages();
        EXPECT_FALSE (c.keys->isVisible());
        EXPECT_FALSE (p.lowerKeyboardShown || p.upperKeyboardShown);
    }
}
