#include "tests/engine/EngineRig.h"
#include "tests/engine/ReferenceSequencer.h"
#include "tests/engine/TestPlayHead.h"

namespace
{
    enum class Head { none, playing, stopped, noPosition };

    struct TransportStep
    {
        const char* what;
        Head head;
        int numBlocks;
        bool generates;      // whether the sequencer is expected to run in these blocks
    };

    const EventList incoming { { 0, 3, { 0x92, 50, 70 } }, { 0, 3, { 0x82, 51, 0 } }, { 511, 3, { 0xb0, 1, 64 } } };
}

TEST (Transport, PlayingFlagAloneDecidesAndStopReleasesSoundingNotes)
{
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

    for (const auto& step : steps)
    {
        rig.processor.setPlayHead (step.head == Head::none ? nullptr : &head);
        head.hasPosition = step.head != Head::noPosition;

        if (step.head != Head::noPosition)
            head.playing = step.head != Head::stopped;

        for (int i = 0; i < step.numBlocks; ++i, ++block)
        {
            head.bpm = 60.0 + block;
            head.ppq = 1000.0 - 3.0 * block;
            head.timeInSamples = block * 12345;

            const auto pendingBefore = reference.numPending();
            const auto generated = step.generates ? reference.generate (512) : reference.releaseAll();
            const auto actual = rig.process (512, incoming);

            ASSERT_EQ (actual, mergeLikeMidiBuffer (incoming, generated)) << step.what << ", block " << i;

            if (! step.generates)
            {
                // The first stopped block ends every sounding note at sample 0; later ones add nothing.
                EXPECT_EQ (actual.size(), incoming.size() + pendingBefore) << step.what << ", block " << i;

                if (i == 0 && step.head == Head::stopped)
                    EXPECT_GT (pendingBefore, 5u) << step.what;
                else
                    EXPECT_EQ (pendingBefore, 0u) << step.what;
            }
        }
    }
}

TEST (Transport, StoppedBlockPassesIncomingMidiThroughUnchanged)
{
    EngineRig rig;
    rig.set ("notesPerSecond", 500);
    rig.setAllPitchClasses();

    TestPlayHead head;
    head.playing = false;
    rig.processor.setPlayHead (&head);

    const EventList various { { 0, 3, { 0x90, 60, 100 } }, { 17, 3, { 0xe0, 0, 64 } },
                              { 17, 3, { 0x80, 60, 0 } }, { 300, 2, { 0xc5, 9, 0 } }, { 511, 3, { 0xb0, 123, 0 } } };

    for (int block = 0; block < 50; ++block)
        ASSERT_EQ (rig.process (512, various), various);
}

TEST (Transport, PlayHeadThatNeverGivesAPositionGeneratesNothing)
{
    EngineRig rig;
    rig.set ("notesPerSecond", 500);
    rig.setAllPitchClasses();

    TestPlayHead head;
    head.hasPosition = false;
    rig.processor.setPlayHead (&head);

    for (int block = 0; block < 50; ++block)
        ASSERT_TRUE (rig.process (512).empty());
}

TEST (Transport, StandaloneProgramPlaysAlthoughItsPlayerNeverStarts)
{
    // The Standalone wrapper's player hands the processor a play head whose
    // transport never runs; the notes must reach the MIDI output all the same.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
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

    EventList standaloneEvents, referenceEvents;

    for (int block = 0; block < 40; ++block)
    {
        const auto a = standalone.process (512);
        const auto b = withoutPlayHead.process (512);
        standaloneEvents.insert (standaloneEvents.end(), a.begin(), a.end());
        referenceEvents.insert (referenceEvents.end(), b.begin(), b.end());
    }

    EXPECT_FALSE (standaloneEvents.empty());
    EXPECT_EQ (standaloneEvents, referenceEvents);
}
