// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"
#include "tests/host/EventLog.h"
#include "tests/support/Looping.h"

namespace
{
    // Opens and closes the plug-in's window in each hosted format, first twice in a row on one
    // instance, then while a second thread runs blocks. Both tests go through openAndClose, which
    // pumps the message loop so that the window can paint and the closing can settle. The second
    // test also checks that blocks were run and that events came out.
    class Editor : public testing::TestWithParam<PluginHost::Format>
    {
    };

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Opens the plug-in's window on the desktop as a host does, lets it paint, and closes it. */
    void openAndClose (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        // A failed ASSERT leaves just this function; the calling test goes on with its next line.
        ASSERT_NE (editor, nullptr);

        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (400);

        EXPECT_EQ (editor->getWidth(), 488);
        EXPECT_EQ (editor->getHeight(), 364);
        EXPECT_EQ (instance.getActiveEditor(), editor.get());

        editor->setVisible (false);
        editor.reset();
        pumpMessages (100);

        EXPECT_EQ (instance.getActiveEditor(), nullptr);
    }
}

TEST_P (Editor, OpensAndClosesTwice)
{
    auto instance = PluginHost::get().load (GetParam());
    ASSERT_NE (instance, nullptr);

    openAndClose (*instance);
    // The second round shows that closing left the instance able to make a new editor.
    openAndClose (*instance);
}

TEST_P (Editor, OpensAndClosesWhileProcessing)
{
    auto instance = PluginHost::get().load (GetParam(), 48000.0, 256);
    ASSERT_NE (instance, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);
    setPlainValue (*instance, "notesPerSecond", 300.0f);
    setPlainValue (*instance, "E_Bool", 1.0f);
    instance->prepareToPlay (48000.0, 256);

    EventLog log (*instance, playHead, 256);
    int blocks = 0;

    {
        Looping audioThread ([&log]
                             { log.process (256); });

        openAndClose (*instance);
        // Read here because audioThread ends with this scope, before releaseResources is called
        // and the log is read.
        blocks = audioThread.rounds;
    }

    instance->releaseResources();

    EXPECT_GT (blocks, 0);
    EXPECT_GT (log.getEvents().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Formats, Editor, allFormats(), formatTestName);
