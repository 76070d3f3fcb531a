// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/render/RenderToolRun.h"
#include "tests/support/RowName.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
    /** One event as the tool reports it, or as the file holds it: where, and its bytes. */
    struct Event
    {
        juce::int64 time; // sample position in the stream, tick in the file
        std::vector<juce::uint8> bytes;
    };

    // Turns the output of a run with --events back into events: the first field of a line is a
    // decimal sample position, the others are hex bytes. "480 90 3c 64" becomes time 480 with the
    // bytes 0x90, 0x3c and 0x64.
    std::vector<Event> parseEventLines (const juce::String& text)
    {
        std::vector<Event> events;

        // Without trimEnd the last newline would yield one more, empty line, and so an event at
        // time 0 with no bytes.
        for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
        {
            const auto fields = juce::StringArray::fromTokens (line, " ", "");
            Event event { fields[0].getLargeIntValue(), {} };

            for (int i = 1; i < fields.size(); ++i)
                event.bytes.push_back ((juce::uint8) fields[i].getHexValue32());

            events.push_back (event);
        }

        return events;
    }

    // The track is read event by event in the order the file stores them.
    // The framework's MidiFile::readFrom would move note-offs ahead of
    // note-ons on the same tick, hiding the order the file really has.
    std::vector<Event> readSingleTrack (const juce::MemoryBlock& file, int& ticksPerQuarter)
    {
        std::vector<Event> events;
        const auto* data = static_cast<const juce::uint8*> (file.getData());
        const auto size = (int) file.getSize();

        // MIDI files store their numbers most significant byte first: 03 c0 gives 3 * 256 + 192 =
        // 960.
        const auto bigEndian = [&] (int offset, int numBytes)
        {
            int value = 0;

            for (int i = 0; i < numBytes; ++i)
                value = (value << 8) | data[offset + i];

            return value;
        };

        // 22 bytes are the 14 of the header chunk (name, length, three 16-bit fields) and the 8
        // that start a track chunk (name, length).
        EXPECT_GE (size, 22);

        // The size is tested again because EXPECT_GE does not stop the function, and it comes
        // first so that memcmp cannot read past the end of a short file. The caller then gets an
        // empty list and its ticksPerQuarter unchanged.
        if (size < 22 || std::memcmp (data, "MThd", 4) != 0 || std::memcmp (data + 14, "MTrk", 4) != 0)
        {
            ADD_FAILURE() << "not a MIDI file with a single track";
            return events;
        }

        EXPECT_EQ (bigEndian (4, 4), 6);
        EXPECT_EQ (bigEndian (8, 2), 1) << "file type";
        EXPECT_EQ (bigEndian (10, 2), 1) << "number of tracks";
        ticksPerQuarter = bigEndian (12, 2);
        EXPECT_EQ (22 + bigEndian (18, 4), size) << "the track's length does not end the file";

        juce::int64 tick = 0;
        // An event may leave out its status byte when it repeats the one before (running status),
        // so the last one is handed to each message.
        juce::uint8 lastStatusByte = 0;

        for (int position = 22; position < size;)
        {
            const auto delta = juce::MidiMessage::readVariableLengthValue (data + position, size - position);

            if (! delta.isValid())
            {
                ADD_FAILURE() << "bad time delta at byte " << position;
                break;
            }

            position += delta.bytesUsed;
            tick += delta.value;

            int used = 0;
            const juce::MidiMessage message (data + position, size - position, used, lastStatusByte, (double) tick);

            // An event that uses no bytes would leave position where it is and the loop would not
            // end.
            if (used <= 0)
            {
                ADD_FAILURE() << "bad event at byte " << position;
                break;
            }

            position += used;

            // System and meta events, 0xf0 to 0xff, do not take part in running status, so the
            // tempo event's 0xff is not kept, while a note-on's 0x90 is.
            if ((message.getRawData()[0] & 0xf0) != 0xf0)
                lastStatusByte = message.getRawData()[0];

            events.push_back ({ tick, { message.getRawData(), message.getRawData() + message.getRawDataSize() } });
        }

        return events;
    }

    // Tells whether some key gets a second note-on before its note-off. Needs at least two bytes
    // in each event.
    bool hasRestruckKey (const std::vector<Event>& events)
    {
        std::set<int> sounding;

        for (const auto& event : events)
        {
            // One number for channel and key together, as the same key on two channels is two
            // notes: 0x91 0x3c gives 1 * 128 + 60 = 188.
            const auto key = (event.bytes[0] & 0x0f) * 128 + event.bytes[1];

            if ((event.bytes[0] & 0xf0) == 0x90 && ! sounding.insert (key).second)
                return true;

            if ((event.bytes[0] & 0xf0) == 0x80)
                sounding.erase (key);
        }

        return false;
    }

    // One row of the table. The sample rate must be the one the tool renders at with these
    // arguments, since the test converts sample positions to ticks with it.
    struct Render
    {
        const char* name;
        double sampleRate;
        std::vector<const char*> arguments;
        bool mustRestrikeAKey; // the case is there to show that a re-struck key keeps its single note-off
    };

    // gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Render.
    void PrintTo (const Render& render, std::ostream* out)
    {
        *out << render.name;
    }

    // The names become part of gtest's test names, so they must be unique and hold just letters,
    // digits and underscores.
    const Render renders[] = {
        { "OneKeyRestruck", 44100.0, { "--set", "C_Bool=1", "--set", "notesPerSecond=50", "--set", "noteLength=1", "--seconds", "10" }, true },
        { "TransportStopsAndRestarts", 48000.0, { "--sample-rate", "48000", "--set", "C_Bool=1", "--set", "E_Bool=1", "--set", "G_Bool=1", "--set", "notesPerSecond=20", "--set", "noteLength=0.5", "--host-blocks", "300,17,512", "--stop-at", "400", "--play-at", "600", "--blocks", "1200" }, false },
    };

    class MidiFileHoldsTheStream : public testing::TestWithParam<Render>
    {
    };
}

// A single run both prints its events and writes the file, so the two lists describe the same
// stream and can be compared entry by entry.
TEST_P (MidiFileHoldsTheStream, EveryEventInOrderAtItsTick)
{
    const auto& render = GetParam();
    const juce::TemporaryFile midiFile (".mid");

    juce::StringArray arguments ("--events", "--midi", midiFile.getFile().getFullPathName());

    for (auto* argument : render.arguments)
        arguments.add (argument);

    // Standard error is left out, as a message in the output would be parsed as an event.
    const RenderToolRun run (arguments, RenderToolRun::Capture::standardOutput);
    ASSERT_TRUE (run.finished) << "still running after the time allowed";
    ASSERT_EQ (run.exitCode, 0);

    const auto stream = parseEventLines (run.output);
    // Keeps the comparison from passing on a stream with next to nothing in it.
    ASSERT_GT (stream.size(), 20u);

    if (render.mustRestrikeAKey)
    {
        ASSERT_TRUE (hasRestruckKey (stream)) << "no key is struck again while it sounds";
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (midiFile.getFile().loadFileAsData (bytes));
    int ticksPerQuarter = 0;
    const auto file = readSingleTrack (bytes, ticksPerQuarter);

    // 120 beats per minute: two quarters, so twice as many ticks, a second.
    ASSERT_EQ (ticksPerQuarter, 960);
    const double ticksPerSecond = ticksPerQuarter * 2.0;

    // A tempo event first, then the stream, then the end of the track.
    ASSERT_EQ (file.size(), stream.size() + 2);

    // 500000 microseconds per quarter is 120 beats per minute.
    const auto tempo = juce::MidiMessage::tempoMetaEvent (500000);
    EXPECT_EQ (file.front().time, 0);
    EXPECT_EQ (file.front().bytes, std::vector<juce::uint8> (tempo.getRawData(), tempo.getRawData() + tempo.getRawDataSize()));

    for (size_t i = 0; i < stream.size(); ++i)
    {
        const auto& played = stream[i];
        // Shifted by one past the tempo event; the size check above keeps the index in range.
        const auto& stored = file[i + 1];

        EXPECT_EQ (stored.bytes, played.bytes) << "event " << i << " at sample " << played.time;
        // At 48000 Hz sample 100 is tick 4; at 44100 Hz sample 441 comes to 19.2 and is stored as
        // 19.
        EXPECT_EQ (stored.time, juce::roundToInt ((double) played.time / render.sampleRate * ticksPerSecond))
            << "event " << i << " at sample " << played.time;
    }

    EXPECT_EQ (file.back().bytes, (std::vector<juce::uint8> { 0xff, 0x2f, 0x00 }));
    // The end of the track adds no time after the last event.
    EXPECT_EQ (file.back().time, file[file.size() - 2].time);
}

INSTANTIATE_TEST_SUITE_P (RenderTool, MidiFileHoldsTheStream, testing::ValuesIn (renders), rowName());
