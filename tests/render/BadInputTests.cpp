// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/render/RenderToolRun.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>

namespace
{
    // Runs the render tool with arguments it must refuse, and checks that it exits with status 2
    // and a single line naming the problem. Each table row becomes one test. The suite first makes
    // a folder and an oversized file, whose paths replace the placeholders in a row just before
    // the tool starts, and deletes them after the last row.
    struct BadInput
    {
        const char* name;
        std::vector<const char*> arguments; // "{folder}" and "{large}" stand for the files made below
        const char* expectedText;
    };

    // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its
    // raw bytes.
    void PrintTo (const BadInput& input, std::ostream* out)
    {
        *out << input.name;
    }

    // The expected text need only occur somewhere in the output, so a row can leave out a path
    // that differs between runs. Some values sit just past a limit, such as 501 against 500. The
    // seed 2048.7 is both too large and not whole, and its row expects the range message.
    const BadInput badInputs[] = {
        { "EmptyHostBlocksDefaultLength", { "--host-blocks", "0" }, "needs a non-zero length in --host-blocks" },
        { "EmptyHostBlocksGivenLength", { "--host-blocks", "0,0", "--seconds", "1" }, "needs a non-zero length in --host-blocks" },
        { "StateFromEndlessDevice", { "--state", "/dev/zero" }, "'/dev/zero' is not a regular file" },
        { "StateFromFolder", { "--state", "{folder}" }, "is not a regular file" },
        { "StateOneByteTooLarge", { "--state", "{large}" }, "is too large to be a saved Sorvadine state" },
        { "NotesPerSecondAboveRange", { "--set", "notesPerSecond=99999" }, "value 99999 for notesPerSecond in '--set notesPerSecond=99999' is outside 0..500" },
        { "NoteLengthBelowRange", { "--set", "noteLength=-3" }, "is outside 0..10" },
        { "VelocityBelowZero", { "--set", "velocityLowerBound=-1" }, "is outside 0..127" },
        { "VelocityAboveRange", { "--set", "velocityUpperBound=127.5" }, "is outside 0..127" },
        { "LowestNoteAboveRange", { "--set", "noteRangeLowerLimit=200" }, "is outside 1..127" },
        { "SeedAboveRange", { "--set", "noiseGenerationSeed=2048.7" }, "is outside 0..2048" },
        { "SeedNotWhole", { "--set", "noiseGenerationSeed=100.5" }, "is not a whole number in 0..2048" },
        { "SwitchHalfOn", { "--set", "C_Bool=0.5" }, "value 0.5 for C_Bool in '--set C_Bool=0.5' is not 0 or 1" },
        { "SwitchTwo", { "--set", "C#_Bool=2" }, "is not 0 or 1" },
        { "LaterSettingAboveRange", { "--set-at", "5:notesPerSecond=501" }, "in '--set-at 5:notesPerSecond=501' is outside 0..500" },
    };

    class RefusesBadInput : public testing::TestWithParam<BadInput>
    {
    protected:
        static void SetUpTestSuite()
        {
            // Picks a name not yet in use, so leftovers of an earlier run do not get in the way.
            folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("sorvadine-render-bad-input", {});
            ASSERT_TRUE (folder.createDirectory());

            // One byte more than the largest state the tool reads.
            juce::MemoryBlock tooLarge ((1 << 20) + 1, true);
            ASSERT_TRUE (folder.getChildFile ("large.state").replaceWithData (tooLarge.getData(), tooLarge.getSize()));
        }

        static void TearDownTestSuite()
        {
            folder.deleteRecursively();
        }

        // The paths are filled in here because the folder does not exist yet when the table is
        // initialised. Arguments without a placeholder pass through unchanged.
        static juce::StringArray argumentsFor (const BadInput& input)
        {
            juce::StringArray arguments;

            for (auto* argument : input.arguments)
                arguments.add (juce::String (argument).replace ("{folder}", folder.getFullPathName()).replace ("{large}", folder.getChildFile ("large.state").getFullPathName()));

            return arguments;
        }

        // Static because GoogleTest builds a new fixture object for each row, while the folder is
        // shared by the whole suite.
        static inline juce::File folder;
    };
}

TEST_P (RefusesBadInput, WithOneLineAndStatus2)
{
    const auto& input = GetParam();
    const RenderToolRun run (argumentsFor (input), RenderToolRun::Capture::both);

    // Fatal, since a run that was still going has no exit status to judge. A tool that tried to
    // read /dev/zero to its end would be caught here.
    ASSERT_TRUE (run.finished) << "still running after the time allowed";
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.startsWith ("sorvadine-render: ")) << run.output;
    EXPECT_TRUE (run.output.endsWith ("\n")) << run.output;
    // trimEnd takes off the closing newline, so a newline still found must lie between two lines
    // of text.
    EXPECT_EQ (run.output.trimEnd().indexOfChar ('\n'), -1) << "more than one line: " << run.output;
    EXPECT_TRUE (run.output.contains (input.expectedText)) << run.output;
}

INSTANTIATE_TEST_SUITE_P (RenderTool, RefusesBadInput, testing::ValuesIn (badInputs), rowName());
