// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/MidiFileWriter.h"

#include <cmath>
#include <string>

namespace
{
    // Seven bits go into each byte, highest group first, and every byte but the last has its top
    // bit set to say that more follow. 200 becomes 0x81 0x48.
    void appendVariableLength (std::string& out, juce::uint64 value)
    {
        // Ten groups of seven bits hold any 64-bit value.
        char bytes[10];
        int count = 0;

        // Tested at the end, so that zero still yields one byte.
        do
        {
            bytes[count++] = (char) (value & 0x7f);
            value >>= 7;
        } while (value != 0);

        while (--count > 0)
            out += (char) (bytes[count] | 0x80);

        out += bytes[0];
    }

    void appendBigEndian (std::string& out, juce::uint32 value, int numBytes)
    {
        // 960 in two bytes comes out as 0x03 0xc0.
        for (int shift = 8 * (numBytes - 1); shift >= 0; shift -= 8)
            out += (char) ((value >> shift) & 0xff);
    }
}

juce::int64 MidiFileWriter::tickFor (juce::int64 samplePosition, double sampleRate)
{
    // 120 beats per minute: two quarters a second. Rounded to nearest, ties
    // to even, as the framework's roundToInt does.
    constexpr double ticksPerSecond = ticksPerQuarter * 2.0;
    // Computed from the absolute position, so rounding never adds up from event to event. At 44100
    // Hz, sample 22050 falls on tick 960.
    return (juce::int64) std::llrint ((double) samplePosition / sampleRate * ticksPerSecond);
}

bool MidiFileWriter::write (const std::vector<Renderer::Event>& events, double sampleRate, std::ostream& out)
{
    std::string track;
    track.reserve (events.size() * 4 + 16);

    juce::int64 lastTick = 0;
    juce::uint8 lastStatusByte = 0;
    bool endOfTrackWritten = false;

    const auto append = [&] (const juce::MidiMessage& message, juce::int64 tick, bool isFirst)
    {
        // A negative step, cast to unsigned, would turn into an enormous delta.
        appendVariableLength (track, (juce::uint64) juce::jmax ((juce::int64) 0, tick - lastTick));
        lastTick = tick;

        const auto* data = message.getRawData();
        auto size = message.getRawDataSize();
        const auto statusByte = data[0];

        endOfTrackWritten = endOfTrackWritten || message.isEndOfTrackMetaEvent();

        // 90 3c 64 followed by 90 3e 64 stores only 3e 64 for the second. Status bytes from 0xf0
        // up are always written out.
        if (statusByte == lastStatusByte && (statusByte & 0xf0) != 0xf0 && size > 1 && ! isFirst)
        {
            // Running status: a channel message with the previous one's status leaves it out.
            ++data;
            --size;
        }
        else if (statusByte == 0xf0)
        {
            track += (char) statusByte;
            ++data;
            --size;
            // The length counts what follows 0xf0, hence the decrement first.
            appendVariableLength (track, (juce::uint64) size);
        }

        track.append (reinterpret_cast<const char*> (data), (size_t) size);
        // Remembered for meta and system messages too, so the next channel message after one
        // spells out its status.
        lastStatusByte = statusByte;
    };

    // 500000 microseconds per quarter is the tempo tickFor assumes; the two must change together.
    append (juce::MidiMessage::tempoMetaEvent (500000), 0, true);

    for (const auto& event : events)
        append (event.message, tickFor (event.samplePosition, sampleRate), false);

    // An end-of-track event among the rendered ones already closes the track.
    if (! endOfTrackWritten)
    {
        const auto endOfTrack = juce::MidiMessage::endOfTrack();
        track += '\0';
        track.append (reinterpret_cast<const char*> (endOfTrack.getRawData()), (size_t) endOfTrack.getRawDataSize());
    }

    std::string header ("MThd");
    appendBigEndian (header, 6, 4);
    appendBigEndian (header, 1, 2); // type 1, as the framework writes
    appendBigEndian (header, 1, 2); // one track
    appendBigEndian (header, ticksPerQuarter, 2);
    header += "MTrk";
    // The length precedes the data, which is why the track is built in memory first.
    appendBigEndian (header, (juce::uint32) track.size(), 4);

    out.write (header.data(), (std::streamsize) header.size());
    out.write (track.data(), (std::streamsize) track.size());
    return out.good();
}
