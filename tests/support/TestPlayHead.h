// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A host's transport whose answers the test sets by hand: whether it gives a
    position at all, whether it plays, its tempo, position in beats and in
    samples. advance() moves it on as a sequencer's play head does while it
    plays.

    Every field is atomic: the concurrency tests read it on an audio thread
    while the test thread starts and stops it. Header only, so that the
    validation host, which must not link the plug-in library, uses it too.
*/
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
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setPpqPosition (ppq);
        info.setTimeInSamples (timeInSamples);
        return info;
    }

    /** After a block of numSamples: a playing transport moves on by as many. */
    void advance (int numSamples)
    {
        if (playing)
            timeInSamples += numSamples;
    }

    std::atomic<bool> hasPosition { true };
    std::atomic<bool> playing { true };
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> ppq { 0.0 };
    std::atomic<juce::int64> timeInSamples { 0 };
};
