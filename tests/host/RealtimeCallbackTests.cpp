// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"
#include "tests/host/RealtimeWatch.h"
#include "tests/support/Looping.h"
#include "tests/support/TestPlayHead.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace
{
    class RealtimeCallback : public testing::TestWithParam<PluginHost::Format>
    {
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 256;
    constexpr int incomingChannel = 2; // the plug-in plays on channel 1
    constexpr std::int64_t maxBlocks = 1 << 20;

    /** A hosted parameter the test changes, and the plain range it moves in. */
    struct Changed
    {
        const char* name;
        float low, high;
        juce::AudioProcessorParameter* parameter = nullptr;
    };

    /**
        Parameter changes as a host's automation delivers them: the test
        thread asks for them, and the audio thread sets the hosted parameter
        just before a block, outside the watched span, so that the host passes
        the change on in that very block; the test then knows which block
        carries which change. One change a block at most; none in a callback's
        first block, in which the watch finds the callback lock.
    */
    class ChangeQueue
    {
    public:
        struct Request
        {
            int index = -1; // in the test's list of changed parameters
            float normalised = 0.0f;
        };

        void push (int index, float normalised)
        {
            const auto at = written.load();
            jassert (at - read.load() < (std::int64_t) requests.size());
            requests[(size_t) (at % (std::int64_t) requests.size())] = { index, normalised };
            written = at + 1;
        }

        bool pop (Request& request)
        {
            const auto at = read.load();

            if (at == written.load())
                return false;

            request = requests[(size_t) (at % (std::int64_t) requests.size())];
            read = at + 1;
            return true;
        }

        bool isEmpty() const { return read.load() == written.load(); }

    private:
        std::array<Request, 4096> requests;
        std::atomic<std::int64_t> written { 0 }, read { 0 };
    };

    /**
        The host's side of the audio callback: fills each block with incoming
        MIDI (none to three hundred events), applies a parameter change the
        test asked for, runs the plug-in's callback with the watch on for this
        thread, and counts what came out. Only the hosted instance's
        processBlock is inside the watched span; the buffers are filled and
        read outside it.
    */
    class Callback
    {
    public:
        Callback (juce::AudioPluginInstance& pluginToRun, TestPlayHead& transport, std::vector<Changed>& changedParameters)
            : plugin (pluginToRun),
              playHead (transport),
              changed (changedParameters),
              audio (juce::jmax (1, juce::jmax (pluginToRun.getTotalNumInputChannels(), pluginToRun.getTotalNumOutputChannels())),
                     blockLength),
              changeIn ((size_t) maxBlocks, -1)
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

            ChangeQueue::Request request;

            if (block != firstBlock && block < maxBlocks && changes.pop (request))
            {
                changed[(size_t) request.index].parameter->setValue (request.normalised);
                changeIn[(size_t) block] = (std::int16_t) request.index;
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

        /** The parameter change block carried, as an index in the list, or -1. */
        int changeCarriedBy (std::int64_t inBlock) const
        {
            return inBlock >= 0 && inBlock < maxBlocks ? changeIn[(size_t) inBlock] : -1;
        }

        /** Starts a new callback: its first block carries no change. */
        void restart() { firstBlock = block.load(); }

        ChangeQueue changes;
        std::atomic<std::int64_t> block { 0 }, firstBlock { 0 };
        std::atomic<std::int64_t> notesPlayed { 0 }, incomingEvents { 0 }, blocksWithLostMidi { 0 };
        std::atomic<int> mostIncomingInABlock { 0 };

    private:
        juce::AudioPluginInstance& plugin;
        TestPlayHead& playHead;
        std::vector<Changed>& changed;
        juce::AudioBuffer<float> audio;
        juce::MidiBuffer midi;
        std::vector<std::int16_t> changeIn;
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

    /**
        The host functions each format lets a plug-in call on its audio
        thread. VST3: the objects the host hands to process() in its
        ProcessData, the incoming and outgoing parameter changes and event
        lists (the framework's host implements them as ParameterChanges,
        ParamValueQueue and MidiEventList); every other host interface
        (IComponentHandler's performEdit, beginEdit, endEdit and
        restartComponent, IConnectionPoint, IPlugFrame, IHostApplication) is
        for the user-interface thread. LV2: the worker's schedule_work, made
        for run(); the URID map and unmap and the log are for other threads
        (a log entry of the trace type excepted, which Sorvadine never
        posts). Neither format has the plug-in ask the host for its play
        head: the position comes with the block (ProcessContext, time atoms).
    */
    bool hostAllowsOnAudioThread (PluginHost::Format format, const std::string& function)
    {
        static const std::vector<std::string> vst3 {
            "ParameterChanges::getParameterCount(",
            "ParameterChanges::getParameterData(",
            "ParameterChanges::addParameterData(",
            "ParameterChanges::queryInterface(",
            "ParameterChanges::addRef(",
            "ParameterChanges::release(",
            "ParamValueQueue::getParameterId(",
            "ParamValueQueue::getPointCount(",
            "ParamValueQueue::getPoint(",
            "ParamValueQueue::addPoint(",
            "ParamValueQueue::queryInterface(",
            "ParamValueQueue::addRef(",
            "ParamValueQueue::release(",
            "MidiEventList::getEventCount(",
            "MidiEventList::getEvent(",
            "MidiEventList::addEvent(",
            "MidiEventList::queryInterface(",
            "MidiEventList::addRef(",
            "MidiEventList::release(",
        };
        static const std::vector<std::string> lv2 { "::scheduleWork(" };

        for (const auto& allowed : format == PluginHost::Format::vst3 ? vst3 : lv2)
            if (function.find (allowed) != std::string::npos)
                return true;

        return false;
    }

    /**
        The mutexes the framework's listeners take for one change of each
        parameter, learnt from the instance itself after the watched span:
        a block with no change, then one block for each parameter with a
        change of it alone. A mutex also taken in a block without a change
        is no listener lock and is not learnt.
    */
    struct ListenerLocks
    {
        std::vector<std::set<const void*>> mutexes; // for each changed parameter
        std::vector<int> locksPerChange;
        std::vector<RealtimeWatch::Call> takenWithoutChange;
    };

    ListenerLocks learnListenerLocks (Callback& callback, std::vector<Changed>& changed)
    {
        ListenerLocks learnt;
        learnt.mutexes.resize (changed.size());
        learnt.locksPerChange.resize (changed.size(), 0);

        callback.restart();
        RealtimeWatch::start();

        std::set<std::int64_t> blocksWithoutChange;

        // On a thread of its own, as the audio thread: the framework's VST3
        // host hands a parameter set on the message thread to the plug-in's
        // edit controller at once, and the block would then carry no change.
        std::thread learning ([&]
                              {
                                  for (int i = 0; i < 2; ++i)
                                  {
                                      blocksWithoutChange.insert (callback.block);
                                      callback.run();
                                  }

                                  for (size_t index = 0; index < changed.size(); ++index)
                                  {
                                      // A value other than the current one, so that it is a change.
                                      const auto current = changed[index].parameter->getValue();
                                      callback.changes.push ((int) index, current < 0.5f ? 1.0f : 0.0f);
                                      callback.run();
                                      callback.changes.push ((int) index, current);
                                      callback.run();
                                  } });
        learning.join();

        const auto report = RealtimeWatch::stop();

        for (const auto& call : report.calls)
            if (call.kind == RealtimeWatch::Kind::mutexLock && blocksWithoutChange.count (call.block) > 0)
                learnt.takenWithoutChange.push_back (call);

        std::map<std::int64_t, int> locksInBlock;

        for (const auto& call : report.calls)
        {
            const auto index = callback.changeCarriedBy (call.block);

            if (index < 0 || call.kind != RealtimeWatch::Kind::mutexLock || call.function != "pthread_mutex_lock"
                || std::any_of (learnt.takenWithoutChange.begin(), learnt.takenWithoutChange.end(),
                                [&] (const auto& other)
                                { return other.object == call.object; }))
                continue;

            learnt.mutexes[(size_t) index].insert (call.object);
            learnt.locksPerChange[(size_t) index] = juce::jmax (learnt.locksPerChange[(size_t) index], ++locksInBlock[call.block]);
        }

        return learnt;
    }
}

TEST_P (RealtimeCallback, TakesNothingButTheCallbackLockFromTheFirstBlockOnWhilePlayingStoppingBypassingAndFreeWheeling)
{
    if (! RealtimeWatch::isAvailable())
    {
        // Only the sanitizers' builds go without the watch on Linux (see
        // RealtimeWatch.h); anywhere else a build without it is a fault.
#if SORVADINE_SANITIZED
        GTEST_SKIP() << "this build has sanitizers, which replace the functions the watch watches";
#else
        FAIL() << "RealtimeWatch.h: this build has no real-time watch, though it is a Linux build without sanitizers";
#endif
    }

    auto instance = PluginHost::get().load (GetParam(), sampleRate, blockLength);
    ASSERT_NE (instance, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);

    // What the test changes: first the settings it plays with (many short
    // notes over the whole keyboard), then, while it plays, the parameters it
    // moves at random, and the host's bypass switch.
    std::vector<Changed> changed {
        { "notesPerSecond", 400.0f, 400.0f },
        { "noteLength", 0.01f, 0.01f },
        { "noteRangeLowerLimit", 24.0f, 24.0f },
        { "noteRangeUpperLimit", 108.0f, 108.0f },
    };

    for (const auto* name : { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                              "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" })
        changed.push_back ({ name, 1.0f, 1.0f });

    const auto numSettings = changed.size();

    for (const auto& moved : std::vector<Changed> {
             { "noiseGenerationSeed", 0.0f, 2048.0f },
             { "notesPerSecond", 200.0f, 500.0f },
             { "noteLength", 0.005f, 0.05f },
             { "velocityUpperBound", 64.0f, 127.0f },
             { "velocityLowerBound", 1.0f, 63.0f },
             { "noteRangeLowerLimit", 24.0f, 48.0f },
             { "noteRangeUpperLimit", 72.0f, 108.0f },
         })
        changed.push_back (moved);

    const auto numMoved = changed.size() - numSettings;
    const auto bypassIndex = (int) changed.size();
    changed.push_back ({ "Bypass", 0.0f, 1.0f });

    for (auto& entry : changed)
    {
        entry.parameter = findParameter (*instance, entry.name);
        ASSERT_NE (entry.parameter, nullptr) << entry.name;
    }

    const auto normalised = [&] (int index, float plain)
    { return changed[(size_t) index].parameter->getValueForText (juce::String (plain)); };

    Callback callback (*instance, playHead, changed);

    // The watch is on from the first block after prepareToPlay: every block
    // runs on the audio thread, and the settings arrive with the first ones.
    instance->prepareToPlay (sampleRate, blockLength);
    RealtimeWatch::start();
    const auto watchStart = RealtimeWatch::now();
    std::int64_t watchEnd = 0;
    int parameterChanges = 0, statesSaved = 0, stops = 0, starts = 0, bypasses = 0, unbypasses = 0,
        offlineRuns = 0, realtimeRuns = 0;

    for (size_t index = 0; index < numSettings; ++index)
        callback.changes.push ((int) index, normalised ((int) index, changed[index].low));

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

        // While the notes play with the editor open, the host moves
        // parameters, saves its project now and then, stops and starts its
        // transport, bypasses the plug-in and lets it go again, and renders
        // offline (free-wheeling) for a while.
        juce::Random random (21);
        auto bypassed = false;
        const auto until = juce::Time::getMillisecondCounter() + 1500;

        // However slow the machine: some hundreds of blocks, a hundred
        // parameter changes and each of the host's switches turned both ways
        // twice.
        const auto enough = [&]
        { return juce::Time::getMillisecondCounter() >= until && audioThread.rounds >= 602 && parameterChanges >= 100
                 && starts >= 2 && unbypasses >= 2 && realtimeRuns >= 2; };

        for (int round = 1; ! enough(); ++round)
        {
            if (callback.changes.isEmpty())
            {
                const auto index = (int) numSettings + random.nextInt ((int) numMoved);
                const auto& entry = changed[(size_t) index];
                callback.changes.push (index, normalised (index, entry.low + (entry.high - entry.low) * random.nextFloat()));
                ++parameterChanges;
            }

            if (round % 16 == 0)
            {
                juce::MemoryBlock state;
                instance->getStateInformation (state);
                ++statesSaved;
            }

            if (round % 24 == 6)
            {
                playHead.playing = ! playHead.playing;
                ++(playHead.playing ? starts : stops);
            }

            if (round % 24 == 18)
            {
                bypassed = ! bypassed;
                callback.changes.push (bypassIndex, bypassed ? 1.0f : 0.0f);
                ++(bypassed ? bypasses : unbypasses);
            }

            if (round % 40 == 30)
            {
                instance->setNonRealtime (! instance->isNonRealtime());
                ++(instance->isNonRealtime() ? offlineRuns : realtimeRuns);
            }

            pumpMessages (5);
        }

        // The host ends playing in real time, with the plug-in on, and
        // passes on every change it was asked for.
        playHead.playing = true;
        instance->setNonRealtime (false);

        if (bypassed)
            callback.changes.push (bypassIndex, 0.0f);

        editor->setVisible (false);
        editor.reset();

        for (const auto until2 = audioThread.rounds + 2; ! callback.changes.isEmpty() || audioThread.rounds < until2;)
            pumpMessages (5);

        pumpMessages (50);
        watchEnd = RealtimeWatch::now();
    }

    const auto report = RealtimeWatch::stop();
    const auto lastWatchedBlock = callback.block.load() - 1;
    const auto blocksWatched = lastWatchedBlock + 1;

    // Which mutexes a change of each parameter takes, learnt on this
    // instance now that the audio thread is done.
    const auto learnt = learnListenerLocks (callback, changed);
    instance->releaseResources();

    std::int64_t blocksWithChange = 0;

    for (std::int64_t block = 0; block < blocksWatched; ++block)
        blocksWithChange += callback.changeCarriedBy (block) >= 0 ? 1 : 0;

    std::ostringstream listenerLocks;

    for (size_t index = 0; index < changed.size(); ++index)
        listenerLocks << (index == 0 ? "" : ", ") << changed[index].name << " " << learnt.locksPerChange[index];

    std::ostringstream hostEntries;

    for (const auto& entry : report.hostEntries)
        hostEntries << "\n    " << entry.count << " x " << entry.functionName << " from " << entry.siteName << " ("
                    << entry.watchedCalls << " watched calls inside)";

    std::cout << PluginHost::nameOf (GetParam()) << ": " << blocksWatched << " blocks watched from the first ("
              << blocksWithChange << " with a parameter change), " << callback.notesPlayed << " notes played, "
              << callback.incomingEvents << " MIDI events in (up to " << callback.mostIncomingInABlock
              << " a block), " << parameterChanges << " parameters moved, " << statesSaved << " states saved, "
              << stops << " stops, " << bypasses << " bypasses, " << offlineRuns << " offline runs; the callback lock taken "
              << report.callbackLockLocks << " times, found taken " << report.callbackLockContended
              << " times, taken by other threads " << report.numForeignLocks << " times; " << report.numCalls
              << " other calls by the plug-in, " << report.numHostCalls << " by the host's own code; listener locks "
              << "a change takes: " << listenerLocks.str() << "; " << report.numHostEntries
              << " calls into the host's code:" << hostEntries.str() << describe (report.calls) << std::endl;

    EXPECT_GT (callback.notesPlayed, blocksWatched / 8) << "too few notes played to say anything";
    EXPECT_EQ (callback.blocksWithLostMidi, 0) << "incoming MIDI did not pass through whole";
    EXPECT_GT (callback.mostIncomingInABlock, 250);
    EXPECT_GT (blocksWithChange, 100);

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
                      << (double) (watchEnd - watchStart) / 1.0e6 << " ms of processing (blocks 0 to "
                      << lastWatchedBlock << ")";

    EXPECT_EQ (report.numForeignLocks, (std::int64_t) report.foreignLocks.size());
    EXPECT_LE (report.numCalls, (std::int64_t) report.calls.size()) << "more calls than the watch keeps";

    // A mutex that a block without a change takes is the plug-in's own.
    for (const auto& call : learnt.takenWithoutChange)
        ADD_FAILURE() << "a mutex taken in a block without a parameter change: " << call.function << " from "
                      << call.callerObject;

    // The framework's listeners: the parameter's listener lock and the
    // parameter tree adapter's lock of its listener list, at most.
    for (size_t index = 0; index < changed.size(); ++index)
        EXPECT_LE (learnt.locksPerChange[index], 2) << "a change of " << changed[index].name << " takes "
                                                    << learnt.locksPerChange[index] << " locks";

    // Nothing else, except in a block that carries a change from the host:
    // there the listener locks of that parameter (the wrappers pass the
    // change on with setValueNotifyingHost), as many as one change takes,
    // each released in the block and never found taken. The VST3 wrapper
    // also marks the change in a thread_local flag, and the dynamic loader
    // allocates a plug-in library's thread-local storage the first time a
    // thread touches it: once per audio thread.
    std::vector<RealtimeWatch::Call> unexpected;
    std::map<std::int64_t, int> locksInBlock, unlocksInBlock;
    std::int64_t loaderAllocations = 0;

    for (const auto& call : report.calls)
    {
        const auto index = callback.changeCarriedBy (call.block);
        const auto isListenerLock = index >= 0 && learnt.mutexes[(size_t) index].count (call.object) > 0;

        if (isListenerLock && call.function == "pthread_mutex_lock" && ! call.contended
            && ++locksInBlock[call.block] <= learnt.locksPerChange[(size_t) index])
            continue;

        if (isListenerLock && call.function == "pthread_mutex_unlock"
            && ++unlocksInBlock[call.block] <= locksInBlock[call.block])
            continue;

        if (index >= 0 && call.kind == RealtimeWatch::Kind::allocate
            && call.callerObject.find ("/ld-linux") != std::string::npos && loaderAllocations++ == 0)
            continue;

        unexpected.push_back (call);
    }

    EXPECT_EQ (locksInBlock, unlocksInBlock) << "listener locks not released in their block";
    EXPECT_TRUE (unexpected.empty()) << unexpected.size() << " calls that may allocate, lock or wait:" << describe (unexpected);

    // Calls into the host's code: only those the format allows on the audio thread.
    for (const auto& entry : report.hostEntries)
        if (! hostAllowsOnAudioThread (GetParam(), entry.functionName))
            ADD_FAILURE() << "the plug-in called the host's " << entry.functionName << " on the audio thread, "
                          << entry.count << " times, from " << entry.siteName << ", first in block " << entry.firstBlock;
}

INSTANTIATE_TEST_SUITE_P (Formats, RealtimeCallback, allFormats(), formatTestName);
