// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/PluginProcessor.h"
#include "tests/engine/MidiEvent.h"
#include "engine/PlainValue.h"

#include <gtest/gtest.h>

/**
    A prepared processor driven like a host drives it: parameters are set
    through the tree, blocks are processed one at a time and the host reads
    back what the block's MIDI buffer holds.
*/
class EngineRig
{
public:
    explicit EngineRig (double sampleRate = 44100.0, int blockSize = 512)
    {
        processor.prepareToPlay (sampleRate, blockSize);
        midi.ensureSize (1 << 16);
    }

    /** Sets a parameter as the editor does and returns the raw value it now reads. */
    float set (const juce::String& id, float rawValue)
    {
        auto* parameter = processor.parameters.getParameter (id);
        EXPECT_NE (parameter, nullptr) << id;

        if (parameter == nullptr)
            return 0.0f;

        setPlainValue (*parameter, rawValue);
        return raw (id);
    }

    float raw (const juce::String& id) const
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    void setPitchClasses (const std::vector<int>& classesOn)
    {
        for (auto* id : NoteQuantiser::pitchClassIds)
            set (id, 0.0f);

        for (auto k : classesOn)
            set (NoteQuantiser::pitchClassIds[(size_t) k], 1.0f);
    }

    void setAllPitchClasses()
    {
        setPitchClasses ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 });
    }

    /** Runs one block of numSamples samples with the given incoming MIDI and returns the block's MIDI. */
    EventList process (int numSamples, const EventList& incoming = {})
    {
        return run (numSamples, incoming, false);
    }

    /** The same for a block in which the host bypasses the plug-in. */
    EventList processBypassed (int numSamples, const EventList& incoming = {})
    {
        return run (numSamples, incoming, true);
    }

    SorvadineAudioProcessor processor;
    juce::MidiBuffer midi;

private:
    EventList run (int numSamples, const EventList& incoming, bool bypassed)
    {
        juce::AudioBuffer<float> buffer (0, numSamples);
        midi.clear();
        addTo (midi, incoming);

        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        return eventsOf (midi);
    }
};
