#include "tests/render/RenderToolRun.h"

#include <gtest/gtest.h>

namespace
{
    /** Values at the edges of what the parameters hold, which must be taken as they are. */
    struct Setting
    {
        const char* name;
        std::vector<const char*> arguments;
    };

    void PrintTo (const Setting& setting, std::ostream* out)
    {
        *out << setting.name;
    }

    const Setting settings[] = {
        { "MostNotesPerSecond", { "--set", "C_Bool=1", "--set", "notesPerSecond=500" } },
        { "VelocitiesAtZero", { "--set", "velocityLowerBound=0", "--set", "velocityUpperBound=0" } },
        { "WidestNoteRange", { "--set", "noteRangeLowerLimit=1", "--set", "noteRangeUpperLimit=127" } },
        { "EdgesOfTheRest", { "--set", "noteLength=10", "--set", "noiseGenerationSeed=2048", "--set", "loadSaveState=0", "--set-at", "3:noteLength=0.25", "--set-at", "4:notesPerSecond=0" } },
    };

    class TakesValueInRange : public testing::TestWithParam<Setting>
    {
    };
}

TEST_P (TakesValueInRange, AndRendersASummary)
{
    juce::StringArray arguments ("--seconds", "1");

    for (auto* argument : GetParam().arguments)
        arguments.add (argument);

    const RenderToolRun run (arguments, RenderToolRun::Capture::both);

    ASSERT_TRUE (run.finished) << "still running after the time allowed";
    EXPECT_EQ (run.exitCode, 0);

    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), 3) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("notes: ")) << run.output;
    EXPECT_TRUE (lines[2].startsWith ("duration: ")) << run.output;
}

INSTANTIATE_TEST_SUITE_P (RenderTool, TakesValueInRange, testing::ValuesIn (settings),
                          [] (const testing::TestParamInfo<Setting>& row)
                          { return std::string (row.param.name); });
