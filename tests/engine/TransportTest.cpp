// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/EngineRig.h"
#include "tests/engine/ReferenceSequencer.h"
#include "tests/support/TestPlayHead.h"

#include <set>

namespace
{
    // bypassed: the transport plays, but the host bypasses the plug-in.
    enum class Head
    {
        // Installs a null play head, whereas noPosition keeps the head and has it answer with an
        // empty position. The two differ: after a stop, noPosition stays silent while none
        // generates.
        none,
        playing,
        stopped,
        noPosition,
        bypassed
    };

    struct TransportStep
    {
        const char* what;
        Head head;
        int numBlocks;
        bool generates; // whether the sequencer is expected to run in these blocks
        int seed = 0; // set before the step's first block; 0 leaves it alone
    };

    // Sits on both edges of a 512-sample block, so events at sample 0 also test the merge order
    // with generated events there.
    const EventList incoming { { 0, 3, { 0x92, 50, 70 } }, { 0, 3, { 0x82, 51, 0 } }, { 511, 3, { 0xb0, 1, 64 } } };

    /** Dense notes in every pitch class, under the given play head. */
    void playDenseUnder (EngineRig& rig, TestPlayHead& head)
    {
        rig.set ("notesPerSecond", 500);
        rig.setAllPitchClasses();
        // The processor keeps only the pointer, so head must stay alive for as long as the rig
        // processes blocks.
        rig.processor.setPlayHead (&head);
    }

    /** Plays two rigs block for block; returns everything each of them gave. */
    std::pair<EventList, EventList> playSideBySide (EngineRig& a, EngineRig& b, int numBlocks)
    {
        // Positions stay relative to their own block, so the joined lists show the order of events
        // and their place in a block, but not which block they came from.
        EventList fromA, fromB;

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto blockA = a.process (512);
            const auto blockB = b.process (512);
            fromA.insert (fromA.end(), blockA.begin(), blockA.end());
            fromB.insert (fromB.end(), blockB.begin(), blockB.end());
        }

        return { fromA, fromB };
    }
}

TEST (Transport, PlayingFlagAloneDecidesAndStopReleasesSoundingNotes)
{
    // The order of rows matters, since one rig runs through them all. An empty position keeps the
    // last known playing flag: the same noPosition head generates after "playing" and is silent
    // after "stopped".
    const TransportStep steps[] {
        { "no play head", Head::none, 30, true },
        { "playing, tempo and position moving", Head::playing, 30, true },
        { "no position after playing", Head::noPosition, 20, true },
        { "stopped", Head::stopped, 12, false },
        { "no position after stopping", Head::noPosition, 10, false },
        { "playing again", Head::playing, 30, true },
        { "play head gone", Head::none, 10, true },
        { "stopped again", Head::stopped, 3, false },
        { "playing once more", Head::playing, 20, true },
        { "bypassed while playing", Head::bypassed, 6, false },
        { "playing after the bypass", Head::playing, 20, true },
        { "stopped, seed 5", Head::stopped, 2, false, 5 },
        { "stopped, seed back to 1024", Head::stopped, 2, false, 1024 },
        { "playing after the seed came back", Head::playing, 20, true },
        { "bypassed, seed 77", Head::bypassed, 2, false, 77 },
        { "playing with seed 77", Head::playing, 20, true },
        { "no play head, seed 9", Head::none, 20, true, 9 },
    };

    EngineRig rig;
    rig.set ("notesPerSecond", 300);
    rig.set ("noteLength", 4.0f);
    rig.set ("noteRangeLowerLimit", 30);
    rig.set ("noteRangeUpperLimit", 100);
    rig.setAllPitchClasses();

    ReferenceSequencer reference (rig.processor.parameters);
    TestPlayHead head;
    int block = 0;

    auto previousGenerated = false;

    for (const auto& step : steps)
    {
        rig.processor.setPlayHead (step.head == Head::none ? nullptr : &head);
        head.hasPosition = step.head != Head::noPosition;

        // A bypassed step sets playing to true, so its silence can only come from the bypass. For
        // noPosition the old flag stays, unseen because getPosition returns empty.
        if (step.head != Head::noPosition)
            head.playing = step.head != Head::stopped;

        if (step.seed != 0)
            rig.set ("noiseGenerationSeed", (float) step.seed);

        for (int i = 0; i < step.numBlocks; ++i, ++block)
        {
            // Tempo, beat position and sample time contradict each other on purpose: block 2 gives
            // 62 bpm, ppq 994 and sample 24690, with the beat running backwards. The reference is
            // told only the block length, so a match shows that none of them affects the notes.
            head.bpm = 60.0 + block;
            head.ppq = 1000.0 - 3.0 * block;
            head.timeInSamples = block * 12345;

            // Must be read before releaseAll, which leaves nothing pending.
            const auto pendingBefore = reference.numPending();
            // The reference is advanced exactly once per block, silent blocks included, to stay in
            // step with the processor.
            const auto generated = step.generates ? reference.generate (512) : reference.releaseAll();
            const auto actual = step.head == Head::bypassed ? rig.processBypassed (512, incoming)
                                                            : rig.process (512, incoming);

            ASSERT_EQ (actual, mergeLikeMidiBuffer (incoming, generated)) << step.what << ", block " << i;

            if (! step.generates)
            {
                // The first silent block ends every sounding note at sample 0; later ones add nothing.
                EXPECT_EQ (actual.size(), incoming.size() + pendingBefore) << step.what << ", block " << i;

                // Only a silent step that follows a generating one has notes to end. "no position
                // after stopping" follows a silent step, so even its block 0 must find nothing
                // pending.
                if (i == 0 && previousGenerated)
                    EXPECT_GT (pendingBefore, 5u) << step.what;
                else
                    EXPECT_EQ (pendingBefore, 0u) << step.what;
            }
        }

        previousGenerated = step.generates;
    }
}

TEST (Transport, SeedChangedAndChangedBackWhileSilentStartsThePatternAgain)
{
    // Play, fall silent (transport stopped, or bypassed), change the seed
    // and change it back, play: the notes are those of a fresh instance.
    for (const auto silence : { Head::stopped, Head::bypassed })
    {
        EngineRig fresh, rig;

        for (auto* r : { &fresh, &rig })
        {
            r->set ("notesPerSecond", 200);
            r->set ("noteLength", 0.05f);
            r->setPitchClasses ({ 0, 4, 7 });
        }

        TestPlayHead head;
        // Only rig gets the head; fresh generates without one and stays unprocessed until the
        // comparison.
        rig.processor.setPlayHead (&head);

        // Moves rig well into its pattern, so that a later match with fresh proves a restart.
        for (int block = 0; block < 40; ++block)
            rig.process (512);

        head.playing = silence != Head::stopped;
        auto silentBlock = [&]
        { return silence == Head::bypassed ? rig.processBypassed (512) : rig.process (512); };

        EXPECT_FALSE (silentBlock().empty()) << "the first silent block releases the sounding notes";
        // A block runs between the two seed changes; without it, no block would ever be processed
        // at seed 5.
        rig.set ("noiseGenerationSeed", 5);
        EXPECT_TRUE (silentBlock().empty());
        rig.set ("noiseGenerationSeed", 1024);
        EXPECT_TRUE (silentBlock().empty());

        head.playing = true;
        const auto [resumed, fromStart] = playSideBySide (rig, fresh, 40);

        // Guards the comparison below against passing on two empty or nearly empty lists.
        EXPECT_GT (fromStart.size(), 100u);
        EXPECT_EQ (resumed, fromStart) << (silence == Head::bypassed ? "bypassed" : "stopped");
    }
}

TEST (Transport, BypassedBlockPassesIncomingMidiThroughAndGeneratesNothing)
{
    EngineRig rig;
    rig.set ("notesPerSecond", 500);
    rig.set ("noteLength", 10.0f);
    rig.setAllPitchClasses();

    // Contains no note-off, so every note-off counted below comes from the release. The program
    // change is two bytes long; its third value is filler.
    const EventList various { { 0, 3, { 0x90, 60, 100 } }, { 17, 3, { 0xe0, 0, 64 } }, { 300, 2, { 0xc5, 9, 0 } }, { 511, 3, { 0xb0, 123, 0 } } };

    for (int block = 0; block < 20; ++block)
        rig.process (512);

    const auto released = rig.processBypassed (512, various);
    std::set<int> notesEnded;

    for (const auto& e : released)
    {
        if (e.isNoteOff())
        {
            EXPECT_EQ (e.position, 0);
            notesEnded.insert (e.note());
        }
    }

    // The set holds each pitch once, so a second note-off for a pitch or a newly generated note
    // would make released too long. With all 24 notes sounding, the size is 4 + 24 = 28.
    EXPECT_EQ (released.size(), various.size() + notesEnded.size()) << "one note-off per sounding note";
    EXPECT_GE (notesEnded.size(), 20u) << "of the 24 notes in the range";

    for (int block = 0; block < 20; ++block)
        ASSERT_EQ (rig.processBypassed (512, various), various);
}

TEST (Transport, StoppedBlockPassesIncomingMidiThroughUnchanged)
{
    EngineRig rig;
    TestPlayHead head;
    // Stopped before the first block, so there are no sounding notes to release and even block 0
    // must equal its input.
    head.playing = false;
    playDenseUnder (rig, head);

    const EventList various { { 0, 3, { 0x90, 60, 100 } }, { 17, 3, { 0xe0, 0, 64 } }, { 17, 3, { 0x80, 60, 0 } }, { 300, 2, { 0xc5, 9, 0 } }, { 511, 3, { 0xb0, 123, 0 } } };

    for (int block = 0; block < 50; ++block)
        ASSERT_EQ (rig.process (512, various), various);
}

TEST (Transport, PlayHeadThatNeverGivesAPositionGeneratesNothing)
{
    EngineRig rig;
    TestPlayHead head;
    // No position was ever given here, so there is no earlier playing flag to carry on, and the
    // result is silence, unlike with a null play head.
    head.hasPosition = false;
    playDenseUnder (rig, head);

    for (int block = 0; block < 50; ++block)
        ASSERT_TRUE (rig.process (512).empty());
}

TEST (Transport, StandaloneProgramPlaysAlthoughItsPlayerNeverStarts)
{
    // The Standalone wrapper's player hands the processor a play head whose
    // transport never runs; the notes must reach the MIDI output all the same.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    // The processor takes its wrapper type on construction, so the type is set just before this
    // rig and reset right after; otherwise withoutPlayHead would be standalone too.
    EngineRig standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    EngineRig withoutPlayHead;

    for (auto* rig : { &standalone, &withoutPlayHead })
    {
        rig->set ("notesPerSecond", 200);
        rig->setAllPitchClasses();
    }

    TestPlayHead stoppedTransport;
    stoppedTransport.playing = false;
    standalone.processor.setPlayHead (&stoppedTransport);

    const auto [standaloneEvents, referenceEvents] = playSideBySide (standalone, withoutPlayHead, 40);

    // Two silent rigs would also compare equal, so the standalone one must be shown to play.
    EXPECT_FALSE (standaloneEvents.empty());
    EXPECT_EQ (standaloneEvents, referenceEvents);
}
