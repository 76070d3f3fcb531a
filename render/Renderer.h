// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/PluginProcessor.h"
#include "render/RenderOptions.h"

#include <optional>
#include <vector>

/**
    Runs the plug-in's processor offline, block by block, as a host would,
    and collects every MIDI event it writes with its absolute sample position.
*/
class Renderer
{
public:
    struct Event
    {
        juce::int64 samplePosition = 0; // samples since the start of the render
        juce::MidiMessage message;
    };

    Renderer (SorvadineAudioProcessor& processorToRun, const RenderOptions& optionsToUse);

    /** Checks every parameter ID and value given on the command line; returns an error message, or nothing. */
    std::optional<juce::String> checkSettings() const;

    /** Renders the whole run; returns the events in the order of the buffers. */
    std::vector<Event> run();

    juce::int64 getNumSamplesRendered() const noexcept { return samplesRendered; }
    int getNumBlocksRendered() const noexcept { return blocksRendered; }

    /** The lowest and highest plain values the parameter can take. */
    static juce::Range<float> plainRange (const juce::RangedAudioParameter& parameter);

private:
    class TransportPlayHead;

    void applySettingsFor (int block);
    int hostBlockLength (int block) const;

    SorvadineAudioProcessor& processor;
    const RenderOptions& options;
    juce::int64 samplesRendered = 0;
    int blocksRendered = 0;
};
