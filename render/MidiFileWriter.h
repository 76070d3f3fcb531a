// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "render/Renderer.h"

#include <ostream>
#include <vector>

/**
    Writes rendered events as a Standard MIDI File: one track at 960 ticks
    per quarter note and 120 beats per minute, holding every event exactly
    as the processor wrote it and in the same order.

    The bytes are those the framework's MidiFile writes for the same
    sequence (running status, a tempo event first, an end-of-track event
    last), but nothing is paired, inserted or re-sorted, and the work grows
    with the number of events alone.
*/
class MidiFileWriter
{
public:
    static constexpr int ticksPerQuarter = 960;

    /** The tick an event at this sample position falls on. */
    static juce::int64 tickFor (juce::int64 samplePosition, double sampleRate);

    /** Writes the whole file; returns false if the stream refused a write. */
    static bool write (const std::vector<Renderer::Event>& events, double sampleRate, std::ostream& out);
};
