// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/EngineRig.h"
#include "tests/engine/ReferenceSequencer.h"
#include "tests/support/RowName.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    /** One stream to compare with the reference. A row states only what
        differs from a dense-enough default: 512-sample blocks at 44.1 kHz,
        no settings changed, no pitch class on. */
    struct StreamCase
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings {};
        std::vector<int> classesOn {};
        double sampleRate = 44100;
        int preparedBlockSize = 512;
        std::vector<int> blockLengths { 512 }; // cycled
        int numBlocks = 0;
        int minNotes = 0; // guards against a case that silently generates nothing
        int maxNotes = 0;
        std::function<void (int block, EngineRig&)> changeBeforeBlock {};

        StreamCase& set (std::vector<std::pair<const char*, float>> s)
        {
            settings = std::move (s);
            return *this;
        }
        StreamCase& on (std::vector<int> classes)
        {
            classesOn = std::move (classes);
            return *this;
        }
        StreamCase& at (double rate, int prepared)
        {
            sampleRate = rate;
            preparedBlockSize = prepared;
            return *this;
        }
        StreamCase& blocks (int count, std::vector<int> lengths = { 512 })
        {
            numBlocks = count;
            blockLengths = std::move (lengths);
            return *this;
        }
        StreamCase& notes (int atLeast, int atMost)
        {
            minNotes = atLeast;
            maxNotes = atMost;
            return *this;
        }
        StreamCase& changing (std::function<void (int, EngineRig&)> f)
        {
            changeBeforeBlock = std::move (f);
            return *this;
        }
    };

    void PrintTo (const StreamCase& c, std::ostream* os) { *os << c.name; }

    const std::vector<int> all { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    const std::vector<int> cMajor { 0, 2, 4, 5, 7, 9, 11 };
    constexpr int unlimited = 1 << 30;

    const StreamCase streamCases[] {
        StreamCase { "DefaultsAllowNoNote" }.blocks (300).notes (0, 0),
        StreamCase { "DefaultsWithCMajor" }.on (cMajor).blocks (3000).notes (10, unlimited),
        StreamCase { "Dense" }.set ({ { "notesPerSecond", 500 } }).on (all).blocks (400).notes (1500, unlimited),
        StreamCase { "ZeroLength" }.set ({ { "notesPerSecond", 500 }, { "noteLength", 0 } }).on (all).blocks (300).notes (1000, unlimited),
        StreamCase { "LongNotesWideRange" }
            .set ({ { "notesPerSecond", 500 }, { "noteLength", 10 }, { "noteRangeLowerLimit", 1 }, { "noteRangeUpperLimit", 127 } })
            .on (all)
            .blocks (1500)
            .notes (5000, unlimited),
        // At 48 kHz the trigger draws of the default seed come within a ten
        // thousandth of the probability about 1.2 s in, so a slightly wrong
        // probability changes this stream.
        StreamCase { "DenseWideRangeAt48k" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 1 }, { "noteRangeUpperLimit", 127 } })
            .on (all)
            .at (48000, 512)
            .blocks (300)
            .notes (1200, unlimited),
        StreamCase { "ShortNotes" }.set ({ { "notesPerSecond", 300 }, { "noteLength", 0.0117f } }).on (cMajor).blocks (300).notes (500, unlimited),
        StreamCase { "ReversedVelocityBounds" }
            .set ({ { "notesPerSecond", 500 }, { "velocityLowerBound", 120 }, { "velocityUpperBound", 3 } })
            .on (all)
            .blocks (200)
            .notes (500, unlimited),
        // The first note's v * 127 lies so close to a half that the sum
        // rounded through double instead of float would round it the other
        // way (to 41, not 40).
        StreamCase { "VelocityAtARoundingEdge" }
            .set ({ { "notesPerSecond", 500 }, { "velocityLowerBound", 45.296875f }, { "velocityUpperBound", 38.015625f } })
            .on (all)
            .blocks (20)
            .notes (20, unlimited),
        StreamCase { "ZeroVelocityBounds" }
            .set ({ { "notesPerSecond", 500 }, { "velocityLowerBound", 0 }, { "velocityUpperBound", 0 } })
            .on (all)
            .blocks (200)
            .notes (500, unlimited),
        StreamCase { "FullVelocitySpan" }
            .set ({ { "notesPerSecond", 500 }, { "velocityLowerBound", 0 }, { "velocityUpperBound", 127 } })
            .on (all)
            .blocks (200)
            .notes (500, unlimited),
        StreamCase { "WideRangeOneClass" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 1 }, { "noteRangeUpperLimit", 127 } })
            .on ({ 6 })
            .blocks (300)
            .notes (1000, unlimited),
        StreamCase { "SingleNoteRange" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 60 }, { "noteRangeUpperLimit", 61 }, { "noteLength", 0.02f } })
            .on ({ 0 })
            .blocks (300)
            .notes (1000, unlimited),
        StreamCase { "OnlyCAboveLowerLimit" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 61 }, { "noteRangeUpperLimit", 72 } })
            .on ({ 0 })
            .blocks (200)
            .notes (0, 0),
        StreamCase { "EmptySpan" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 70 }, { "noteRangeUpperLimit", 70 } })
            .on (all)
            .blocks (100)
            .notes (0, 0),
        StreamCase { "ReversedRange" }
            .set ({ { "notesPerSecond", 500 }, { "noteRangeLowerLimit", 90 }, { "noteRangeUpperLimit", 30 } })
            .on (all)
            .blocks (100)
            .notes (0, 0),
        StreamCase { "VaryingHostBlockLengths" }
            .set ({ { "notesPerSecond", 500 }, { "noteLength", 0.05f } })
            .on (all)
            .blocks (400, { 512, 0, 1, 100, 511, 513, 2048, 0, 0, 37, 4096, 2 })
            .notes (2000, unlimited),
        StreamCase { "OtherRatesAndBlockSizes" }
            .set ({ { "notesPerSecond", 400 }, { "noteLength", 0.003f } })
            .on (cMajor)
            .at (96000, 64)
            .blocks (1500, { 64, 64, 64, 17, 64 })
            .notes (300, unlimited),
        StreamCase { "FractionalSampleRate" }
            .set ({ { "notesPerSecond", 333 }, { "noteLength", 0.5f } })
            .on (all)
            .at (22050.9, 256)
            .blocks (400, { 256 })
            .notes (300, unlimited),
        StreamCase { "SeedChangesMidStream" }
            .set ({ { "notesPerSecond", 500 }, { "noteLength", 0.2f } })
            .on (all)
            .blocks (200, { 512, 300 })
            .notes (500, unlimited)
            .changing (
                [] (int block, EngineRig& rig)
                {
                    if (block == 40)
                        rig.set ("noiseGenerationSeed", 7);
                    if (block == 90)
                        rig.set ("noiseGenerationSeed", 2048);
                    if (block == 120)
                        rig.set ("noiseGenerationSeed", 1024);
                    if (block == 150)
                        rig.set ("noiseGenerationSeed", 0);
                }),
        StreamCase { "DensityZeroThenOn" }
            .set ({ { "notesPerSecond", 0 } })
            .on (all)
            .blocks (200)
            .notes (500, unlimited)
            .changing (
                [] (int block, EngineRig& rig)
                {
                    if (block == 100)
                        rig.set ("notesPerSecond", 500);
                }),
        StreamCase { "EverythingMovesWhilePlaying" }
            .set ({ { "notesPerSecond", 200 } })
            .on (all)
            .blocks (600, { 512, 128, 700 })
            .notes (500, unlimited)
            .changing (
                [] (int block, EngineRig& rig)
                {
                    // Something different every few blocks: range, classes, velocities, lengths, density.
                    juce::Random random (block);

                    if (block % 7 == 0)
                    {
                        rig.set ("noteRangeLowerLimit", (float) random.nextInt ({ 1, 100 }));
                        rig.set ("noteRangeUpperLimit", (float) random.nextInt ({ 1, 128 }));
                    }

                    if (block % 5 == 0)
                        for (auto* id : NoteQuantiser::pitchClassIds)
                            rig.set (id, random.nextBool() ? 1.0f : 0.0f);

                    if (block % 3 == 0)
                    {
                        rig.set ("velocityLowerBound", random.nextFloat() * 127.0f);
                        rig.set ("velocityUpperBound", random.nextFloat() * 127.0f);
                        rig.set ("noteLength", random.nextFloat() * random.nextFloat() * 2.0f);
                    }

                    if (block % 11 == 0)
                        rig.set ("notesPerSecond", random.nextFloat() * 500.0f);
                }),
    };

    class StreamTest : public ::testing::TestWithParam<StreamCase>
    {
    };

    /** Incoming MIDI for some blocks, so that pass-through and event order are checked with everything else. */
    EventList incomingFor (int block, int numSamples)
    {
        if (numSamples == 0 || block % 3 != 0)
            return {};

        return { { 0, 3, { 0x91, 40, 99 } }, // note-on, channel 2
                 { numSamples / 2, 3, { 0xb0, 7, (juce::uint8) (block % 128) } }, // controller
                 { numSamples - 1, 3, { 0x81, 40, 0 } } };
    }
}

TEST_P (StreamTest, ProcessorStreamEqualsReferenceModel)
{
    const auto& c = GetParam();
    EngineRig rig (c.sampleRate, c.preparedBlockSize);

    for (const auto& [id, value] : c.settings)
        rig.set (id, value);

    rig.setPitchClasses (c.classesOn);

    ReferenceSequencer reference (rig.processor.parameters);
    reference.prepare ((int) c.sampleRate);

    int notes = 0;

    for (int block = 0; block < c.numBlocks; ++block)
    {
        if (c.changeBeforeBlock)
            c.changeBeforeBlock (block, rig);

        const auto numSamples = c.blockLengths[(size_t) block % c.blockLengths.size()];
        const auto incoming = incomingFor (block, numSamples);
        const auto expected = mergeLikeMidiBuffer (incoming, reference.generate (numSamples));
        const auto actual = rig.process (numSamples, incoming);

        ASSERT_EQ (actual, expected) << "block " << block << " of " << numSamples << " samples";

        for (const auto& e : actual)
            notes += e.isNoteOn() && (e.bytes[0] & 0x0f) == 0 ? 1 : 0;
    }

    EXPECT_GE (notes, c.minNotes);
    EXPECT_LE (notes, c.maxNotes);
}

INSTANTIATE_TEST_SUITE_P (Table, StreamTest, ::testing::ValuesIn (streamCases), rowName());

TEST (RandomDraw, IsTheEngineOutputRoundedToFloatAndScaled)
{
    // Compares the engine's draw with the reference formulation over a long
    // stretch of a stream, and at an output large enough to round up to 1.0,
    // where a clamping distribution would give the float just below 1.
    std::mt19937 a (2000), b (2000);

    for (int i = 0; i < 2000000; ++i)
        ASSERT_EQ (Sequencer::draw (a), ReferenceSequencer::draw (b)) << "draw " << i;

    std::mt19937 search (1024);
    std::mt19937 engine (1024);
    long long index = 0;

    while (search() < 4294967168u)
        ++index;

    engine.discard ((unsigned long long) index);
    EXPECT_EQ (Sequencer::draw (engine), 1.0f) << "at output " << index;

    std::mt19937 clamped (1024);
    clamped.discard ((unsigned long long) index);
    EXPECT_LT (std::uniform_real_distribution<float> (0.0f, 1.0f) (clamped), 1.0f);
}

TEST (RandomDraw, ScaleIsTheSameFloatAsOneOverTwoToThe32MinusOne)
{
    // The scale could as well be written with 2^32 - 1: in single precision
    // both quotients round to 2^-32, so the draws are the same either way.
    EXPECT_EQ (1.0f / 4294967295.0f, 1.0f / 4294967296.0f);
    EXPECT_EQ (1.0f / 4294967295.0f, std::ldexp (1.0f, -32));
}

TEST (CandidatePitch, HalfwayProductRoundsAwayFromZero)
{
    // At sample 27252890 of the stream the pitch draw times a span of 100 is
    // exactly 90.5 and the trigger fires at 500 notes per second. Rounding
    // halves away from zero gives 20 + 91; rounding them to even would give
    // 110. The streams move at every sample whatever the density, so the
    // run is silent up to the block that holds that sample.
    constexpr long long tieSample = 27252890;
    constexpr int blockLength = 4096;

    EngineRig rig (44100.0, blockLength);
    rig.set ("noteRangeLowerLimit", 20);
    rig.set ("noteRangeUpperLimit", 120);
    rig.setAllPitchClasses();
    rig.set ("notesPerSecond", 0);

    for (long long b = 0; b < tieSample / blockLength; ++b)
        ASSERT_TRUE (rig.process (blockLength).empty());

    rig.set ("notesPerSecond", 500);
    const auto events = rig.process (blockLength);
    const auto at = (int) (tieSample % blockLength);

    const auto found = std::find_if (events.begin(), events.end(),
                                     [at] (const MidiEvent& e)
                                     { return e.isNoteOn() && e.position == at; });
    ASSERT_NE (found, events.end());
    EXPECT_EQ (found->note(), 111);
}

namespace
{
    /** A sample at which the trigger draw is exactly the note probability,
        or the float just below it. Such draws are about one in 10^9 for a
        given density. tools/find-probability-tie.py found the first two rows,
        where the density is chosen to fit an early draw; the others, at the
        top density, come from walking the first 2^20 draws of every seed. */
    struct TriggerEdgeCase
    {
        const char* name;
        double sampleRate;
        int seed;
        int sample; // counted from the first block after the seed is set
        float notesPerSecond;
        bool drawBelowProbability; // else the draw equals it
    };

    void PrintTo (const TriggerEdgeCase& c, std::ostream* os) { *os << c.name; }

    const TriggerEdgeCase triggerEdgeCases[] {
        // Here the rounded probability is below the exact quotient, so a
        // comparison with the unrounded quotient would start a note too.
        { "DrawEqualsRoundedDownProbability", 44100, 1024, 15, 0x1.b6f0c8p+8f, false },
        { "DrawEqualsRoundedDownProbabilityAt48k", 48000, 1024, 15, 0x1.ddc228p+8f, false },
        { "DrawEqualsTopDensityProbability", 44100, 885, 524934, 500, false },
        { "DrawJustBelowTopDensityProbability", 44100, 161, 519265, 500, true },
        { "DrawEqualsTopDensityProbabilityAt48k", 48000, 797, 122692, 500, false },
        { "DrawJustBelowTopDensityProbabilityAt48k", 48000, 987, 42532, 500, true },
    };

    class TriggerEdge : public ::testing::TestWithParam<TriggerEdgeCase>
    {
    };
}

TEST_P (TriggerEdge, NoteStartsOnlyWhenTheDrawIsStrictlyBelowTheProbability)
{
    // Pins the probability down to the last bit from the side the row
    // tests: one float more or less, or a comparison that lets equality
    // through, and the note at this sample comes or goes.
    const auto& c = GetParam();

    std::mt19937 trigger ((uint32_t) c.seed);
    trigger.discard ((unsigned long long) c.sample);
    const float draw = ReferenceSequencer::draw (trigger);
    const float probability = c.notesPerSecond / (float) c.sampleRate;
    ASSERT_EQ (draw, c.drawBelowProbability ? std::nextafter (probability, 0.0f) : probability);

    EngineRig rig (c.sampleRate, 512);
    rig.setAllPitchClasses();
    rig.set ("noiseGenerationSeed", (float) c.seed);
    rig.set ("notesPerSecond", 0);
    ASSERT_TRUE (rig.process (c.sample).empty());

    ASSERT_EQ (rig.set ("notesPerSecond", c.notesPerSecond), c.notesPerSecond);
    const auto events = rig.process (1);
    const auto started = std::any_of (events.begin(), events.end(),
                                      [] (const MidiEvent& e)
                                      { return e.isNoteOn(); });
    EXPECT_EQ (started, c.drawBelowProbability);
}

INSTANTIATE_TEST_SUITE_P (Table, TriggerEdge, ::testing::ValuesIn (triggerEdgeCases), rowName());
