// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/ReferenceSequencer.h"
#include "engine/ExactlyEqual.h"

#include <algorithm>
#include <cmath>

namespace
{
    const char* const pitchClassNames[] { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
                                          "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" };
}

ReferenceSequencer::ReferenceSequencer (juce::AudioProcessorValueTreeState& t)
    : tree (t)
{
}

float ReferenceSequencer::value (const char* id) const
{
    // Looking a handle up by name at every read took most of the stream
    // tests' time; a name's handle never changes, so it is kept, and the
    // value itself is still read afresh every time.
    auto& handle = handles[id];

    if (handle == nullptr)
        handle = tree.getRawParameterValue (id);

    return handle->load();
}

bool ReferenceSequencer::isOn (int pitchClass) const
{
    return exactlyEqual (value (pitchClassNames[pitchClass]), 1.0f);
}

float ReferenceSequencer::draw (std::mt19937& engine)
{
    // Every 32-bit value is exact in double, so the only rounding is the
    // one to float, to nearest with ties to even.
    const auto r = (double) engine();
    return std::ldexp ((float) r, -32);
}

int ReferenceSequencer::quantise (float candidate) const
{
    const float lower = value ("noteRangeLowerLimit");
    const float upper = value ("noteRangeUpperLimit");
    const float span = upper - lower;
    const int start = (int) candidate;

    for (int d = 0; (float) d < span; ++d)
    {
        if (candidate + (float) d < value ("noteRangeUpperLimit") && isOn ((start + d) % 12))
            return start + d;

        if (candidate - (float) d > value ("noteRangeLowerLimit") && isOn ((start - d) % 12))
            return start - d;
    }

    return -1;
}

void ReferenceSequencer::takeSeed()
{
    const int seed = (int) value ("noiseGenerationSeed");

    if (seed != lastSeed)
    {
        lastSeed = seed;
        triggerEngine.seed ((std::mt19937::result_type) seed);
        pitchEngine.seed (2000);
        velocityEngine.seed (4000);
    }
}

EventList ReferenceSequencer::generate (int numSamples)
{
    EventList out;
    takeSeed();

    const float notesPerSecond = value ("notesPerSecond");
    const float p = exactlyEqual (notesPerSecond, 0.0f) ? 0.0f : notesPerSecond / (float) sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const float u1 = draw (triggerEngine);
        const float u2 = draw (pitchEngine);

        const float lower = value ("noteRangeLowerLimit");
        const float upper = value ("noteRangeUpperLimit");
        const float span = upper - lower;
        float k = std::round (u2 * span);

        if (exactlyEqual (k, span))
            k = 0.0f;

        const int note = quantise (lower + k);

        if (note == -1 || ! (u1 < p))
            continue;

        const float u3 = draw (velocityEngine);
        const float vlo = value ("velocityLowerBound");
        const float vhi = value ("velocityUpperBound");
        const float a = (vhi - vlo) / 127.0f;
        const float b = a * u3;
        const float v = vlo / 127.0f + b;
        const auto velocity = std::clamp ((int) std::nearbyint (v * 127.0f), 0, 127);

        out.push_back (MidiEvent::noteOn (i, note, velocity));

        pending.remove_if ([note] (const PendingNoteOff& off)
                           { return off.message.note() == note; });

        const float length = value ("noteLength");
        pending.push_back ({ MidiEvent::noteOff (0, note), (int) ((float) i + (float) sampleRate * length) });
    }

    for (auto it = pending.begin(); it != pending.end();)
    {
        if (it->samplePosition < numSamples)
        {
            auto e = it->message;
            e.position = it->samplePosition;
            out.push_back (e);
            it = pending.erase (it);
        }
        else
        {
            it->samplePosition -= numSamples;
            ++it;
        }
    }

    return out;
}

EventList ReferenceSequencer::releaseAll()
{
    EventList out;
    takeSeed();

    for (const auto& p : pending)
        out.push_back (MidiEvent::noteOff (0, p.message.note()));

    pending.clear();
    return out;
}

EventList mergeLikeMidiBuffer (const EventList& incoming, const EventList& generated)
{
    // A MidiBuffer keeps events sorted by position and puts an event after
    // those already at its position; the incoming MIDI is there first.
    EventList merged (incoming);
    merged.insert (merged.end(), generated.begin(), generated.end());
    std::stable_sort (merged.begin(), merged.end(),
                      [] (const MidiEvent& a, const MidiEvent& b)
                      { return a.position < b.position; });
    return merged;
}
