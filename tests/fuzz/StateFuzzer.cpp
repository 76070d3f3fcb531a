// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer entry: arbitrary bytes as a saved state, the way a host or the
// render tool hands a file to a fresh processor, and then a few blocks played
// with whatever the state set.

#include "engine/PluginProcessor.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
    void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "broken: %s\n", what);
            __builtin_trap();
        }
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter tree runs a timer, which needs the message machinery. It
    // stays up until the process ends: shut down from an exit handler, it
    // would run after the framework's own statics are gone.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (framework);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    SorvadineAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    // Whatever came in, the state still saves as a complete, readable block.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    require (xml != nullptr, "the state saved after a restore cannot be read back");
    require (xml->getNumChildElements() >= 20, "the state saved after a restore lacks parameters");

    // And the restored settings play without leaving their blocks.
    constexpr int blockLength = 256;
    processor.prepareToPlay (44100.0, blockLength);
    juce::AudioBuffer<float> audio (0, blockLength);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        midi.clear();
        processor.processBlock (audio, midi);

        for (const auto metadata : midi)
            require (metadata.samplePosition >= 0 && metadata.samplePosition < blockLength, "an event outside its block");
    }

    return 0;
}
