/*
 * Builds a fresh position from plain public fields at each query, so a test can change the
 * transport between blocks by assignment; with hasPosition false the answer is empty whatever the
 * other fields hold.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host transport whose answers the test sets by hand. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    bool hasPosition = true;
    bool playing = true;
    double bpm = 120.0;
    double ppq = 0.0;
    juce::int64 timeInSamples = 0;
};
