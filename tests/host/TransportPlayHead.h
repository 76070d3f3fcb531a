#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A host transport: plays or stands still and counts the samples it has
    played, as the play head of a sequencer does.
*/
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing.load());
        info.setTimeInSamples (samplesPlayed.load());
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }

    void setPlaying (bool shouldPlay) { playing = shouldPlay; }
    void advance (int numSamples)
    {
        if (playing)
            samplesPlayed += numSamples;
    }

private:
    std::atomic<bool> playing { true };
    std::atomic<juce::int64> samplesPlayed { 0 };
};
