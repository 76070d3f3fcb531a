// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"
#include "tests/host/RealtimeWatch.h"
#include "tests/support/Looping.h"
#include "tests/support/TestPlayHead.h"

#include <map>
#include <sstream>

namespace
{
    class RealtimeCallback : public testing::TestWithParam<PluginHost::Format>
    {
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 256;
    constexpr int incomingChannel = 2; // the plug-in plays on channel 1

    /**
        The host's side of the audio callback: fills each block with incoming
        MIDI (none to three hundred events), runs the plug-in's callback with
        the watch on for this thread, and counts what came out. Only the
        plug-in's processBlock is inside the watched span; the buffers are
        filled and read outside it.
    */
    class Callback
    {
    public:
        Callback (juce::AudioPluginInstance& pluginToRun, TestPlayHead& transport)
            : plugin (pluginToRun),
              playHead (transport),
              audio (juce::jmax (1, juce::jmax (pluginToRun.getTotalNumInputChannels(), pluginToRun.getTotalNumOutputChannels())),
                     blockLength)
        {
            midi.ensureSize (65536);
        }

        void run()
        {
            midi.clear();
            audio.clear();

            const auto numIncoming = (int) ((block * 37) % 301);

            for (int i = 0; i < numIncoming; ++i)
            {
                const auto note = 36 + (i % 48);
                const auto position = (i * blockLength) / juce::jmax (1, numIncoming);
                midi.addEvent (i % 2 == 0 ? juce::MidiMessage::noteOn (incomingChannel, note, (juce::uint8) 90)
                                          : juce::MidiMessage::noteOff (incomingChannel, note),
                               position);
            }

            RealtimeWatch::setBlock (block);

            {
                const RealtimeWatch::InsideCallback inside;
                plugin.processBlock (audio, midi);
            }

            int passed = 0;

            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();

                if (message.getChannel() == incomingChannel)
                    ++passed;
                else if (message.isNoteOn())
                    ++notesPlayed;
            }

            if (passed != numIncoming)
                ++blocksWithLostMidi;

            incomingEvents += numIncoming;
            mostIncomingInABlock = juce::jmax (mostIncomingInABlock.load(), numIncoming);
            playHead.advance (blockLength);
            ++block;
        }

        std::atomic<std::int64_t> block { 0 };
        std::atomic<std::int64_t> notesPlayed { 0 }, incomingEvents { 0 }, blocksWithLostMidi { 0 };
        std::atomic<int> mostIncomingInABlock { 0 };

    private:
        juce::AudioPluginInstance& plugin;
        TestPlayHead& playHead;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
    };

    void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    std::string describe (const std::vector<RealtimeWatch::Call>& calls)
    {
        // Grouped by function and caller, with the first block each came in.
        std::map<std::string, std::pair<int, std::int64_t>> groups;

        for (const auto& call : calls)
        {
            std::ostringstream key;
            key << call.function << " (" << RealtimeWatch::nameOf (call.kind) << ") from " << call.callerObject
                << (call.contended ? ", found taken" : "");
            auto& group = groups[key.str()];

            if (group.first++ == 0)
                group.second = call.block;
        }

        std::ostringstream text;

        for (const auto& [key, group] : groups)
            text << "\n    " << group.first << " x " << key << ", first in block " << group.second;

        return text.str();
    }
}

TEST_P (RealtimeCallback, TakesNothingButTheCallbackLockWhilePlayingWithMidiInParametersAndEditor)
{
    if (! RealtimeWatch::isAvailable())
        GTEST_SKIP() << "this build has no real-time watch (it is for glibc builds without sanitizers)";

    auto instance = PluginHost::get().load (GetParam(), sampleRate, blockLength);
    ASSERT_NE (instance, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);

    // Many short notes over the whole keyboard.
    setPlainValue (*instance, "notesPerSecond", 400.0f);
    setPlainValue (*instance, "noteLength", 0.01f);
    setPlainValue (*instance, "noteRangeLowerLimit", 24.0f);
    setPlainValue (*instance, "noteRangeUpperLimit", 108.0f);

    for (const auto* name : { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                              "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" })
        setPlainValue (*instance, name, 1.0f);

    instance->prepareToPlay (sampleRate, blockLength);

    Callback callback (*instance, playHead);

    // The settings reach an LV2 plug-in with the first blocks.
    for (int i = 0; i < 8; ++i)
        callback.run();

    // Parameters the test moves while the notes play, and their plain ranges.
    const std::vector<std::tuple<const char*, float, float>> moved {
        { "noiseGenerationSeed", 0.0f, 2048.0f },
        { "notesPerSecond", 200.0f, 500.0f },
        { "noteLength", 0.005f, 0.05f },
        { "velocityUpperBound", 64.0f, 127.0f },
        { "velocityLowerBound", 1.0f, 63.0f },
        { "noteRangeLowerLimit", 24.0f, 48.0f },
        { "noteRangeUpperLimit", 72.0f, 108.0f },
    };

    const auto firstWatchedBlock = callback.block.load();
    RealtimeWatch::start();
    const auto watchStart = RealtimeWatch::now();
    std::int64_t watchEnd = 0, firstBlockWithChanges = 0;
    int parameterChanges = 0, statesSaved = 0;

    {
        Looping audioThread ([&callback]
                             { callback.run(); });

        // The editor opens while the audio thread runs, as when a user opens
        // the plug-in's window during playback.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setOpaque (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);

        // First the notes play with the editor open and the host saving its
        // project now and then; then the host moves parameters as well. A
        // change reaches the plug-in in a block that starts after it was made.
        juce::Random random (21);

        for (const auto moving : { false, true })
        {
            if (moving)
                firstBlockWithChanges = callback.block.load();

            const auto startRound = audioThread.rounds.load();
            const auto until = juce::Time::getMillisecondCounter() + 750;

            // However slow the machine: some hundreds of blocks a half, and
            // a hundred parameter changes.
            const auto enough = [&]
            { return juce::Time::getMillisecondCounter() >= until && audioThread.rounds >= startRound + 301
                     && (! moving || parameterChanges >= 100); };

            for (int round = 1; ! enough(); ++round)
            {
                if (moving)
                {
                    const auto& [name, low, high] = moved[(size_t) random.nextInt ((int) moved.size())];
                    setPlainValue (*instance, name, low + (high - low) * random.nextFloat());
                    ++parameterChanges;
                }

                if (round % 16 == 0)
                {
                    juce::MemoryBlock state;
                    instance->getStateInformation (state);
                    ++statesSaved;
                }

                pumpMessages (5);
            }
        }

        editor->setVisible (false);
        editor.reset();
        pumpMessages (50);
        watchEnd = RealtimeWatch::now();
    }

    const auto report = RealtimeWatch::stop();
    const auto lastWatchedBlock = callback.block.load() - 1;
    instance->releaseResources();

    const auto blocksWatched = lastWatchedBlock + 1 - firstWatchedBlock;

    std::cout << PluginHost::nameOf (GetParam()) << ": " << blocksWatched << " blocks watched ("
              << firstBlockWithChanges - firstWatchedBlock << " before parameters moved), " << callback.notesPlayed
              << " notes played, " << callback.incomingEvents << " MIDI events in (up to "
              << callback.mostIncomingInABlock << " a block), " << parameterChanges << " parameter changes, "
              << statesSaved << " states saved; the callback lock taken " << report.callbackLockLocks
              << " times, found taken " << report.callbackLockContended << " times, taken by other threads "
              << report.numForeignLocks << " times; " << report.numCalls << " other calls by the plug-in, "
              << report.numHostCalls << " by the host's own code" << describe (report.calls) << std::endl;

    EXPECT_GT (callback.notesPlayed, blocksWatched / 4) << "too few notes played to say anything";
    EXPECT_EQ (callback.blocksWithLostMidi, 0) << "incoming MIDI did not pass through whole";
    EXPECT_GT (callback.mostIncomingInABlock, 250);

    // The framework's callback lock, once a block, never found taken.
    EXPECT_NE (report.callbackLock, nullptr);
    EXPECT_EQ (report.callbackLockLocks, blocksWatched);
    EXPECT_EQ (report.callbackLockUnlocks, blocksWatched);
    EXPECT_EQ (report.callbackLockContended, 0);

    // No other thread took it while the audio thread was processing: the
    // host prepares and releases only outside the watched span.
    for (const auto& lock : report.foreignLocks)
        ADD_FAILURE() << "the callback lock was taken by another thread, from " << lock.callerObject << ", "
                      << (double) (lock.nanoseconds - watchStart) / 1.0e6 << " ms into the "
                      << (double) (watchEnd - watchStart) / 1.0e6 << " ms of processing (blocks "
                      << firstWatchedBlock << " to " << lastWatchedBlock << ")";

    EXPECT_EQ (report.numForeignLocks, (std::int64_t) report.foreignLocks.size());
    EXPECT_LE (report.numCalls, (std::int64_t) report.calls.size()) << "more calls than the watch keeps";

    // Nothing else, except where the host delivers a parameter change. Both
    // wrappers pass it on with setValueNotifyingHost, in which the
    // framework's AudioProcessorParameter takes its listener lock to tell its
    // listeners, and the parameter tree's adapter, one of them, the lock of
    // its own listener list: tolerated in blocks that may carry a change, in
    // pairs, as long as no other thread held them. The
    // VST3 wrapper also marks the change in a thread_local flag, and the
    // dynamic loader allocates a plug-in library's thread-local storage the
    // first time a thread touches it: once per audio thread.
    std::vector<RealtimeWatch::Call> unexpected;
    std::int64_t listenerLocks = 0, listenerUnlocks = 0, loaderAllocations = 0;

    for (const auto& call : report.calls)
    {
        const auto mayCarryChange = call.block >= firstBlockWithChanges;

        if (mayCarryChange && ! call.contended && call.kind == RealtimeWatch::Kind::mutexLock)
            ++listenerLocks;
        else if (mayCarryChange && call.kind == RealtimeWatch::Kind::mutexUnlock)
            ++listenerUnlocks;
        else if (mayCarryChange && call.kind == RealtimeWatch::Kind::allocate
                 && call.callerObject.find ("/ld-linux") != std::string::npos && loaderAllocations++ == 0)
            continue;
        else
            unexpected.push_back (call);
    }

    EXPECT_EQ (listenerLocks, listenerUnlocks);
    EXPECT_TRUE (unexpected.empty()) << unexpected.size() << " calls that may allocate, lock or wait:" << describe (unexpected);
}

INSTANTIATE_TEST_SUITE_P (Formats, RealtimeCallback, allFormats(), formatTestName);
