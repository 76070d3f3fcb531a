// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/Sequencer.h"
#include "tests/engine/EngineRig.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

/*  A note's velocity comes from low / 127 + a * draw, and its note-off from
    i + sampleRate * length. Rounded twice (the product, then the sum), as the
    stream requires, they give one result; contracted into a fused
    multiply-add, which rounds once, they sometimes give another. GCC and
    clang contract by default wherever the CPU has the instruction (arm64,
    x86-64 built for a newer CPU than the baseline), so the build forbids it
    for every target. The inputs here sit on rounding boundaries: the tests
    fail on a build in which the sequencer's sums were fused.
*/
namespace
{
    /** x * y + z with the product rounded to float first, whatever the
        compiler is allowed to do: a volatile value cannot be fused away. */
    float roundedTwice (float x, float y, float z)
    {
        volatile float product = x * y;
        return product + z;
    }

    float roundedOnce (float x, float y, float z)
    {
        return std::fma (x, y, z);
    }
}

TEST (Rounding, VelocitySumIsRoundedTwice)
{
    EngineRig rig;
    rig.set ("notesPerSecond", 500.0f);
    rig.setAllPitchClasses();
    const float low = rig.set ("velocityLowerBound", 8.0f);
    const float high = rig.set ("velocityUpperBound", 116.531f);

    const float a = (high - low) / 127.0f;
    const float base = low / 127.0f;

    // The velocity engine draws once per note, from its fixed seed.
    std::mt19937 velocityEngine (Sequencer::velocitySeed);
    int notes = 0, onBoundary = 0;

    for (int block = 0; block < 20; ++block)
    {
        for (const auto& e : rig.process (512))
        {
            if (! e.isNoteOn())
                continue;

            const float draw = Sequencer::draw (velocityEngine);
            const int expected = juce::MidiMessage::floatValueToMidiByte (roundedTwice (a, draw, base));
            const int fused = juce::MidiMessage::floatValueToMidiByte (roundedOnce (a, draw, base));
            ASSERT_EQ (e.velocity(), expected) << "note " << notes << " in block " << block
                                               << (fused == e.velocity() ? " (the fused result)" : "");
            onBoundary += fused != expected ? 1 : 0;
            ++notes;
        }
    }

    EXPECT_GT (notes, 50);
    // The very first note already differs when fused; the case is useless
    // if none does.
    EXPECT_GT (onBoundary, 0) << "no note's velocity sits on a rounding boundary any more";
}

TEST (Rounding, NoteOffPositionIsRoundedTwice)
{
    const int sampleRate = 48000, blockLength = 512, numBlocks = 400;
    EngineRig rig (sampleRate, blockLength);
    rig.set ("notesPerSecond", 10.0f);
    rig.setAllPitchClasses();
    rig.set ("noteRangeLowerLimit", 1.0f);
    rig.set ("noteRangeUpperLimit", 127.0f);
    const float length = rig.set ("noteLength", 1.363f);

    // (time, note) of each note-off, counted from the start of the stream.
    using NoteOff = std::pair<long long, int>;
    std::vector<NoteOff> heard;
    std::map<int, NoteOff> pending; // by note number: the note-off the note awaits
    std::vector<NoteOff> expected;
    int notes = 0, onBoundary = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        const long long start = (long long) block * blockLength;
        const auto events = rig.process (blockLength);

        // A note started again drops its pending note-off, even one due
        // earlier in the same block.
        for (const auto& e : events)
        {
            if (! e.isNoteOn())
                continue;

            const auto i = (float) e.position;
            const int position = (int) roundedTwice ((float) sampleRate, length, i);
            onBoundary += (int) roundedOnce ((float) sampleRate, length, i) != position ? 1 : 0;
            pending[e.note()] = { start + position, e.note() };
            ++notes;
        }

        for (auto it = pending.begin(); it != pending.end();)
        {
            if (it->second.first < start + blockLength)
            {
                expected.push_back (it->second);
                it = pending.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (const auto& e : events)
            if (e.isNoteOff())
                heard.push_back ({ start + e.position, e.note() });
    }

    std::sort (expected.begin(), expected.end());
    std::sort (heard.begin(), heard.end());
    EXPECT_GT (expected.size(), 10u);
    EXPECT_EQ (heard, expected);
    EXPECT_GT (onBoundary, notes / 2) << "the note length no longer puts note-offs on a rounding boundary";
}
