// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"

#include <thread>

namespace
{
    /** What the X server shows of a window, read back through ImageMagick's
        import: the pixels the window really painted, not a fresh rendering. */
    juce::Image captureWindow (juce::Component& window, const juce::File& file)
    {
        const auto id = (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();

        juce::ChildProcess import;
        if (! import.start (juce::StringArray { "import", "-window", "0x" + juce::String::toHexString ((juce::int64) id),
                                                "png:" + file.getFullPathName() })
            || ! import.waitForProcessToFinish (20000)
            || import.getExitCode() != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (file);
    }

    bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (auto y = area.getY(); y < area.getBottom(); ++y)
            for (auto x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

class RestoreRepaint : public EditorFixture
{
};

TEST_F (RestoreRepaint, OpenWindowShowsAStateRestoredFromOutsideWithoutAnyInput)
{
    // A host restores a preset while the window is open and nothing covers
    // it: no expose and no input reaches the window, yet its keys and seed
    // must show the restored values.
    openEditor();
    if (! showOnScreenOrSkip())
        return;

    editor->setTopLeftPosition (40, 40);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);

    const juce::TemporaryFile beforeFile (".png"), afterFile (".png");
    const auto before = captureWindow (*editor, beforeFile.getFile());
    ASSERT_TRUE (before.isValid()) << "could not capture the window with ImageMagick's import";
    ASSERT_EQ (before.getBounds(), editor->getLocalBounds());

    juce::MemoryBlock state;
    {
        SorvadineAudioProcessor other;

        for (auto* id : { "C_Bool", "E_Bool", "G_Bool" })
            other.parameters.getParameter (id)->setValueNotifyingHost (1.0f);

        setPlainValue (other.parameters, "noiseGenerationSeed", 77.0f);
        other.getStateInformation (state);
    }

    // From another thread, as hosts that load presets off the message thread do.
    std::thread restorer ([&]
                          { processor->setStateInformation (state.getData(), (int) state.getSize()); });
    restorer.join();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

    const auto after = captureWindow (*editor, afterFile.getFile());
    ASSERT_TRUE (after.isValid());

    const auto keyboardOrigin = panel().keySelector.getBoundsInParent().getTopLeft();
    const auto whiteKey = [&] (int note)
    {
        const auto key = panel().keySelector.getRectangleForKey (note).toNearestInt();
        return keyboardOrigin + juce::Point<int> (key.getCentreX(), key.getBottom() - 3);
    };

    struct Key
    {
        const char* name;
        int note;
        bool on;
    };
    const Key keys[] { { "C", 72, true }, { "D", 74, false }, { "E", 76, true }, { "G", 79, true }, { "B", 83, false } };

    for (const auto& key : keys)
    {
        const auto at = whiteKey (key.note);
        EXPECT_EQ (before.getPixelAt (at.x, at.y), juce::Colours::white) << key.name << " before the restore";

        if (key.on)
            EXPECT_NE (after.getPixelAt (at.x, at.y), juce::Colours::white) << key.name << " still shown off";
        else
            EXPECT_EQ (after.getPixelAt (at.x, at.y), juce::Colours::white) << key.name << " shown on";
    }

    EXPECT_FALSE (sameArea (before, after, panel().seedEntry.getBoundsInParent())) << "the seed field still shows 1024";
    EXPECT_EQ (panel().seedEntry.seedLabel.getText(), "77");
}
