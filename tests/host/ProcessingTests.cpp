// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"
#include "tests/host/StreamChecks.h"

namespace
{
    // A minimum, not an exact length: both tests round up to whole blocks, and the three stopped
    // blocks come on top.
    constexpr double secondsPlayed = 0.5;

    /** Plays the settings for a while, then stops the transport, and checks the stream. */
    void playAndStop (PluginHost::Format format, double sampleRate, std::vector<int> blockLengths)
    {
        // The list must not be empty, since the end iterator would be dereferenced. The instance
        // is prepared for the longest block in it.
        const auto maximumBlockLength = *std::max_element (blockLengths.begin(), blockLengths.end());

        auto instance = PluginHost::get().load (format, sampleRate, maximumBlockLength);
        // A failed assertion returns from this helper only, not from the test, so each test calls
        // it as its last step.
        ASSERT_NE (instance, nullptr);

        TestPlayHead playHead;
        instance->setPlayHead (&playHead);

        const NoteSettings settings;
        settings.applyTo (*instance);
        instance->prepareToPlay (sampleRate, maximumBlockLength);

        EventLog log (*instance, playHead, maximumBlockLength);
        log.processAll (blockLengths);

        // The first stopped block releases every sounding note; later ones stay silent.
        playHead.playing = false;
        // Taken before the stopped blocks run, so that events from this index on belong to them.
        const auto eventsWhilePlaying = log.getEvents().size();

        // Reuses the first three lengths, so the list needs at least three entries; the shortest
        // fixed run has 22 (44100 Hz, blocks of 1024).
        for (int i = 0; i < 3; ++i)
        {
            // Appended to the list as well, because the stream check below needs the length of
            // every block processed.
            blockLengths.push_back (blockLengths[(size_t) i]);
            log.process (blockLengths.back());
        }

        instance->releaseResources();

        const auto& events = log.getEvents();
        EXPECT_TRUE (isValidStream (events, blockLengths, settings, sampleRate, true));

        // The list now includes the three stopped blocks: with 22 played it holds 25, and the
        // first stopped one has index 22.
        const auto firstStoppedBlock = (int) blockLengths.size() - 3;

        // If no note was sounding at the stop, there may be no events here and the loop checks
        // nothing.
        for (auto i = eventsWhilePlaying; i < events.size(); ++i)
        {
            EXPECT_EQ (events[i].block, firstStoppedBlock) << "an event in a later stopped block";
            EXPECT_EQ (events[i].position, 0) << "a released note-off not at the start of the block";
            EXPECT_TRUE (events[i].message.isNoteOff()) << events[i].message.getDescription();
        }

        // A fixed stream, so a loose bound catches a wrong rate without flaking.
        const auto expectedNotes = settings.notesPerSecond * (double) (log.getSamplesProcessed()) / sampleRate;
        const auto notes = countNoteOns (events);
        // With 100 notes expected, 61 to 139 pass. The strict comparison also fails a silent
        // stream.
        EXPECT_GT (notes, 0.6 * expectedNotes);
        EXPECT_LT (notes, 1.4 * expectedNotes);
    }

    using FixedBlocks = std::tuple<PluginHost::Format, double, int>;

    class ProcessingWithFixedBlocks : public testing::TestWithParam<FixedBlocks>
    {
    };

    // Gives names such as VST3_44100Hz_512. The cast drops the decimal point, which GoogleTest
    // does not accept in a test name.
    std::string fixedBlocksName (const testing::TestParamInfo<FixedBlocks>& info)
    {
        return PluginHost::nameOf (std::get<0> (info.param)).toStdString()
               + "_" + std::to_string ((int) std::get<1> (info.param))
               + "Hz_" + std::to_string (std::get<2> (info.param));
    }

    using VaryingBlocks = std::tuple<PluginHost::Format, double>;

    class ProcessingWithVaryingBlocks : public testing::TestWithParam<VaryingBlocks>
    {
    };

    std::string varyingBlocksName (const testing::TestParamInfo<VaryingBlocks>& info)
    {
        return PluginHost::nameOf (std::get<0> (info.param)).toStdString()
               + "_" + std::to_string ((int) std::get<1> (info.param)) + "Hz";
    }
}

TEST_P (ProcessingWithFixedBlocks, KeepsEveryNoteInBoundsAndReleasesThemOnStop)
{
    const auto [format, sampleRate, blockLength] = GetParam();
    // Rounds up: 22050 samples in blocks of 1024 make 21.5, so 22 blocks are played.
    const auto numBlocks = (size_t) std::ceil (secondsPlayed * sampleRate / blockLength);

    playAndStop (format, sampleRate, std::vector<int> (numBlocks, blockLength));
}

TEST_P (ProcessingWithVaryingBlocks, KeepsEveryNoteInBoundsAndReleasesThemOnStop)
{
    const auto [format, sampleRate] = GetParam();

    // Seeded from the parameters, so each combination draws the same lengths on every run and a
    // failure can be repeated.
    juce::Random random (int (sampleRate) + (int) format);
    std::vector<int> lengths;
    int total = 0;

    while (total < secondsPlayed * sampleRate)
    {
        // Mostly short and odd lengths, now and then the longest.
        const auto length = random.nextInt (8) == 0 ? 1024 : 1 + random.nextInt (400);
        lengths.push_back (length);
        total += length;
    }

    // Guarantees that the maximum is 1024 even if the draws above never gave it.
    lengths.push_back (1024);
    playAndStop (format, sampleRate, lengths);
}

INSTANTIATE_TEST_SUITE_P (Formats, ProcessingWithFixedBlocks,
                          testing::Combine (allFormats(),
                                            testing::Values (44100.0, 48000.0, 96000.0),
                                            testing::Values (1, 17, 64, 256, 333, 512, 1024)),
                          fixedBlocksName);

INSTANTIATE_TEST_SUITE_P (Formats, ProcessingWithVaryingBlocks,
                          testing::Combine (allFormats(), testing::Values (44100.0, 48000.0, 96000.0)),
                          varyingBlocksName);
