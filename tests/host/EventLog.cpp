// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/EventLog.h"

// Runs a hosted plug-in on silent audio and empty MIDI, block by block, and appends the events
// that come out to one list. The constructor reserves room up front, and process raises its
// counters after copying a block's events, so that they are stamped with the totals before that
// block.
EventLog::EventLog (juce::AudioPluginInstance& instanceToRun, TestPlayHead& transport, int maximumBlockLength)
    : instance (instanceToRun),
      playHead (transport),
      audio (juce::jmax (instanceToRun.getTotalNumInputChannels(), instanceToRun.getTotalNumOutputChannels()),
             maximumBlockLength)
{
    midi.ensureSize (8192);
    events.reserve (65536);
}

void EventLog::process (int numSamples)
{
    jassert (numSamples <= audio.getNumSamples() || audio.getNumChannels() == 0);

    // The last argument keeps the storage already allocated when a block is shorter.
    audio.setSize (audio.getNumChannels(), numSamples, false, false, true);
    audio.clear();
    midi.clear();

    instance.processBlock (audio, midi);

    // After two blocks of 512, an event at position 10 gets time 1034 and block 2.
    for (const auto metadata : midi)
        events.push_back ({ samplesProcessed + metadata.samplePosition, blocksProcessed,
                            metadata.samplePosition, numSamples, metadata.getMessage() });

    playHead.advance (numSamples);
    samplesProcessed += numSamples;
    ++blocksProcessed;
}

void EventLog::processAll (const std::vector<int>& blockLengths)
{
    for (const auto length : blockLengths)
        process (length);
}
