// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/EventLog.h"
#include "tests/host/NoteSettings.h"
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    /** One event as "absolute sample, three bytes". */
    using FlatEvent = std::array<int, 4>;

    std::vector<FlatEvent> flatten (const std::vector<HostedEvent>& events)
    {
        std::vector<FlatEvent> result;

        for (const auto& event : events)
        {
            const auto* data = event.message.getRawData();
            result.push_back ({ (int) event.time, data[0], data[1], data[2] });
        }

        return result;
    }

    // Turns the tool's text into the same form flatten() gives the hosted events, so that the two
    // lists can be compared element by element.
    std::vector<FlatEvent> parseRenderOutput (const juce::String& output)
    {
        std::vector<FlatEvent> result;

        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto fields = juce::StringArray::fromTokens (line, false);

            // A line that does not split into exactly four fields is not taken as an event, so
            // blank lines and other text drop out here.
            if (fields.size() != 4)
                continue;

            // The time is decimal and the three bytes are hexadecimal: "480 90 3c 64" becomes {
            // 480, 144, 60, 100 }.
            result.push_back ({ fields[0].getIntValue(), fields[1].getHexValue32(),
                                fields[2].getHexValue32(), fields[3].getHexValue32() });
        }

        return result;
    }

    struct Case
    {
        const char* name;
        double sampleRate;
        int preparedBlockLength;
        int playedBlocks;
        std::vector<int> hostBlocks; // cycled; empty: every block is prepared length
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // Case; failures then show the case's name.
    void PrintTo (const Case& test, std::ostream* out)
    {
        *out << test.name;
    }

    class MatchesRenderTool : public testing::TestWithParam<Case>
    {
    };
}

TEST_P (MatchesRenderTool, SameEventsThroughTheVst3AsFromTheRenderTool)
{
#ifndef SORVADINE_RENDER_TOOL
    GTEST_SKIP() << "the render tool is not part of this build";
#else
    const auto& test = GetParam();

    // The transport stops for the last two blocks, which releases the notes.
    const int numBlocks = test.playedBlocks + 2;

    std::vector<int> lengths;

    // The lengths repeat in order: with five host blocks, block 5 is 1024 samples long again and
    // block 301, the last of 302, has 17.
    for (int block = 0; block < numBlocks; ++block)
        lengths.push_back (test.hostBlocks.empty() ? test.preparedBlockLength
                                                   : test.hostBlocks[(size_t) block % test.hostBlocks.size()]);

    auto instance = PluginHost::get().load (PluginHost::Format::vst3, test.sampleRate, test.preparedBlockLength);
    ASSERT_NE (instance, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);
    const NoteSettings settings;
    settings.applyTo (*instance);
    instance->prepareToPlay (test.sampleRate, test.preparedBlockLength);

    EventLog log (*instance, playHead, test.preparedBlockLength);

    for (int block = 0; block < numBlocks; ++block)
    {
        // With 200 played blocks the transport runs for blocks 0 to 199 and stands still for 200
        // and 201; --stop-at and --blocks below give the tool the same 200 and 202.
        playHead.playing = block < test.playedBlocks;
        log.process (lengths[(size_t) block]);
    }
    instance->releaseResources();

    // The sample rate goes over as a whole number, so a case with a fractional rate would have the
    // two sides run at different rates.
    juce::StringArray command { SORVADINE_RENDER_TOOL,
                                "--sample-rate", juce::String ((int) test.sampleRate),
                                "--block-size", juce::String (test.preparedBlockLength),
                                "--blocks", juce::String (numBlocks),
                                "--stop-at", juce::String (test.playedBlocks),
                                "--events" };
    // The same settings object configured the plug-in above, which keeps both sides on the same
    // notes.
    command.addArray (settings.renderArguments());

    if (! test.hostBlocks.empty())
    {
        juce::StringArray blocks;

        for (auto length : test.hostBlocks)
            blocks.add (juce::String (length));

        command.addArray ({ "--host-blocks", blocks.joinIntoString (",") });
    }

    juce::ChildProcess render;
    ASSERT_TRUE (render.start (command, juce::ChildProcess::wantStdOut)) << command.joinIntoString (" ");
    // Reading until the output ends comes before the wait: a tool blocked on a full pipe would
    // never exit. The 60 second limit therefore starts only after the output has closed.
    const auto output = render.readAllProcessOutput();
    ASSERT_TRUE (render.waitForProcessToFinish (60000));
    ASSERT_EQ (render.getExitCode(), 0u) << command.joinIntoString (" ");

    const auto hosted = flatten (log.getEvents());
    const auto rendered = parseRenderOutput (output);

    // Two empty lists would compare equal, so a run that produced hardly any events has to fail
    // here.
    ASSERT_GT (hosted.size(), 100u);
    // Equal sizes also keep the index into rendered within range in the loop below.
    ASSERT_EQ (hosted.size(), rendered.size()) << command.joinIntoString (" ");

    for (size_t i = 0; i < hosted.size(); ++i)
        ASSERT_EQ (hosted[i], rendered[i]) << "event " << i << " of " << hosted.size();
#endif
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Vst3, MatchesRenderTool,
                          testing::Values (Case { "Rate44100Block512", 44100.0, 512, 200, {} },
                                           Case { "Rate96000Block64", 96000.0, 64, 2000, {} },
                                           Case { "Rate48000VaryingBlocks", 48000.0, 1024, 300, { 1024, 17, 333, 1, 600 } }),
                          [] (const testing::TestParamInfo<Case>& caseInfo)
                          { return std::string (caseInfo.param.name); });
