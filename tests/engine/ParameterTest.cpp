// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/EngineRig.h"

namespace
{
    // The position in this list matters: entry i is compared with the processor's parameter i, and
    // the test below tells the kinds apart by index, with 0 the seed, 3 and 4 the velocities, 5
    // and 6 the range limits and 7 onwards the switches and the flag.
    const char* const idsInHostOrder[] {
        "noiseGenerationSeed", "notesPerSecond", "noteLength", "velocityUpperBound", "velocityLowerBound",
        "noteRangeUpperLimit", "noteRangeLowerLimit", "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool",
        "F_Bool", "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool", "loadSaveState"
    };

    // One row ties a parameter's normalised value, the 0 to 1 figure a host handles, to the raw
    // value that the tree should hold for it.
    struct Mapping
    {
        const char* id;
        float normalised;
        float raw;
    };
}

TEST (Parameters, TwentyInHostOrderNamedAndLabelledByTheirIdAndNotAutomatable)
{
    SorvadineAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test on a wrong count, because the loop below indexes both lists up to 19.
    ASSERT_EQ (parameters.size(), 20);

    for (int i = 0; i < 20; ++i)
    {
        // The list holds plain processor parameters; the ID is reached through the ranged type,
        // and a failed cast ends the test before the pointer is used.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), idsInHostOrder[i]) << i;
        // The argument is the longest name accepted, and 100 characters is more than the longest
        // ID needs, so nothing is cut off.
        EXPECT_EQ (p->getName (100), idsInHostOrder[i]);
        EXPECT_EQ (p->getLabel(), idsInHostOrder[i]);
        EXPECT_FALSE (p->isAutomatable()) << idsInHostOrder[i];
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

        // Seed, velocities, switches and the flag are discrete; the range limits are not.
        const auto discrete = i == 0 || i == 3 || i == 4 || i >= 7;
        EXPECT_EQ (p->isDiscrete(), discrete) << idsInHostOrder[i];
        EXPECT_EQ (p->isBoolean(), i >= 7) << idsInHostOrder[i];
        EXPECT_EQ (p->getVersionHint(), 0);
    }
}

TEST (Parameters, NormalisedDefaults)
{
    // Each normalised default is the raw one's place in its range. The note limits run from 1 to
    // 127, so 84 sits at (84 - 1) / 126 = 83/126, while velocities start at 0, so 100 sits at
    // 100/127. One note per second out of 500 gives 0.002.
    const Mapping defaults[] {
        { "noiseGenerationSeed", 0.5f, 1024 },
        { "notesPerSecond", 0.002f, 1 },
        { "noteLength", 0.1f, 1 },
        { "velocityUpperBound", 100.0f / 127.0f, 100 },
        { "velocityLowerBound", 100.0f / 127.0f, 100 },
        { "noteRangeUpperLimit", 83.0f / 126.0f, 84 },
        { "noteRangeLowerLimit", 59.0f / 126.0f, 60 },
        { "C_Bool", 0, 0 },
        { "F#_Bool", 0, 0 },
        { "B_Bool", 0, 0 },
        { "loadSaveState", 0, 0 },
    };

    SorvadineAudioProcessor processor;

    for (const auto& d : defaults)
    {
        auto* p = processor.parameters.getParameter (d.id);
        ASSERT_NE (p, nullptr) << d.id;
        EXPECT_FLOAT_EQ (p->getDefaultValue(), d.normalised) << d.id;
        // In a fresh processor the current value has to equal the declared default, so both are
        // checked against the same figure.
        EXPECT_FLOAT_EQ (p->getValue(), d.normalised) << d.id;
        // The raw value is compared exactly, unlike the normalised ones, which may differ by a few
        // units in the last place.
        EXPECT_EQ (processor.parameters.getRawParameterValue (d.id)->load(), d.raw) << d.id;
    }
}

TEST (Parameters, NormalisedValuesMapToRawValues)
{
    // Seeds and switches snap to whole steps: 0.1 * 2048 = 204.8 becomes 205, 0.7 becomes 1 and
    // 0.3 becomes 0. Velocities do not snap although they report themselves as discrete, so 0.5
    // gives 63.5. The limits start at 1, so 0.5 gives 1 + 0.5 * 126 = 64.
    const Mapping mappings[] {
        { "velocityUpperBound", 0.0f, 0.0f },
        { "velocityLowerBound", 0.0f, 0.0f },
        { "velocityUpperBound", 1.0f, 127.0f },
        { "velocityLowerBound", 1.0f, 127.0f },
        { "velocityLowerBound", 0.5f, 63.5f },
        { "noteRangeLowerLimit", 0.0f, 1.0f },
        { "noteRangeUpperLimit", 0.0f, 1.0f },
        { "noteRangeLowerLimit", 1.0f, 127.0f },
        { "noteRangeUpperLimit", 1.0f, 127.0f },
        { "noteRangeLowerLimit", 0.5f, 64.0f },
        { "noteLength", 0.3333f, 3.333f },
        { "noteLength", 0.0f, 0.0f },
        { "noteLength", 1.0f, 10.0f },
        { "notesPerSecond", 0.5f, 250.0f },
        { "notesPerSecond", 1.0f, 500.0f },
        { "notesPerSecond", 0.0f, 0.0f },
        { "noiseGenerationSeed", 0.0f, 0.0f },
        { "noiseGenerationSeed", 1.0f, 2048.0f },
        { "noiseGenerationSeed", 0.25f, 512.0f },
        { "noiseGenerationSeed", 0.1f, 205.0f },
        { "C#_Bool", 1.0f, 1.0f },
        { "A#_Bool", 0.7f, 1.0f },
        { "D#_Bool", 0.3f, 0.0f },
    };

    // One processor can serve all rows, since each row writes its own value and reads it back at
    // once, leaving nothing for a later row to depend on.
    SorvadineAudioProcessor processor;

    for (const auto& m : mappings)
    {
        auto* p = processor.parameters.getParameter (m.id);
        ASSERT_NE (p, nullptr) << m.id;
        // This call takes the normalised value; the raw one is then read through the tree, as the
        // engine reads it.
        p->setValueNotifyingHost (m.normalised);
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (m.id)->load(), m.raw)
            << m.id << " at " << m.normalised;
    }
}

TEST (Parameters, IdsAreLookedUpExactlyAsWritten)
{
    SorvadineAudioProcessor processor;

    // The # must survive in both lookups, the parameter object's and the raw value's, because the
    // sequencer's switches are found by these strings.
    for (auto* id : { "C#_Bool", "D#_Bool", "F#_Bool", "G#_Bool", "A#_Bool" })
    {
        EXPECT_NE (processor.parameters.getParameter (id), nullptr) << id;
        EXPECT_NE (processor.parameters.getRawParameterValue (id), nullptr) << id;
    }

    // Near misses of real IDs: another case, a spelled-out sharp, a missing suffix and the flat
    // name of the same key. None may be matched loosely.
    for (auto* id : { "c#_Bool", "Cs_Bool", "C_bool", "NotesPerSecond", "C#", "Db_Bool" })
        EXPECT_EQ (processor.parameters.getParameter (id), nullptr) << id;

    // Switching C sharp touches no other switch.
    processor.parameters.getParameter ("C#_Bool")->setValueNotifyingHost (1.0f);

    // The other eleven are expected at 0 because switches start off in a new processor. Wrapping
    // the ID in a juce::String compares the text, not the addresses of two literals.
    for (auto* id : NoteQuantiser::pitchClassIds)
        EXPECT_EQ (processor.parameters.getRawParameterValue (id)->load(), juce::String (id) == "C#_Bool" ? 1.0f : 0.0f) << id;
}
