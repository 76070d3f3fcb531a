// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <ostream>
#include <vector>

/** One MIDI event as a host reads it from a block: its position and its bytes. */
struct MidiEvent
{
    // Sample offset from the start of the block.
    int position = 0;
    // Length of the whole message, which can be greater than the three bytes kept below.
    int numBytes = 3;
    std::array<juce::uint8, 3> bytes {};

    static MidiEvent noteOn (int position, int note, int velocity)
    {
        // 0x90 is a note-on on MIDI channel 1, and the casts keep just the low eight bits of each
        // argument.
        return { position, 3, { 0x90, (juce::uint8) note, (juce::uint8) velocity } };
    }

    static MidiEvent noteOff (int position, int note)
    {
        return { position, 3, { 0x80, (juce::uint8) note, 0 } };
    }

    // The whole status byte is compared, so a note-on on channel 2 (0x91) does not count, while a
    // channel 1 note-on with velocity 0 does.
    bool isNoteOn() const noexcept { return bytes[0] == 0x90; }
    bool isNoteOff() const noexcept { return bytes[0] == 0x80; }
    int note() const noexcept { return bytes[1]; }
    int velocity() const noexcept { return bytes[2]; }

    bool operator== (const MidiEvent& other) const noexcept
    {
        // Bytes past a short message's end stay zero from the initialiser, so comparing the full
        // array is sound for one- and two-byte messages too.
        return position == other.position && numBytes == other.numBytes && bytes == other.bytes;
    }

    bool operator!= (const MidiEvent& other) const noexcept { return ! operator== (other); }
};

using EventList = std::vector<MidiEvent>;

inline std::ostream& operator<< (std::ostream& out, const MidiEvent& e)
{
    out << "@" << e.position << " [";

    // The cast makes the stream print a number rather than a character, and std::dec restores the
    // caller's base after each byte.
    for (int i = 0; i < e.numBytes && i < 3; ++i)
        out << (i > 0 ? " " : "") << std::hex << (int) e.bytes[(size_t) i] << std::dec;

    return out << "]";
}

inline EventList eventsOf (const juce::MidiBuffer& midi)
{
    EventList events;

    for (const auto meta : midi)
    {
        MidiEvent e;
        e.position = meta.samplePosition;
        e.numBytes = meta.numBytes;

        // A longer message keeps its first three bytes, while numBytes still tells its real
        // length.
        for (int i = 0; i < meta.numBytes && i < 3; ++i)
            e.bytes[(size_t) i] = meta.data[i];

        events.push_back (e);
    }

    return events;
}

inline void addTo (juce::MidiBuffer& midi, const EventList& events)
{
    // Events at the same position keep their list order, since a MidiBuffer puts a new event after
    // those already there.
    for (const auto& e : events)
        midi.addEvent (e.bytes.data(), e.numBytes, e.position);
}
