// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/Renderer.h"
#include "engine/ExactlyEqual.h"

#include "engine/PlainValue.h"

#include <cmath>

/** A play head that reports only whether the transport plays, and where. */
class Renderer::TransportPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    bool playing = true;
    juce::int64 timeInSamples = 0;
};

Renderer::Renderer (SorvadineAudioProcessor& processorToRun, const RenderOptions& optionsToUse)
    : processor (processorToRun), options (optionsToUse)
{
}

std::optional<juce::String> Renderer::checkSettings() const
{
    for (const auto& setting : options.settings)
    {
        const auto* parameter = processor.parameters.getParameter (setting.id);

        if (parameter == nullptr)
            return "unknown parameter ID '" + setting.id + "' in " + setting.flag;

        // The parameter would clamp or snap any other value without a word;
        // a value the user typed is either taken as it is or refused.
        const auto range = plainRange (*parameter);
        const auto rangeText = juce::String (range.getStart()) + ".." + juce::String (range.getEnd());
        const auto interval = (double) parameter->getNormalisableRange().interval;
        const auto problem = [&] (const juce::String& what)
        {
            return "value " + setting.valueText + " for " + setting.id + " in '" + setting.flag + "' " + what;
        };

        if (parameter->isBoolean() && ! exactlyEqual (setting.value, (double) range.getStart()) && ! exactlyEqual (setting.value, (double) range.getEnd()))
            return problem ("is not " + juce::String (range.getStart()) + " or " + juce::String (range.getEnd()));

        if (setting.value < range.getStart() || setting.value > range.getEnd())
            return problem ("is outside " + rangeText);

        if (interval > 0.0 && ! exactlyEqual (std::fmod (setting.value - range.getStart(), interval), 0.0))
            return problem ((exactlyEqual (interval, 1.0) ? juce::String ("is not a whole number in ")
                                                          : "is not a step of " + juce::String (interval) + " in ")
                            + rangeText);
    }

    return {};
}

juce::Range<float> Renderer::plainRange (const juce::RangedAudioParameter& parameter)
{
    // What the mapping reaches from 0 and from 1, not the declared start and
    // end: the scaled parameters ignore their declared start, so the velocity
    // bounds declared as 1..127 really hold 0..127.
    return { parameter.convertFrom0to1 (0.0f), parameter.convertFrom0to1 (1.0f) };
}

void Renderer::applySettingsFor (int block)
{
    for (const auto& setting : options.settings)
        if (setting.block == block)
            setPlainValue (*processor.parameters.getParameter (setting.id), (float) setting.value);
}

int Renderer::hostBlockLength (int block) const
{
    if (options.hostBlocks.empty())
        return options.blockSize;

    return options.hostBlocks[(size_t) block % options.hostBlocks.size()];
}

std::vector<Renderer::Event> Renderer::run()
{
    std::vector<Event> events;

    TransportPlayHead playHead;
    const auto usePlayHead = options.stopAt.has_value() || options.playAt.has_value();

    // Before the first change the transport is in the opposite state, so a
    // lone --play-at starts stopped and a lone --stop-at starts playing.
    if (options.playAt && (! options.stopAt || *options.playAt < *options.stopAt))
        playHead.playing = false;

    processor.setPlayHead (usePlayHead ? &playHead : nullptr);
    processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor.prepareToPlay (options.sampleRate, options.blockSize);

    const auto totalSamples = options.seconds ? (juce::int64) std::ceil (*options.seconds * options.sampleRate) : (juce::int64) 0;
    const auto wantedBlocks = options.blocks ? *options.blocks : -1;

    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (int block = 0; wantedBlocks >= 0 ? block < wantedBlocks : samplesRendered < totalSamples; ++block)
    {
        applySettingsFor (block);

        if (options.stopAt && block == *options.stopAt)
            playHead.playing = false;
        if (options.playAt && block == *options.playAt)
            playHead.playing = true;

        const auto length = hostBlockLength (block);
        juce::AudioBuffer<float> buffer (0, length);
        midi.clear();
        playHead.timeInSamples = samplesRendered;

        processor.processBlock (buffer, midi);

        for (const auto metadata : midi)
            events.push_back ({ samplesRendered + metadata.samplePosition, metadata.getMessage() });

        samplesRendered += length;
        ++blocksRendered;
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return events;
}
