// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/EngineRig.h"

#include <cmath>
#include <map>
#include <set>

namespace
{
    /** An event with its position counted from the start of the stream. */
    struct TimedEvent
    {
        long long time;
        int block;
        MidiEvent event;
    };

    class SequencerBehaviour : public ::testing::Test
    {
    protected:
        void dense (float notesPerSecond = 500.0f)
        {
            rig.set ("notesPerSecond", notesPerSecond);
            rig.setAllPitchClasses();
        }

        std::vector<TimedEvent> run (int numBlocks, int blockLength = 512)
        {
            std::vector<TimedEvent> events;

            for (int block = 0; block < numBlocks; ++block)
            {
                for (const auto& e : rig.process (blockLength))
                    events.push_back ({ elapsed + e.position, block, e });

                elapsed += blockLength;
            }

            return events;
        }

        EngineRig rig;
        long long elapsed = 0;
    };

    std::vector<TimedEvent> noteOns (const std::vector<TimedEvent>& events)
    {
        std::vector<TimedEvent> result;

        for (const auto& e : events)
            if (e.event.isNoteOn())
                result.push_back (e);

        return result;
    }
}

TEST_F (SequencerBehaviour, TwoInstancesWithTheSameSettingsGiveTheSameStream)
{
    EngineRig other;

    for (auto* r : { &rig, &other })
    {
        r->set ("notesPerSecond", 250);
        r->set ("noteLength", 0.3f);
        r->set ("velocityLowerBound", 10);
        r->set ("velocityUpperBound", 120);
        r->setPitchClasses ({ 0, 3, 7, 10 });
    }

    const int lengths[] { 512, 64, 0, 1000 };

    for (int block = 0; block < 400; ++block)
    {
        const auto n = lengths[block % 4];
        ASSERT_EQ (rig.process (n), other.process (n)) << "block " << block;
    }
}

TEST_F (SequencerBehaviour, MeanDensityMatchesNotesPerSecondAndNeverTwoPerSample)
{
    dense (100.0f);
    const int numBlocks = 44100 * 60 / 512; // about a minute
    const auto starts = noteOns (run (numBlocks));

    const double samples = (double) numBlocks * 512;
    const double p = 100.0 / 44100.0;
    const double mean = samples * p;
    const double sigma = std::sqrt (samples * p * (1.0 - p));

    EXPECT_NEAR ((double) starts.size(), mean, 4.0 * sigma);

    for (size_t i = 1; i < starts.size(); ++i)
        ASSERT_LT (starts[i - 1].time, starts[i].time);
}

TEST_F (SequencerBehaviour, NoteOffFallingInALaterBlockArrivesAtTheRemainingOffset)
{
    dense();
    const auto length = rig.set ("noteLength", 0.01f);
    ASSERT_EQ ((int) (100.0f + 44100.0f * length), 541);

    // Look for a note started at sample 100 of a block and not started again
    // before its end; its note-off must be at sample 29 of the next block.
    const auto events = run (3000);
    int found = 0;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& on = events[i];

        if (! on.event.isNoteOn() || on.event.position != 100)
            continue;

        bool retriggered = false;
        const TimedEvent* off = nullptr;

        for (size_t j = i + 1; j < events.size() && events[j].block <= on.block + 1; ++j)
        {
            if (events[j].event.note() != on.event.note())
                continue;

            if (events[j].event.isNoteOn())
                retriggered = true;
            else if (events[j].event.isNoteOff() && off == nullptr)
                off = &events[j];
        }

        if (retriggered)
            continue;

        ++found;
        ASSERT_NE (off, nullptr);
        EXPECT_EQ (off->block, on.block + 1);
        EXPECT_EQ (off->event.position, 29);
    }

    EXPECT_GT (found, 0);
}

TEST_F (SequencerBehaviour, EveryNoteEndsExactlyOneLengthAfterItsLastStart)
{
    // 441-sample notes in 512-sample blocks: most note-offs cross a block
    // boundary. A note-off always belongs to the most recent start of its
    // note; a restart before that note-off went out cancels it, leaving
    // two note-ons and one note-off.
    dense();
    rig.set ("noteLength", 0.01f);
    const auto events = run (2000);

    std::map<int, long long> lastStart;
    std::map<int, int> offsetsSeen;
    int retriggers = 0;
    std::map<int, bool> sounding;

    for (const auto& e : events)
    {
        const auto note = e.event.note();

        if (e.event.isNoteOn())
        {
            retriggers += sounding[note] ? 1 : 0;
            sounding[note] = true;
            lastStart[note] = e.time;
        }
        else
        {
            ASSERT_TRUE (sounding[note]) << "note-off without a sounding note at " << e.time;
            ASSERT_EQ (e.time - lastStart[note], 441) << "note " << note;
            sounding[note] = false;
        }
    }

    EXPECT_GT (retriggers, 10);
}

TEST_F (SequencerBehaviour, RetriggerCancelsThePendingNoteOff)
{
    // One note only: every start within a length of the previous one
    // restarts a sounding note.
    dense (100.0f);
    rig.set ("noteRangeLowerLimit", 60);
    rig.set ("noteRangeUpperLimit", 61);
    const auto length = (int) (44100.0f * rig.set ("noteLength", 0.02f));
    ASSERT_EQ (length, 882);

    const auto events = run (400);
    const auto starts = noteOns (events);
    int checked = 0;

    // Two starts less than a length apart, and no third start before the
    // block in which the second one's note-off falls has ended.
    for (size_t i = 0; i + 2 < starts.size(); ++i)
    {
        const auto first = starts[i].time, second = starts[i + 1].time;
        const auto endOfOffBlock = ((second + length) / 512 + 1) * 512;

        if (second - first >= length || starts[i + 2].time < endOfOffBlock)
            continue;

        std::vector<long long> offs;

        for (const auto& e : events)
            if (e.event.isNoteOff() && e.time >= first && e.time < endOfOffBlock)
                offs.push_back (e.time);

        ASSERT_EQ (offs, std::vector<long long> { second + length }) << "starts at " << first << " and " << second;
        ++checked;
    }

    EXPECT_GT (checked, 5);
}

TEST_F (SequencerBehaviour, ZeroLengthNoteEndsOnItsOwnSampleAfterItsNoteOn)
{
    dense();
    rig.set ("noteLength", 0.0f);

    for (int block = 0; block < 300; ++block)
    {
        const auto events = rig.process (512);

        for (size_t i = 0; i < events.size(); ++i)
        {
            if (! events[i].isNoteOff())
                continue;

            // The matching note-on is the last one of this note before it, at the same sample.
            auto j = i;
            while (j > 0 && ! (events[j - 1].isNoteOn() && events[j - 1].note() == events[i].note()))
                --j;

            ASSERT_GT (j, 0u);
            EXPECT_EQ (events[j - 1].position, events[i].position);
        }
    }
}

TEST_F (SequencerBehaviour, VelocitiesStayBetweenTheBoundsWhicheverIsHigher)
{
    struct VelocityCase
    {
        float lower, upper;
        int expectedMin, expectedMax;
    };
    const VelocityCase cases[] { { 100, 100, 100, 100 }, { 20, 100, 20, 100 }, { 100, 20, 20, 100 }, { 0, 0, 0, 0 }, { 0, 127, 0, 127 }, { 127, 0, 0, 127 } };

    for (const auto& c : cases)
    {
        EngineRig r;
        r.set ("notesPerSecond", 500);
        r.setAllPitchClasses();
        EXPECT_EQ (r.set ("velocityLowerBound", c.lower), c.lower);
        EXPECT_EQ (r.set ("velocityUpperBound", c.upper), c.upper);

        std::set<int> velocities;

        for (int block = 0; block < 400; ++block)
            for (const auto& e : r.process (512))
                if (e.isNoteOn())
                    velocities.insert (e.velocity());

        ASSERT_FALSE (velocities.empty());
        EXPECT_EQ (*velocities.begin(), c.expectedMin) << c.lower << " to " << c.upper;
        EXPECT_EQ (*velocities.rbegin(), c.expectedMax) << c.lower << " to " << c.upper;
    }
}

TEST_F (SequencerBehaviour, RangeGivesLowerLimitUpToBelowUpperLimit)
{
    dense();
    rig.set ("noteRangeLowerLimit", 60);
    rig.set ("noteRangeUpperLimit", 72);

    std::set<int> notes;

    for (const auto& e : noteOns (run (600)))
        notes.insert (e.event.note());

    EXPECT_EQ (notes, (std::set<int> { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }));
}

TEST_F (SequencerBehaviour, DensityZeroStillAdvancesTriggerAndPitchStreams)
{
    // A silent instance that later turns dense starts notes at exactly the
    // samples and pitches of one that was dense all along (only velocities,
    // whose engine moves per note, differ).
    EngineRig always;
    always.set ("notesPerSecond", 500);
    always.setAllPitchClasses();
    rig.setAllPitchClasses();
    rig.set ("notesPerSecond", 0);

    for (int block = 0; block < 300; ++block)
    {
        if (block == 100)
            rig.set ("notesPerSecond", 500);

        const auto silentThenDense = rig.process (512);
        const auto dense = always.process (512);

        if (block < 100)
        {
            ASSERT_TRUE (silentThenDense.empty());
            continue;
        }

        std::vector<std::pair<int, int>> a, b;

        for (const auto& e : silentThenDense)
            if (e.isNoteOn())
                a.push_back ({ e.position, e.note() });
        for (const auto& e : dense)
            if (e.isNoteOn())
                b.push_back ({ e.position, e.note() });

        ASSERT_EQ (a, b) << "block " << block;
    }
}

TEST_F (SequencerBehaviour, PrepareKeepsPendingNoteOffs)
{
    dense();
    rig.set ("noteLength", 5.0f);
    std::set<int> sounding;

    for (const auto& e : noteOns (run (20)))
        sounding.insert (e.event.note());

    ASSERT_GT (sounding.size(), 10u);
    rig.processor.prepareToPlay (44100.0, 512);
    rig.set ("notesPerSecond", 0);

    std::set<int> ended;

    for (const auto& e : run (600))
        if (e.event.isNoteOff())
            ended.insert (e.event.note());

    EXPECT_EQ (ended, sounding);
}

TEST_F (SequencerBehaviour, NewSeedGivesItsOwnPatternFromTheBlockItTakesEffect)
{
    // Seed 1500 set before playing, or after 73 blocks of the default
    // pattern: from that block on the notes start at the same samples with
    // the same pitches and velocities. Setting the same seed again, or the
    // default before anything played, restarts nothing.
    EngineRig fromStart;
    fromStart.set ("noiseGenerationSeed", 1500);

    EngineRig defaultSeed;
    defaultSeed.set ("noiseGenerationSeed", 1024);

    for (auto* r : { &rig, &fromStart, &defaultSeed })
    {
        r->set ("notesPerSecond", 500);
        r->set ("noteLength", 0.02f);
        r->setAllPitchClasses();
    }

    EngineRig untouched;
    untouched.set ("notesPerSecond", 500);
    untouched.set ("noteLength", 0.02f);
    untouched.setAllPitchClasses();

    auto starts = [] (const EventList& events)
    {
        EventList result;

        for (const auto& e : events)
            if (e.isNoteOn())
                result.push_back (e);

        return result;
    };

    std::vector<EventList> seeded;
    for (int block = 0; block < 60; ++block)
        seeded.push_back (starts (fromStart.process (512)));

    for (int block = 0; block < 73; ++block)
        ASSERT_EQ (defaultSeed.process (512), untouched.process (512)) << "block " << block;

    std::vector<EventList> afterChange;

    for (int block = 0; block < 73 + 60; ++block)
    {
        if (block == 73)
            rig.set ("noiseGenerationSeed", 1500);

        if (block == 100)
            rig.set ("noiseGenerationSeed", 1500); // the same seed again

        const auto events = starts (rig.process (512));

        if (block >= 73)
            afterChange.push_back (events);
    }

    ASSERT_EQ (afterChange.size(), seeded.size());

    for (size_t i = 0; i < seeded.size(); ++i)
        ASSERT_EQ (afterChange[i], seeded[i]) << "block " << i << " after the change";
}
