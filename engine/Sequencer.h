// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/FixedCapacityList.h"
#include "engine/NoteQuantiser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <random>

/**
    Turns the parameters into MIDI, one block at a time.

    At every sample it decides at random whether a note starts, picks a random
    candidate pitch in the note range, moves it to the nearest allowed note and
    picks a velocity; each note's note-off is scheduled and sent in this or a
    later block. Three Mersenne Twisters drive the three choices, so the same
    parameter values and block lengths always give the same notes.

    Runs on the audio thread: nothing here allocates, locks or blocks once the
    sequencer has been constructed.
*/
class Sequencer
{
public:
    /** A note-off waiting to be sent. */
    struct noteOffMessage
    {
        juce::MidiMessage message;
        int samplePosition = 0; // counted from the start of the current block
    };

    explicit Sequencer (juce::AudioProcessorValueTreeState& tree);

    /** Sets the sample rate, in whole samples per second. Each block's length
        comes with the block, so the prepared length is not kept.
    */
    void prepare (int newSampleRate) noexcept;

    /** Adds the events of a block of numSamples samples to midi; never removes any.

        numSamples is the length of the buffer the host passed with this block,
        which may be shorter than the prepared block length (or zero).
    */
    void generateMidi (juce::MidiBuffer& midi,
                       juce::AudioPlayHead::CurrentPositionInfo position,
                       int numSamples) noexcept;

    /** Sends every pending note-off at sample 0 of midi and forgets them.
        Used when the transport stops or the host bypasses the plug-in, so
        that no note hangs.
    */
    void releasePendingNotes (juce::MidiBuffer& midi) noexcept;

    /** Restarts all three engines when the seed parameter no longer holds
        the seed last applied. Called at the start of every block, whether
        or not the block generates, so a seed changed while the transport
        stands still takes effect before the next note.
    */
    void applySeedIfChanged() noexcept;

    /** One random draw as the stream requires: the engine's next 32-bit output,
        rounded to the nearest float and scaled by 2^-32 in single precision.
        This can give exactly 1.0; std::uniform_real_distribution in libstdc++
        clamps that case below 1 and so would change the stream.
    */
    static float draw (std::mt19937& engine) noexcept
    {
        return (float) (uint32_t) engine() * (1.0f / 4294967296.0f);
    }

    /** Seeds of the pitch and velocity engines; the trigger engine takes the seed parameter. */
    static constexpr uint32_t pitchSeed = 2000, velocitySeed = 4000;

private:
    int sampleRate = 44100;

    juce::MidiMessage noteOnTemplate { juce::MidiMessage::noteOn (1, 1, (juce::uint8) 64) };
    juce::MidiMessage noteOffTemplate { juce::MidiMessage::noteOff (1, 1, (juce::uint8) 0) };

    // Starting a note drops any pending note-off of the same number first, so
    // there is at most one entry per note number: 128 places always suffice.
    FixedCapacityList<noteOffMessage, 128> pendingNoteOffs;

    NoteQuantiser quantiser;

    // The draws are computed by hand (see draw()), so the engines need no
    // distribution objects beside them.
    std::mt19937 triggerEngine;
    std::mt19937 pitchEngine;
    std::mt19937 velocityEngine;

    std::atomic<float>* noiseGenerationSeed;
    std::atomic<float>* noteLength;
    std::atomic<float>* notesPerSecond;
    std::atomic<float>* velocityUpperBound;
    std::atomic<float>* velocityLowerBound;

    int appliedSeed = 0;

    JUCE_DECLARE_NON_COPYABLE (Sequencer)
};
