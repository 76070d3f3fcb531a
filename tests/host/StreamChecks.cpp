// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/StreamChecks.h"

#include <map>

// Judges a recorded stream of note events after a run, and counts its note-ons. The validity check
// walks blocks and events together in one pass, with a single cursor into the events. Note-ons and
// note-offs update a map of sounding notes, which is tested for overlong notes at the end of each
// block. The first broken rule ends the walk with a message that says where it happened.
int countNoteOns (const std::vector<HostedEvent>& events)
{
    return (int) std::count_if (events.begin(), events.end(),
                                [] (const HostedEvent& e)
                                { return e.message.isNoteOn(); });
}

// Events must be grouped by ascending block index, and their times must count samples from the
// start of the first block, as blockStart does.
testing::AssertionResult isValidStream (const std::vector<HostedEvent>& events,
                                        const std::vector<int>& blockLengths,
                                        const NoteSettings& settings,
                                        double sampleRate,
                                        bool stoppedAtEnd)
{
    const auto lengthInSamples = settings.noteLengthInSamples (sampleRate);
    // The two bounds may come in either order and may be fractional: 90.4 and 20.6 accept
    // velocities 20 to 91.
    const auto lowestVelocity = (int) std::floor (juce::jmin (settings.velocityLowerBound, settings.velocityUpperBound));
    const auto highestVelocity = (int) std::ceil (juce::jmax (settings.velocityLowerBound, settings.velocityUpperBound));

    std::map<int, juce::int64> sounding; // note number -> time of its last note-on
    // Lies before the first sample, so a note-on at time 0 is not taken for a second one.
    juce::int64 lastNoteOnTime = -1;
    size_t next = 0;
    juce::int64 blockStart = 0;

    for (int block = 0; block < (int) blockLengths.size(); ++block)
    {
        const auto blockLength = blockLengths[(size_t) block];
        // Positions count from the start of their block, so the order check starts afresh in each.
        int lastPosition = 0;

        for (; next < events.size() && events[next].block == block; ++next)
        {
            const auto& event = events[next];
            const auto& message = event.message;
            const auto where = "block " + std::to_string (block) + " (" + std::to_string (blockLength)
                               + " samples), position " + std::to_string (event.position) + ": ";

            if (event.position < 0 || event.position >= blockLength)
                return testing::AssertionFailure() << where << "event outside its buffer";

            // Equal positions pass, so a note-off and a note-on may share a sample.
            if (event.position < lastPosition)
                return testing::AssertionFailure() << where << "events out of position order";

            lastPosition = event.position;

            if (message.getRawDataSize() != 3 || message.getChannel() != 1 || ! (message.isNoteOn() || message.isNoteOff()))
                return testing::AssertionFailure() << where << "not a three-byte note message on channel 1: "
                                                   << message.getDescription();

            const auto note = message.getNoteNumber();

            if (message.isNoteOn())
            {
                // The upper limit is exclusive: limits 60 and 72 accept notes 60 to 71.
                if (note < (int) settings.lowerLimit || note >= (int) settings.upperLimit)
                    return testing::AssertionFailure() << where << "note " << note << " outside the range";

                if (! settings.allowed[(size_t) (note % 12)])
                    return testing::AssertionFailure() << where << "note " << note << " in a pitch class that is off";

                if (message.getVelocity() < lowestVelocity || message.getVelocity() > highestVelocity)
                    return testing::AssertionFailure() << where << "velocity " << (int) message.getVelocity()
                                                       << " outside the bounds";

                if (event.time == lastNoteOnTime)
                    return testing::AssertionFailure() << where << "two note-ons at one sample";

                lastNoteOnTime = event.time;
                // A repeated note-on restarts the note's age, and one note-off then ends it.
                sounding[note] = event.time;
            }
            else
            {
                // Erasing a note that is not sounding does nothing, so a stray note-off passes.
                sounding.erase (note);
            }
        }

        // Now the end of this block. With a length of 1000 and blocks of 512, a note begun at 100
        // passes at 1536 (age 1436, limit 1512) and fails at 2048 (age 1948).
        blockStart += blockLength;

        // At every block boundary, every note still sounding must have had a
        // note-on recently enough.
        for (const auto& [note, onTime] : sounding)
            if (blockStart - onTime > lengthInSamples + blockLength)
                return testing::AssertionFailure() << "note " << note << " started at sample " << onTime
                                                   << " still sounds at sample " << blockStart;
    }

    // The cursor stops at an event whose block index is out of order or past the last block, which
    // leaves events over here.
    if (next != events.size())
        return testing::AssertionFailure() << "events recorded for blocks that were not run";

    if (stoppedAtEnd && ! sounding.empty())
        return testing::AssertionFailure() << sounding.size() << " notes still sound after the transport stopped, e.g. "
                                           << sounding.begin()->first;

    return testing::AssertionSuccess();
}
