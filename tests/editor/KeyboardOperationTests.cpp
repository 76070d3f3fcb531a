// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

/** Keys pressed on the window, as the window system hands them in. */
class KeyboardOperationTest : public EditorFixture
{
protected:
    /** Opens the window on the screen with nothing focused; false (test
        marked) when that cannot be done. */
    bool openWindow()
    {
        openEditor();

        // Everything after this needs the window on the desktop: press() and clickAt() go through
        // its peer, and a component that is not on the desktop has none. A test must return at
        // once when this gives false.
        if (! showOnScreenOrSkip())
            return false;

        // Bringing the window to the front can itself give focus to something inside it. The
        // messages are delivered first, so that a late focus change cannot arrive after the focus
        // is cleared and leave a control focused at the start of a test.
        editor->toFront (true);
        deliverPendingMessages();
        juce::Component::unfocusAllComponents();
        return true;
    }

    // Sends one key through the window's peer, so it takes the whole route of a real key: the
    // focused component, then its parents, then Tab traversal. Returns whether anything used it;
    // false is what lets a key go on to the host. Printable keys need their character as well as
    // the key code, or a text field has nothing to insert.
    bool press (int keyCode, juce::ModifierKeys mods = {}, juce::juce_wchar character = 0)
    {
        const auto used = editor->getPeer()->handleKeyPress (juce::KeyPress (keyCode, mods, character));
        deliverPendingMessages(); // clicks, commits and focus callbacks are posted
        return used;
    }

    bool type (const juce::String& text)
    {
        auto used = true;
        // press() stands before used, so each character is sent even after one was refused. The
        // other way round, && would skip the rest of the text after the first refusal. Empty text
        // gives true.
        for (const auto c : text)
            used = press ((int) c, {}, c) && used;
        return used;
    }

    /** The control holding keyboard focus, by its place in the Tab order. */
    juce::String focusedControlName()
    {
        auto& p = panel();
        const std::pair<juce::Component*, const char*> controls[] {
            { &p.seedEntry.seedLabel, "seed" },
            { &p.notesPerSecondKnob, "notesPerSecond" },
            { &p.lowerLimitSelector, "lowestNote" },
            { &p.upperLimitSelector, "highestNote" },
            { &p.keySelector, "keySelector" },
            { &p.noteLengthKnob, "noteLength" },
            { &p.velocityUpperBoundKnob, "highestVelocity" },
            { &p.velocityLowerBoundKnob, "lowestVelocity" },
        };

        // The argument true also counts focus held by a child. The seed needs this: while it is
        // edited, focus is in the text editor inside the label, not in the label itself.
        for (const auto& [control, name] : controls)
            if (control->hasKeyboardFocus (true))
                return name;

        // Also the answer when the panel itself holds focus, since it is not in the table.
        return "none";
    }

    // Drawn at scale 1, so a pixel's place in the image is its place in the window, and the
    // coordinates given to clickAt() can be used on it too.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    /** A click with the real mouse path: down and up at a point of the window. */
    void clickAt (juce::Point<float> pos)
    {
        auto* peer = editor->getPeer();
        const auto t = juce::Time::currentTimeMillis();
        // The button held, then the same place with no button 10 ms later: the peer reads the
        // change of modifiers as a press and a release, and the unmoved position keeps it from
        // being a drag.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, t);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, t + 10);
        deliverPendingMessages();
    }

    // Counts over the size of a, so the two images should be equally large; whatever b has beyond
    // that is not counted.
    static int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        auto n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    static constexpr auto shift = juce::ModifierKeys::shiftModifier;
};

TEST_F (KeyboardOperationTest, TabVisitsEveryControlInWindowOrderAndWraps)
{
    if (! openWindow())
        return;

    ASSERT_EQ (focusedControlName(), "none");

    // The seed stands at both ends: the first Tab enters the window there from nothing, and the
    // ninth must come round to it again from the last control.
    const char* const order[] { "seed", "notesPerSecond", "lowestNote", "highestNote", "keySelector",
                                "noteLength", "highestVelocity", "lowestVelocity", "seed" };

    for (const auto* expected : order)
    {
        EXPECT_TRUE (press (juce::KeyPress::tabKey)) << "Tab to " << expected;
        EXPECT_EQ (focusedControlName(), juce::String (expected)) << "Tab";
    }

    // Backwards from the seed field wraps to the last control.
    for (int i = (int) std::size (order) - 2; i >= 0; --i)
    {
        // Focus is on the final "seed", order[8], so the first step back must reach order[7],
        // "lowestVelocity". Eight steps end at order[0], the seed again.
        EXPECT_TRUE (press (juce::KeyPress::tabKey, shift));
        EXPECT_EQ (focusedControlName(), juce::String (order[i])) << "Shift+Tab";
    }

    // Shift+Tab also enters the window from nothing, at its last control.
    juce::Component::unfocusAllComponents();
    press (juce::KeyPress::tabKey, shift);
    EXPECT_EQ (focusedControlName(), "lowestVelocity");

    // And Tab works from the panel itself, as a click on its background leaves it.
    panel().grabKeyboardFocus();
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (focusedControlName(), "seed");
    // Tab onto the seed starts an edit and leaving it applies that edit, so this also shows that
    // passing through with the text unchanged writes nothing.
    EXPECT_EQ (host.total, 0);
}

TEST_F (KeyboardOperationTest, KnobKeysStepInPlainUnitsThroughTheKnobsCallback)
{
    if (! openWindow())
        return;

    auto& p = panel();
    const auto up = juce::KeyPress::upKey, down = juce::KeyPress::downKey, left = juce::KeyPress::leftKey,
               right = juce::KeyPress::rightKey, pageUp = juce::KeyPress::pageUpKey,
               pageDown = juce::KeyPress::pageDownKey, home = juce::KeyPress::homeKey, end = juce::KeyPress::endKey;

    // One key press on one knob. The values from and to are in the parameter's plain units, and
    // text is what the readout must show afterwards.
    struct Case
    {
        juce::Slider* knob;
        juce::Label* readout;
        const char* id;
        float from;
        int key;
        float to;
        const char* text;
    };

    // An arrow steps by 1 and a page key by 10, but by 0.01 and 0.1 for the note length. Steps
    // stop at the ends of the range: 5 less 10 gives 0, and 499.5 plus 1 gives 500. Home and End
    // go straight to the ends, which for the velocity bounds means 1 and not 0 at the bottom.
    const Case cases[] {
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, up, 13.5f, "13.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, right, 13.5f, "13.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, down, 11.5f, "11.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, left, 11.5f, "11.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, pageUp, 22.5f, "22.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, pageDown, 2.5f, "2.5" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 5.0f, pageDown, 0.0f, "0" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, home, 0.0f, "0" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 12.5f, end, 500.0f, "500" },
        { &p.notesPerSecondKnob, &p.notesPerSecondLabel, "notesPerSecond", 499.5f, up, 500.0f, "500" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 0.25f, up, 0.26f, "0.26s" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 0.25f, pageDown, 0.15f, "0.15s" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 0.25f, end, 10.0f, "10s" },
        { &p.noteLengthKnob, &p.noteLengthLabel, "noteLength", 0.005f, down, 0.0f, "0s" },
        { &p.velocityUpperBoundKnob, &p.velocityUpperBoundLabel, "velocityUpperBound", 100.0f, up, 101.0f, "101" },
        { &p.velocityUpperBoundKnob, &p.velocityUpperBoundLabel, "velocityUpperBound", 100.0f, pageUp, 110.0f, "110" },
        { &p.velocityLowerBoundKnob, &p.velocityLowerBoundLabel, "velocityLowerBound", 50.0f, down, 49.0f, "49" },
        { &p.velocityLowerBoundKnob, &p.velocityLowerBoundLabel, "velocityLowerBound", 50.0f, home, 1.0f, "1" },
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String (c.id) + " from " + juce::String (c.from) + " key " + juce::String (c.key);
        // Both bounds are opened wide before each case. Left where an earlier case put them, one
        // bound could push the other, and the second write would break the count of one below.
        setPlain ("velocityLowerBound", 1.0f);
        setPlain ("velocityUpperBound", 127.0f);
        setPlain (c.id, c.from);
        // Places the knob without running its callback, so that the key press is what sets the
        // callback off.
        c.knob->setValue (c.from, juce::dontSendNotification);
        c.knob->grabKeyboardFocus();
        ASSERT_TRUE (c.knob->hasKeyboardFocus (false)) << label;
        // Drops whatever the set-up sent to the host, so the counts below belong to the key alone.
        // It has to come after the last setPlain().
        host.reset();

        EXPECT_TRUE (press (c.key)) << label;
        // Compared with a tolerance because steps such as 0.25 + 0.01 have no exact binary value.
        EXPECT_NEAR (raw (c.id), c.to, 1.0e-5f) << label;
        EXPECT_NEAR (c.knob->getValue(), c.to, 1.0e-5) << label;
        EXPECT_EQ (c.readout->getText(), c.text) << label;
        EXPECT_EQ (writesTo (c.id), 1) << label;
        // Together with the line above: one write to the knob's own parameter and none to another.
        EXPECT_EQ (host.total, 1) << label;
    }

    // The velocity bounds keep each other in order, as when dragged.
    setPlain ("velocityUpperBound", 80.0f);
    p.velocityUpperBoundKnob.setValue (80.0, juce::dontSendNotification);
    setPlain ("velocityLowerBound", 75.0f);
    p.velocityLowerBoundKnob.setValue (75.0, juce::dontSendNotification);
    p.velocityLowerBoundKnob.grabKeyboardFocus();
    // 75 + 10 = 85 passes the upper bound of 80, so the upper bound is carried up to 85 as well.
    press (juce::KeyPress::pageUpKey);
    EXPECT_EQ (raw ("velocityLowerBound"), 85.0f);
    EXPECT_EQ (raw ("velocityUpperBound"), 85.0f);
    EXPECT_EQ (p.velocityUpperBoundLabel.getText(), "85");

    p.velocityUpperBoundKnob.grabKeyboardFocus();
    // The same the other way: the upper bound drops from 85 to 1 and takes the lower bound down
    // with it.
    press (juce::KeyPress::homeKey);
    EXPECT_EQ (raw ("velocityUpperBound"), 1.0f);
    EXPECT_EQ (raw ("velocityLowerBound"), 1.0f);

    // Keys a knob has no use for go on to the host.
    host.reset();
    for (const auto c : juce::String ("a z"))
        EXPECT_FALSE (press ((int) c, {}, c)) << "knob took '" << (char) c << "'";
    // Up alone is a step, but with Ctrl held it is not the knob's key and must be left to the
    // host.
    EXPECT_FALSE (press (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (host.total, 0);
}

TEST_F (KeyboardOperationTest, PitchClassKeysMoveFromCAndSwitchAsAClickDoes)
{
    if (! openWindow())
        return;

    auto& p = panel();
    // Starts two places earlier in the Tab order, so that the keyboard is entered by Tab, past the
    // highest note. Entered so, its focus is on C.
    p.lowerLimitSelector.grabKeyboardFocus();
    press (juce::KeyPress::tabKey);
    press (juce::KeyPress::tabKey);
    ASSERT_EQ (focusedControlName(), "keySelector");

    struct Step
    {
        int key;
        const char* switchedOn; // nullptr: nothing switches
    };

    // The arrows go by semitone, black keys included: C, then C#, then past D to D#. Moving writes
    // nothing to the host; Space or Enter writes one parameter.
    const Step steps[] {
        { juce::KeyPress::spaceKey, "C_Bool" },
        { juce::KeyPress::rightKey, nullptr },
        { juce::KeyPress::returnKey, "C#_Bool" },
        { juce::KeyPress::rightKey, nullptr },
        { juce::KeyPress::rightKey, nullptr },
        { juce::KeyPress::spaceKey, "D#_Bool" },
    };

    for (const auto& s : steps)
    {
        host.reset();
        EXPECT_TRUE (press (s.key));
        EXPECT_EQ (host.total, s.switchedOn == nullptr ? 0 : 1);

        if (s.switchedOn != nullptr)
        {
            EXPECT_EQ (raw (s.switchedOn), 1.0f) << s.switchedOn;
        }
    }

    // The keyboard's octave begins at note 72, so C, C# and D# are 72, 73 and 75. This checks that
    // the drawn keys follow the parameters.
    EXPECT_EQ ((std::vector<int> { 72, 73, 75 }), keysDown());

    // Left stops at C, Right at B; the same key twice switches back off.
    for (int i = 0; i < 14; ++i)
        press (juce::KeyPress::leftKey);
    // From D# three Lefts reach C and the other eleven must hold there. C was switched on above,
    // so this press switches it off.
    press (juce::KeyPress::spaceKey);
    EXPECT_EQ (raw ("C_Bool"), 0.0f);

    for (int i = 0; i < 14; ++i)
        press (juce::KeyPress::rightKey);
    // Eleven Rights lead from C to B, note 83, and the last three must not wrap round to C.
    press (juce::KeyPress::returnKey);
    EXPECT_EQ (raw ("B_Bool"), 1.0f);
    EXPECT_EQ ((std::vector<int> { 73, 75, 83 }), keysDown());

    EXPECT_FALSE (press ((int) 'a', {}, 'a'));
    EXPECT_EQ (focusedControlName(), "keySelector");
}

TEST_F (KeyboardOperationTest, NoteButtonOpensItsKeyboardAndChoosesTheFocusedNote)
{
    if (! openWindow())
        return;

    auto& p = panel();
    auto& button = p.lowerLimitSelector;
    button.grabKeyboardFocus();

    // Opened by Enter or Space, starting at the limit (C3, 60); Escape
    // closes it and changes nothing.
    for (const auto opener : { juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
    {
        host.reset();
        EXPECT_TRUE (press (opener));
        ASSERT_TRUE (p.lowerKeyboardShown);
        EXPECT_TRUE (p.lowerLimitKeyboard.isVisible());
        EXPECT_EQ (p.keys.focusedRangeNote, 60);
        // Moves the focus an octave up, to 72, so that Escape has a choice to throw away. Without
        // this the unchanged limit below would prove little.
        press (juce::KeyPress::upKey);
        EXPECT_TRUE (press (juce::KeyPress::escapeKey));
        EXPECT_FALSE (p.lowerKeyboardShown);
        EXPECT_FALSE (p.lowerLimitKeyboard.isVisible());
        EXPECT_TRUE (button.hasKeyboardFocus (false));
        EXPECT_EQ (raw ("noteRangeLowerLimit"), 60.0f);
        EXPECT_EQ (host.total, 0);
    }

    struct Case
    {
        std::vector<int> moves;
        int note;
        const char* name;
    };

    const auto l = juce::KeyPress::leftKey, r = juce::KeyPress::rightKey, u = juce::KeyPress::upKey,
               d = juce::KeyPress::downKey;

    // Each case starts from the limit the one before it chose. Left and Right move a semitone, Up
    // and Down an octave. The first goes 60, 61, 73, 61, 49, 48; the last goes from 127 down to
    // 124, then 112 and 100.
    const Case cases[] {
        { { r, u, d, d, l }, 48, "C2" },
        { { d, d, d, d, d, d }, 0, "C#-2" }, // held at note 0; the limit itself starts at 1
        { { u, u, u, u, u, u, u, u, u, u, u, r }, 127, "G8" },
        { { l, l, l, d, d }, 100, "E6" },
    };

    for (const auto& c : cases)
    {
        host.reset();
        press (juce::KeyPress::returnKey);
        ASSERT_TRUE (p.lowerKeyboardShown);

        for (const auto move : c.moves)
        {
            EXPECT_TRUE (press (move));
            // Scrolled so that the focused note can be seen.
            const auto area = p.lowerLimitKeyboard.getRectangleForKey (p.keys.focusedRangeNote);
            EXPECT_GT (area.getCentreX(), 0.0f) << c.name;
            EXPECT_LT (area.getCentreX(), (float) p.lowerLimitKeyboard.getWidth()) << c.name;
        }

        EXPECT_TRUE (press (juce::KeyPress::returnKey));
        EXPECT_FALSE (p.lowerKeyboardShown) << c.name;
        EXPECT_EQ (button.noteNameLabel.getText(), c.name);
        // The whole trip over the keys costs one write, made when Enter chooses the note.
        EXPECT_EQ (writesTo ("noteRangeLowerLimit"), 1) << c.name;
        EXPECT_TRUE (button.hasKeyboardFocus (false));
    }

    // Closed, the arrows are not the button's.
    EXPECT_FALSE (press (juce::KeyPress::upKey));
}

TEST_F (KeyboardOperationTest, TabOntoTheSeedStartsAnEditThatEnterAppliesAndEscapeCancels)
{
    if (! openWindow())
        return;

    auto& field = panel().seedEntry.seedLabel;

    press (juce::KeyPress::tabKey);
    ASSERT_TRUE (field.isBeingEdited());
    type ("77");
    // Typed text stays in the field's editor; the parameter is written when the edit is applied.
    EXPECT_EQ (host.total, 0);
    press (juce::KeyPress::returnKey);
    EXPECT_FALSE (field.isBeingEdited());
    EXPECT_EQ (raw ("noiseGenerationSeed"), 77.0f);
    EXPECT_EQ (field.getText(), "77");
    EXPECT_EQ (focusedControlName(), "seed");

    // Enter on the field opens it again; Escape throws the edit away.
    host.reset();
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (field.isBeingEdited());
    type ("99");
    press (juce::KeyPress::escapeKey);
    EXPECT_FALSE (field.isBeingEdited());
    EXPECT_EQ (field.getText(), "77");
    EXPECT_EQ (host.total, 0);

    // Space opens it too; Tab away applies the edit, as leaving it by mouse does.
    ASSERT_EQ (focusedControlName(), "seed");
    press (juce::KeyPress::spaceKey);
    ASSERT_TRUE (field.isBeingEdited());
    type ("300");
    // One press does both: it applies the edit and moves on to the next control.
    press (juce::KeyPress::tabKey);
    EXPECT_EQ (raw ("noiseGenerationSeed"), 300.0f);
    EXPECT_EQ (focusedControlName(), "notesPerSecond");
}

TEST_F (KeyboardOperationTest, KeysGoToTheHostWhileNoControlHasFocus)
{
    if (! openWindow())
        return;

    // Two states without a focused control: nothing focused at all (nullptr), and focus on the
    // panel itself.
    for (auto* holder : { static_cast<juce::Component*> (nullptr), static_cast<juce::Component*> (&panel()) })
    {
        juce::Component::unfocusAllComponents();
        if (holder != nullptr)
            holder->grabKeyboardFocus();

        // Most of these do something in a focused control: Space and Enter open the seed or a note
        // keyboard, Up and Home move a knob, Escape cancels. Here they must all be refused, or the
        // host would lose its own shortcuts.
        for (const auto key : { (int) ' ', (int) 'a', juce::KeyPress::upKey, juce::KeyPress::returnKey,
                                juce::KeyPress::escapeKey, juce::KeyPress::homeKey })
            EXPECT_FALSE (press (key, {}, key == ' ' || key == 'a' ? (juce::juce_wchar) key : 0))
                << "key " << key << (holder == nullptr ? " with nothing focused" : " with the panel focused");
    }

    EXPECT_EQ (host.total, 0);
    EXPECT_FALSE (panel().lowerKeyboardShown || panel().upperKeyboardShown);
}

TEST_F (KeyboardOperationTest, FocusMarkShowsAfterKeysOnlyAndAMousePressHidesIt)
{
    if (! openWindow())
        return;

    auto& p = panel();
    // The picture without a mark, taken before any key or click; the later snapshots are compared
    // with it.
    const auto atRest = snapshot();
    const auto mint = juce::Colour (0xff7bbc8b);

    // Clicking a knob shows no mark, and takes no focus from the host.
    clickAt ({ 340.0f, 100.0f });
    EXPECT_EQ (differingPixels (atRest, snapshot()), 0) << "a click showed a mark";
    EXPECT_EQ (focusedControlName(), "none");

    // Tab to the knob: a mint outline around it, nothing else changed.
    p.seedEntry.seedLabel.grabKeyboardFocus();
    press (juce::KeyPress::tabKey);
    ASSERT_EQ (focusedControlName(), "notesPerSecond");
    const auto marked = snapshot();
    // The outline's top edge covers rows 68 and 69 above the knob, and its left edge passes x =
    // 301. The exact colour is expected, so a blended or shifted line fails here.
    EXPECT_EQ (marked.getPixelAt (340, 68), mint);
    EXPECT_EQ (marked.getPixelAt (340, 69), mint);
    EXPECT_EQ (marked.getPixelAt (301, 100), mint);
    EXPECT_GT (differingPixels (atRest, marked), 200);

    // A mouse press anywhere takes the mark away; the keys bring it back.
    clickAt ({ 30.0f, 350.0f });
    EXPECT_FALSE (p.keys.isMarkShowing());
    // No pixel may differ, so this also shows that the click and the Tab before it left every
    // control looking as it did.
    EXPECT_EQ (differingPixels (atRest, snapshot()), 0) << "the mark stayed after a click";

    // On the pitch-class keyboard the mark lies round the focused key.
    p.keySelector.accessibleKeys[0]->grabKeyboardFocus();
    press (juce::KeyPress::rightKey);
    press (juce::KeyPress::rightKey);
    const auto onD = snapshot();
    // Two Rights from C reach D, note 74. Its rectangle is in the keyboard's own coordinates, and
    // the translation brings it into those of the snapshot.
    const auto d = p.keySelector.getRectangleForKey (74).translated (161.0f, 172.0f);
    EXPECT_EQ (onD.getPixelAt ((int) d.getCentreX(), (int) d.getBottom() - 1), mint);
    // The key's centre must look as it did at rest: the mark is an outline along the edge and does
    // not fill the key.
    EXPECT_EQ (onD.getPixelAt ((int) d.getCentreX(), (int) d.getCentreY()), atRest.getPixelAt ((int) d.getCentreX(), (int) d.getCentreY()));
}
