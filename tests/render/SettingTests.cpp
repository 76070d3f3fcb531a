// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/render/RenderToolRun.h"
#include "tests/support/RowName.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
    // An expected parameter value, in the parameter's own units rather than scaled to 0..1.
    struct Value
    {
        const char* id;
        double plain;
    };

    /** Values at the edges of what the parameters hold, which must be taken
        as they are: the state saved after the last block holds them. */
    struct Setting
    {
        const char* name;
        std::vector<const char*> arguments;
        std::vector<Value> taken;
    };

    void PrintTo (const Setting& setting, std::ostream* out)
    {
        *out << setting.name;
    }

    // Where a row sets a parameter twice, the later value is expected: EdgesOfTheRest starts with
    // noteLength=10, but --set-at replaces it, so the state must hold 0.25. That the 10 is
    // accepted shows in the exit code and the output.
    const Setting settings[] = {
        { "MostNotesPerSecond",
          { "--set", "C_Bool=1", "--set", "notesPerSecond=500" },
          { { "C_Bool", 1.0 }, { "notesPerSecond", 500.0 } } },
        { "VelocitiesAtZero",
          { "--set", "velocityLowerBound=0", "--set", "velocityUpperBound=0" },
          { { "velocityLowerBound", 0.0 }, { "velocityUpperBound", 0.0 } } },
        { "WidestNoteRange",
          { "--set", "noteRangeLowerLimit=1", "--set", "noteRangeUpperLimit=127" },
          { { "noteRangeLowerLimit", 1.0 }, { "noteRangeUpperLimit", 127.0 } } },
        { "EdgesOfTheRest",
          { "--set", "noteLength=10", "--set", "noiseGenerationSeed=2048", "--set", "loadSaveState=0", "--set-at", "3:noteLength=0.25", "--set-at", "4:notesPerSecond=0" },
          { { "noteLength", 0.25 }, { "noiseGenerationSeed", 2048.0 }, { "loadSaveState", 0.0 }, { "notesPerSecond", 0.0 } } },
    };

    /** The plain value that a saved state holds for a parameter, or nothing. */
    std::optional<double> savedValue (const juce::File& stateFile, const char* id)
    {
        juce::MemoryBlock data;

        if (! stateFile.loadFileAsData (data))
            return {};

        // Gives null for data without the header that JUCE's copyXmlToBinary writes, so a damaged
        // file ends as "no value" too.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());

        if (xml == nullptr)
            return {};

        // A search without a match returns an invalid tree, which has no properties, so the test
        // below covers both a missing parameter and a missing value.
        const auto entry = juce::ValueTree::fromXml (*xml).getChildWithProperty ("id", id);

        if (! entry.hasProperty ("value"))
            return {};

        return (double) entry["value"];
    }

    class TakesValueInRange : public testing::TestWithParam<Setting>
    {
    };
}

// Runs the tool for one second with the row's arguments, then checks both what it printed and the
// state it saved.
TEST_P (TakesValueInRange, AndRendersASummary)
{
    const juce::TemporaryFile stateFile (".state");
    juce::StringArray arguments ("--seconds", "1", "--save-state", stateFile.getFile().getFullPathName());

    for (auto* argument : GetParam().arguments)
        arguments.add (argument);

    // Both streams are captured so that a complaint on standard error adds to the line count below
    // and fails the test, even if the exit code is 0.
    const RenderToolRun run (arguments, RenderToolRun::Capture::both);

    ASSERT_TRUE (run.finished) << "still running after the time allowed";
    EXPECT_EQ (run.exitCode, 0);

    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // The summary has three lines: notes, pitches used and duration. This has to be an ASSERT,
    // since the lines are indexed next.
    ASSERT_EQ (lines.size(), 3) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("notes: ")) << run.output;
    EXPECT_TRUE (lines[2].startsWith ("duration: ")) << run.output;

    for (const auto& value : GetParam().taken)
    {
        const auto saved = savedValue (stateFile.getFile(), value.id);
        ASSERT_TRUE (saved.has_value()) << "the saved state holds no value for " << value.id;
        // The tolerance grows with the value but does not shrink below 1.0e-4: 2048 may be off by
        // 0.2048, 0.25 and 0 by 0.0001.
        EXPECT_NEAR (*saved, value.plain, 1.0e-4 * std::max (1.0, std::abs (value.plain))) << value.id;
    }
}

INSTANTIATE_TEST_SUITE_P (RenderTool, TakesValueInRange, testing::ValuesIn (settings), rowName());
