// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"
#include "editor/zoomSetting.h"
#include "engine/ExactlyEqual.h"
#include "engine/NoteQuantiser.h"

#include <string>

// The test programs run with a scratch XDG_CONFIG_HOME (tests/support/TestMain.cpp),
// so the settings file here is never the user's.
class WindowMenuTest : public EditorFixture
{
protected:
    // Deletes the whole settings folder, so each test starts as on a first run and a test that
    // needs a file must create the folder first.
    void SetUp() override
    {
        EditorFixture::SetUp();
        settings = zoomSetting::defaultFile();
        settings.getParentDirectory().deleteRecursively();
    }

    void TearDown() override
    {
        EditorFixture::TearDown();
        // Write permission is given back through the whole folder first, because a read-only tree
        // may refuse to be deleted and would leak into the next test.
        settings.getParentDirectory().setReadOnly (false, true);
        settings.getParentDirectory().deleteRecursively();
    }

    /** Opens the editor with no screen limit on its size. */
    void openUnlimited()
    {
        // The editor has to exist before its availableArea can be replaced, so this lifts the
        // limit only for zooms set afterwards. An empty rectangle stands for no limit.
        openEditor();
        editor->availableArea = []
        { return juce::Rectangle<int>(); };
    }

    /** The switches that are on, as pitch-class names in the order C to B. */
    std::string switchesOn()
    {
        // Reads the parameters, while keysShown() reads the keyboard. Both give the same format,
        // so a test can hold the two against one expected string.
        std::string text;
        for (int pc = 0; pc < 12; ++pc)
            if (exactlyEqual (raw (NoteQuantiser::pitchClassIds[(size_t) pc]), 1.0f))
                text += (text.empty() ? "" : " ") + std::string (scaleSets::pitchClassName (pc));
        return text;
    }

    /** The keys the pitch-class keyboard shows down, as names. */
    std::string keysShown()
    {
        std::string text;
        // The keyboard's lowest C is note 72, so taking 72 off gives the pitch class: 81 becomes
        // 9, which is A.
        for (const auto note : keysDown())
            text += (text.empty() ? "" : " ") + std::string (scaleSets::pitchClassName (note - 72));
        return text;
    }

    /** Every parameter value but the twelve switches. */
    std::map<juce::String, float> otherParameters()
    {
        // Keyed by ID so that two snapshots compare with ==. loadSaveState is among them, so a
        // menu item that raised that flag would show up too.
        std::map<juce::String, float> values;
        for (auto* p : processor->getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                if (! withId->paramID.endsWith ("_Bool"))
                    values[withId->paramID] = p->getValue();
        return values;
    }

    // A name that is not found gives -1 and records no failure here.
    static int scaleNamed (const char* name)
    {
        for (int s = 0; s < scaleSets::numScales(); ++s)
            if (juce::String (scaleSets::scaleName (s)) == name)
                return s;
        return -1;
    }

    /** The ticked items of the menu, by text, sub-menus included. */
    static std::string tickedItems (const juce::PopupMenu& menu)
    {
        std::string ticked;
        // The iterator starts before the first item, so next() has to run before getItem(). The
        // second argument makes it go down into sub-menus, where ticks would otherwise be missed.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().isTicked)
                ticked += (ticked.empty() ? "" : ", ") + it.getItem().text.toStdString();
        return ticked;
    }

    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }

    juce::File settings;
};

TEST_F (WindowMenuTest, EachZoomScalesTheWindowThePanelAndEveryWidget)
{
    openUnlimited();

    for (const auto percent : zoomSetting::steps)
    {
        const auto scale = (float) percent / 100.0f;
        editor->setZoom (percent);

        EXPECT_EQ (editor->getZoom(), percent) << "setZoom (" << percent << ")";
        // The size comes from the unscaled 488 x 364: at 125 % it is 610 x 455, at 175 % it is 854
        // x 637.
        EXPECT_EQ (editor->getWidth(), juce::roundToInt (488 * scale)) << "editor width at " << percent << " %";
        EXPECT_EQ (editor->getHeight(), juce::roundToInt (364 * scale)) << "editor height at " << percent << " %";
        // The panel keeps its unscaled bounds at every zoom and only its transform changes, so the
        // widgets inside need no new layout.
        EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 488, 364)) << "panel bounds at " << percent << " %";
        EXPECT_EQ (panel().getTransform(), juce::AffineTransform::scale (scale)) << "panel transform at " << percent << " %";

        for (auto* child : panel().getChildren())
        {
            // Maps the widget's own rectangle through the panel's transform into the editor. As
            // the panel sits at 0, 0, the result must be the widget's bounds times the scale, give
            // or take float rounding.
            const auto inEditor = editor->getLocalArea (child, child->getLocalBounds().toFloat());
            const auto expected = child->getBounds().toFloat() * scale;
            EXPECT_NEAR (inEditor.getX(), expected.getX(), 1.0e-3f) << child->getName() << " at " << percent << " %";
            EXPECT_NEAR (inEditor.getY(), expected.getY(), 1.0e-3f) << child->getName() << " at " << percent << " %";
            EXPECT_NEAR (inEditor.getWidth(), expected.getWidth(), 1.0e-3f) << child->getName() << " at " << percent << " %";
            EXPECT_NEAR (inEditor.getHeight(), expected.getHeight(), 1.0e-3f) << child->getName() << " at " << percent << " %";
        }
    }

    // A percentage that is not one of the steps gives 100, not the nearest step, which would be
    // 125.
    editor->setZoom (130);
    EXPECT_EQ (editor->getZoom(), 100) << "setZoom: a zoom that is no step";
}

TEST_F (WindowMenuTest, ABadOrMissingSettingsFileGives100AndIsLeftAlone)
{
    openEditor();
    EXPECT_EQ (editor->getZoom(), 100) << "no settings file";
    EXPECT_FALSE (settings.exists()) << "opening the editor wrote " << settings.getFullPathName();
    // The editor must be destroyed here, so that the next openEditor() builds a new one that looks
    // at the settings file again.
    editor.reset();

    // Covers an empty file, text that is not XML, numbers that are no step, values that are not
    // plain numbers, and a wrong root element. "150px" matters because JUCE's getIntValue() reads
    // it as 150, so a lenient parse would accept it.
    const char* const contents[] {
        "",
        "zoom=200",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"130\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"2000\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"-150\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"150px\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoom\" val=\"huge\"/></PROPERTIES>",
        "<?xml version=\"1.0\"?><OTHER><VALUE name=\"zoom\" val=\"150\"/></OTHER>",
    };

    for (const auto* content : contents)
    {
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText (content));
        // Taken after the test's own write. Comparing the time as well as the text also catches a
        // rewrite with identical content.
        const auto before = settings.getLastModificationTime();

        EXPECT_EQ (zoomSetting::read (settings), 100) << "zoomSetting::read of a settings file holding: " << content;
        openEditor();
        EXPECT_EQ (editor->getZoom(), 100) << "settings file holding: " << content;
        editor.reset();

        EXPECT_EQ (settings.loadFileAsString(), content) << "settings file rewritten; it held: " << content;
        EXPECT_EQ (settings.getLastModificationTime(), before) << "settings file touched; it held: " << content;
    }

    // Unreadable: a folder where the file should be.
    settings.deleteFile();
    // A folder can take this name only once the last round's file has been deleted.
    ASSERT_TRUE (settings.createDirectory());
    openEditor();
    EXPECT_EQ (editor->getZoom(), 100) << "settings file that is a folder";
    editor.reset();
    EXPECT_TRUE (settings.isDirectory()) << "settings folder replaced";
}

TEST_F (WindowMenuTest, AChosenZoomIsRememberedForTheNextWindowAndNotInTheState)
{
    openUnlimited();
    // The baseline is saved before the choice. The zoom belongs to the user's settings, so the
    // state must come out byte for byte the same afterwards.
    const auto state = savedState();

    ASSERT_TRUE (editor->menu.perform (windowMenu::zoomItem (150)));
    EXPECT_EQ (editor->getZoom(), 150) << "menu item 150 %";
    // The file must hold the choice at once, while the editor is still open, not only when it
    // closes.
    EXPECT_EQ (zoomSetting::read (settings), 150) << "zoomSetting::read after choosing 150 %";
    EXPECT_EQ (savedState(), state) << "choosing a zoom changed the saved state";
    EXPECT_EQ (host.total, 0) << "choosing a zoom wrote a parameter";
    editor.reset();

    openEditor();
    EXPECT_EQ (editor->getZoom(), 150) << "a new editor after choosing 150 %";
    // 488 x 1.5 is 732 and 364 x 1.5 is 546.
    EXPECT_EQ (editor->getWidth(), 732) << "a new editor's width at 150 %";
    EXPECT_EQ (editor->getHeight(), 546) << "a new editor's height at 150 %";

    // chooseZoom() remembers the zoom for later editors; setZoom() leaves the settings file alone,
    // as the clamping test checks.
    editor->chooseZoom (100);
    editor.reset();
    openEditor();
    EXPECT_EQ (editor->getZoom(), 100) << "a new editor after choosing 100 %";
}

TEST_F (WindowMenuTest, AZoomIsClampedToWhatTheScreenHolds)
{
    struct row
    {
        int width, height;
        float hostScale;
        int asked, expected;
    };

    // The expected zoom is the largest step, no higher than the one asked for, whose size times
    // the host scale fits both ways. In 800 x 600, 200 % needs a width of 976 and 175 % needs 854,
    // but 150 % is 732 x 546 and fits. Where nothing fits, 100 % stays.
    const row rows[] {
        { 800, 600, 1.0f, 200, 150 }, // 854 x 637 at 175 % is too wide
        { 1000, 800, 1.0f, 200, 200 },
        { 1000, 800, 1.0f, 125, 125 }, // never above the step asked for
        { 976, 728, 1.0f, 200, 200 }, // exactly the size at 200 %
        { 975, 728, 1.0f, 200, 175 },
        { 800, 600, 1.5f, 200, 100 }, // 125 % is 915 x 682 at the host's 1.5
        { 900, 2000, 1.5f, 200, 100 }, // too wide only at the host's scale
        { 2000, 600, 1.5f, 200, 100 }, // too high only at the host's scale
        { 300, 200, 1.0f, 200, 100 }, // never below 100 %
    };

    openEditor();

    for (const auto& r : rows)
    {
        // The row is captured by value because the editor keeps this function after the loop's
        // turn is over.
        editor->availableArea = [r]
        { return juce::Rectangle<int> (r.width, r.height); };
        // The scale is set before the zoom is asked for, so setZoom() clamps against this row's
        // area and scale and not the previous row's.
        editor->setScaleFactor (r.hostScale);
        editor->setZoom (r.asked);
        EXPECT_EQ (editor->getZoom(), r.expected) << "setZoom (" << r.asked << ") in " << r.width << " x " << r.height
                                                  << " at host scale " << r.hostScale;
    }

    // A host scale that grows shrinks a zoom that no longer fits.
    editor->availableArea = []
    { return juce::Rectangle<int> (1000, 800); };
    editor->setScaleFactor (1.0f);
    editor->setZoom (200);
    // At a host scale of 2 even 125 % would be 1220 wide, while 100 % is 976 x 728 and fits, so
    // the zoom must drop without a new call to setZoom().
    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->getZoom(), 100) << "setScaleFactor (2) at 200 % in 1000 x 800";
    // A clamped zoom is not saved, or one visit to a small screen would replace the zoom the user
    // chose.
    EXPECT_FALSE (settings.exists()) << "clamping wrote the settings file";
}

TEST_F (WindowMenuTest, ScalesAndRootsWriteExactlyTheSwitches)
{
    openEditor();
    const auto others = otherParameters();
    const auto dorian = scaleNamed ("Dorian");

    struct row
    {
        std::vector<int> items;
        const char* switches;
        // Counts only switches that change: one that is already right must not be written again.
        int writes;
    };

    // A root chosen before any scale writes nothing, so D then Dorian costs 7. Dorian first turns
    // on 7 for C; moving to D turns D# and A# off and E and B on, 4 more, hence 11. Whole tone
    // turns on 6, and from C# swaps all 12, hence 18. Chromatic turns 12 on and clearing turns
    // them off, hence 24.
    const row rows[] {
        { { windowMenu::rootItem (2), windowMenu::scaleItem (dorian) }, "C D E F G A B", 7 },
        { { windowMenu::scaleItem (dorian), windowMenu::rootItem (2) }, "C D E F G A B", 11 }, // C dorian, then from D
        { { windowMenu::rootItem (7), windowMenu::scaleItem (scaleNamed ("Blues")) }, "C C# D F G A#", 6 },
        { { windowMenu::scaleItem (scaleNamed ("Whole tone")), windowMenu::rootItem (1) }, "C# D# F G A B", 18 },
        { { windowMenu::rootItem (9), windowMenu::scaleItem (scaleNamed ("Chromatic")), windowMenu::noScaleItem }, "", 24 },
    };

    for (const auto& r : rows)
    {
        // The chosen root and scale go with the editor, so each row starts from C with no scale.
        // The switches are cleared before the new editor opens and reads them.
        editor.reset();
        for (const auto* id : NoteQuantiser::pitchClassIds)
            setPlain (id, 0.0f);
        openEditor();
        // Clearing the switches may have notified the host, so the count starts after it.
        host.reset();

        for (const auto item : r.items)
            ASSERT_TRUE (editor->menu.perform (item)) << "menu item " << item;

        EXPECT_EQ (switchesOn(), r.switches) << "switches after the menu items for " << r.switches;
        EXPECT_EQ (keysShown(), r.switches) << "keys shown after the menu items for " << r.switches;
        EXPECT_EQ (host.total, r.writes) << "host notifications for " << r.switches;
        EXPECT_EQ (otherParameters(), others) << "a parameter other than a switch changed for " << r.switches;
    }
}

TEST_F (WindowMenuTest, ShiftsRotateTheSwitchesAndTheTicksFollow)
{
    openEditor();
    editor->menu.perform (windowMenu::rootItem (2));
    editor->menu.perform (windowMenu::scaleItem (scaleNamed ("Dorian")));
    EXPECT_EQ (tickedItems (editor->menu.build (100, 200)), "100 %, D, Dorian") << "ticks for D dorian";

    editor->menu.perform (windowMenu::shiftUpItem);
    EXPECT_EQ (switchesOn(), "C C# D# F F# G# A#") << "D dorian shifted up";
    EXPECT_EQ (keysShown(), "C C# D# F F# G# A#") << "keys after D dorian shifted up";
    // D# dorian has the same notes as C# major, so the ticks show that the chosen scale is kept
    // and its root moves with the shift.
    EXPECT_EQ (tickedItems (editor->menu.build (100, 200)), "100 %, D#, Dorian") << "ticks for D dorian shifted up";

    // The first step returns to D dorian; the second goes a semitone below it, to C#.
    editor->menu.perform (windowMenu::shiftDownItem);
    editor->menu.perform (windowMenu::shiftDownItem);
    EXPECT_EQ (switchesOn(), "C# D# E F# G# A# B") << "D dorian shifted down";
    EXPECT_EQ (tickedItems (editor->menu.build (100, 200)), "100 %, C#, Dorian") << "ticks for D dorian shifted down";

    // A set that is no scale turns as a whole; B wraps round to C.
    editor->menu.perform (windowMenu::noScaleItem);
    setPlain ("B_Bool", 1.0f);
    setPlain ("D_Bool", 1.0f);
    host.reset();
    editor->menu.perform (windowMenu::shiftUpItem);
    EXPECT_EQ (switchesOn(), "C D#") << "B D shifted up";
    EXPECT_EQ (keysShown(), "C D#") << "keys after B D shifted up";
    // B and D go off, C and D# go on: four changes, and nothing for the eight switches that stay
    // off.
    EXPECT_EQ (host.total, 4) << "host notifications for shifting B D up";
}

TEST_F (WindowMenuTest, AtDoubleZoomThePanelIsTheSamePictureScaled)
{
    // The limit has to be off, or a small virtual display would clamp the 200 % picture.
    openUnlimited();
    const auto atFull = editor->createComponentSnapshot (editor->getLocalBounds());
    editor->setZoom (200);
    const auto atDouble = editor->createComponentSnapshot (editor->getLocalBounds());
    ASSERT_EQ (atDouble.getWidth(), 976) << "snapshot width at 200 %";

    // Brought back to 488 x 364 so that both pictures compare pixel by pixel. Text and edges are
    // smoothed differently at the two sizes, so the test sets limits and does not ask for
    // equality.
    const auto shrunk = atDouble.rescaled (488, 364, juce::Graphics::highResamplingQuality);
    double difference = 0.0;
    int farOff = 0;

    for (int y = 0; y < 364; ++y)
    {
        for (int x = 0; x < 488; ++x)
        {
            const auto a = atFull.getPixelAt (x, y), b = shrunk.getPixelAt (x, y);
            const auto d = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                           + std::abs (a.getBlue() - b.getBlue());
            difference += d;
            // The sum over three channels runs from 0 to 765, so more than 96 means over 32 per
            // channel on average.
            farOff += d > 96 ? 1 : 0;
        }
    }

    const auto meanDifference = difference / (488.0 * 364.0 * 3.0);
    EXPECT_LT (meanDifference, 1.0) << "mean colour difference between 100 % and 200 % halved";
    // Catches what the mean hides: 1000 pixels each off by 300 give a mean of only about 0.56, yet
    // are twice this limit. 500 is under 0.3 % of the 177632 pixels.
    EXPECT_LT (farOff, 500) << "pixels far off between 100 % and 200 % halved";
}
