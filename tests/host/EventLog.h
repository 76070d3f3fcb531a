// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/support/TestPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** One MIDI event that a hosted plug-in produced, with where it came. */
struct HostedEvent
{
    juce::int64 time = 0; // samples since the first block
    int block = 0; // index of the block that carried it
    int position = 0; // sample position inside that block
    int blockLength = 0; // length of the buffer that carried it
    juce::MidiMessage message;
};

/**
    Runs a hosted instance over a sequence of block lengths, as a host's audio
    callback does, and keeps every MIDI event that comes out.
*/
class EventLog
{
public:
    EventLog (juce::AudioPluginInstance& instance, TestPlayHead& playHead, int maximumBlockLength);

    /** Processes one block of the given length and records what it produced. */
    void process (int numSamples);

    void processAll (const std::vector<int>& blockLengths);

    const std::vector<HostedEvent>& getEvents() const noexcept { return events; }
    juce::int64 getSamplesProcessed() const noexcept { return samplesProcessed; }

private:
    juce::AudioPluginInstance& instance;
    TestPlayHead& playHead;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
    std::vector<HostedEvent> events;
    juce::int64 samplesProcessed = 0;
    int blocksProcessed = 0;

    JUCE_DECLARE_NON_COPYABLE (EventLog)
};
