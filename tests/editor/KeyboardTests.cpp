// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"
#include "engine/ExactlyEqual.h"

namespace
{
    // Entry k belongs to note 72 + k, so "E_Bool" at index 4 is the switch of note 76. The order
    // matters: expectKeysMatchSwitches() turns an index into a note, and the first test compares
    // this list entry by entry with the selector's own.
    const char* const pitchClassIds[] { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                                        "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" };
}

// Ties the two sides of the selector together: parameter values read through raw() and the lit
// notes reported by keysDown(). The tests open the editor before touching keys(), because the
// keyboard belongs to the panel.
class KeyboardTest : public EditorFixture
{
protected:
    keyboard& keys() { return panel().keySelector; }

    /** True when every key shows exactly its switch. */
    void expectKeysMatchSwitches()
    {
        // Notes are collected in ascending order and compared as a whole list, so a missing key,
        // an extra key or a different order fails. With E and G switched on the list is { 76, 79
        // }.
        std::vector<int> on;
        for (int k = 0; k < 12; ++k)
            if (exactlyEqual (raw (pitchClassIds[k]), 1.0f))
                on.push_back (72 + k);

        EXPECT_EQ (keysDown(), on);
    }
};

TEST_F (KeyboardTest, OpensShowingTheSwitchesThatAreOn)
{
    openEditor();
    EXPECT_TRUE (keysDown().empty());
    // The editor goes away before the switches change, so the second opening has to pick the
    // values up from the parameters instead of following live changes.
    editor.reset();

    for (const auto* id : pitchClassIds)
        setPlain (id, 1.0f);
    // Forgets the twelve writes made above, so that the total checked below covers just what
    // opening the editor causes.
    host.reset();

    openEditor();
    std::vector<int> all;
    for (int note = 72; note < 84; ++note)
        all.push_back (note);

    EXPECT_EQ (keysDown(), all);
    EXPECT_EQ (host.total, 0);

    // The lists and maps the state pickup relies on.
    ASSERT_EQ (keys().pitchClassIds.size(), 12u);
    // Walks in step with the ids, so the three lookups are checked against the same note and
    // parameter for every switch.
    auto note = 72;
    for (const auto& id : keys().pitchClassIds)
    {
        EXPECT_EQ (id, pitchClassIds[note - 72]);
        EXPECT_EQ (keys().noteById.at (id), note);
        EXPECT_EQ (keys().parameterById.at (id), &parameter (id));
        EXPECT_EQ (keys().parameterByNote.at (note), &parameter (id));
        ++note;
    }
    // Note 84 is the C one past the last switch, 72 + 12, and must have no parameter attached.
    EXPECT_EQ (keys().parameterByNote.count (84), 0u);
}

TEST_F (KeyboardTest, EachClickFlipsOneKeyAndWritesOnlyItsSwitch)
{
    openEditor();
    // A skip raised inside a helper leaves just that helper, so the test body has to return by
    // itself.
    if (! showOnScreenOrSkip())
        return;

    for (int note = 72; note < 84; ++note)
    {
        const auto* id = pitchClassIds[note - 72];
        auto& k = keys();
        const auto at = onKey (k, note);
        // Proves that the point hits the intended key before clicking; otherwise a miss would look
        // like a wrong switch.
        ASSERT_EQ (k.getNoteAndVelocityAtPosition (at).note, note);

        // The first click turns the key on and the second turns it off again, so the next key
        // starts with all switches off.
        for (const auto expected : { 1.0f, 0.0f })
        {
            // Counts start afresh for each click. One write to this id together with a total of
            // one shows that no other parameter was touched.
            host.reset();
            k.mouseDown (mouseAt (k, at, true));
            k.mouseUp (mouseAt (k, at, false)); // the release does not undo the press

            EXPECT_EQ (raw (id), expected) << id;
            EXPECT_EQ (writesTo (id), 1) << id;
            EXPECT_EQ (host.total, 1) << id;
            expectKeysMatchSwitches();
        }
    }
}

TEST_F (KeyboardTest, NoKeyIsPlayedByTheBaseKeyboard)
{
    openEditor();
    auto& k = keys();
    // One event serves all notes, because the note under test is passed as an argument and not
    // derived from the position.
    const auto e = mouseAt (k, { 10.0f, 35.0f }, true);

    // The base keyboard plays a key only when one of these says yes.
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_FALSE (k.mouseDraggedToKey (note, e)) << note;
        EXPECT_FALSE (k.mouseDownOnKey (note, e)) << note;
    }

    // Compares keys with switches rather than expecting no lit key, so the check holds whether or
    // not the direct calls above flip a switch.
    expectKeysMatchSwitches();
}

TEST_F (KeyboardTest, DraggingOverKeysChangesNothingButTheClickedKey)
{
    openEditor();
    if (! showOnScreenOrSkip())
        return;

    auto& k = keys();

    // Press E, drag across G, C# and back past E, release on A.
    host.reset();
    k.mouseDown (mouseAt (k, onKey (k, 76), true));
    // Coming back over E (76) is the telling step: if dragging counted as a click, E would be
    // switched off again and the write total would exceed one.
    for (const auto note : { 79, 73, 76, 81 })
    {
        k.mouseDrag (mouseAt (k, onKey (k, note), true));
        expectKeysMatchSwitches();
    }
    k.mouseUp (mouseAt (k, onKey (k, 81), false));
    // The exit lies outside the keyboard's 286 by 41 area, so leaving with the mouse is covered
    // too.
    k.mouseExit (mouseAt (k, { 400.0f, 400.0f }, false));

    EXPECT_EQ (raw ("E_Bool"), 1.0f);
    EXPECT_EQ (host.total, 1);
    expectKeysMatchSwitches();

    // Switched off again by a click followed by a drag: still consistent.
    k.mouseDown (mouseAt (k, onKey (k, 76), true));
    // E was left on above, so the press turns it off, and the drag to F (77) must not turn F on in
    // exchange.
    k.mouseDrag (mouseAt (k, onKey (k, 77), true));
    k.mouseUp (mouseAt (k, onKey (k, 77), false));
    EXPECT_EQ (raw ("E_Bool"), 0.0f);
    expectKeysMatchSwitches();
}

TEST_F (KeyboardTest, TheComputerKeyboardPlaysNothing)
{
    openEditor();
    auto& k = keys();

    EXPECT_FALSE (k.getWantsKeyboardFocus());

    // These are the characters JUCE's MidiKeyboardComponent maps to notes by default. Calling the
    // handlers directly tests them even though the component does not ask for focus.
    for (const auto c : juce::String ("awsedftgyhujkolp;"))
        EXPECT_FALSE (k.keyPressed (juce::KeyPress ((int) c))) << (char) c;

    EXPECT_FALSE (k.keyStateChanged (true));
    k.focusLost (juce::Component::focusChangedByMouseClick);

    EXPECT_TRUE (keysDown().empty());
    EXPECT_EQ (host.total, 0);
}

TEST_F (KeyboardTest, TheKeyWithoutASwitchDoesNothing)
{
    // C is on because 84 is a C as well: code that folded the note into the octave would flip
    // C_Bool, and the checks below would notice.
    setPlain ("C_Bool", 1.0f);
    openEditor();
    host.reset();

    EXPECT_FALSE (keys().mouseDownOnKey (84, mouseAt (keys(), { 290.0f, 35.0f }, true)));
    EXPECT_FALSE (panel().keySelectorState.isNoteOn (1, 84));
    EXPECT_EQ (host.total, 0);
    expectKeysMatchSwitches();
}

TEST_F (KeyboardTest, WhiteKeysShowTheirSwitchAndNoNoteNames)
{
    setPlain ("C_Bool", 1.0f);
    openEditor();
    auto& k = keys();

    juce::Image image (juce::Image::ARGB, k.getWidth(), k.getHeight(), true);
    {
        // The graphics context lives in its own scope, so drawing has ended before any pixel is
        // read.
        juce::Graphics g (image);
        k.paintEntireComponent (g, false);
    }

    const juce::Colour sand (0xffe8c07d);
    const auto white = k.findColour (juce::MidiKeyboardComponent::whiteNoteColourId);

    // C is on, D is off; the bottom of each white key, where the framework
    // would write a note name, is one flat colour.
    for (int y = 30; y < 39; ++y)
        for (int x = 2; x < 40; ++x)
        {
            // White keys are 41 pixels wide, so x covers C from 2 to 39 and 41 + x covers D from
            // 43 to 80, leaving out the separators. ASSERT stops at the first bad pixel instead of
            // reporting hundreds.
            ASSERT_EQ (image.getPixelAt (x, y), sand) << x << "," << y;
            ASSERT_EQ (image.getPixelAt (41 + x, y), white) << x << "," << y;
        }

    // Separators on the left of every white key.
    EXPECT_NE (image.getPixelAt (41, 35), white);
    EXPECT_NE (image.getPixelAt (82, 35), white);
    // The middle of D is plain white in the same row, so the differences at 41 and 82 come from
    // the separators.
    EXPECT_EQ (image.getPixelAt (60, 35), white);
}
