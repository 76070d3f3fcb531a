// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/Sequencer.h"
#include "engine/ExactlyEqual.h"
#include "engine/ParameterIds.h"

#include <cmath>

// Looks the parameters up by ID once and keeps the pointers, so later blocks only load atomics.
// The tree owns those atomics and must outlive the sequencer.
Sequencer::Sequencer (juce::AudioProcessorValueTreeState& tree)
    : quantiser (tree),
      noiseGenerationSeed (tree.getRawParameterValue (ParameterIds::noiseGenerationSeed)),
      noteLength (tree.getRawParameterValue (ParameterIds::noteLength)),
      notesPerSecond (tree.getRawParameterValue (ParameterIds::notesPerSecond)),
      velocityUpperBound (tree.getRawParameterValue (ParameterIds::velocityUpperBound)),
      velocityLowerBound (tree.getRawParameterValue (ParameterIds::velocityLowerBound))
{
    jassert (noiseGenerationSeed != nullptr && noteLength != nullptr && notesPerSecond != nullptr
             && velocityUpperBound != nullptr && velocityLowerBound != nullptr);

    // Recording the seed here keeps the first applySeedIfChanged() from restarting the engines
    // unless the parameter has changed since.
    appliedSeed = (int) noiseGenerationSeed->load();
    triggerEngine.seed ((uint32_t) appliedSeed);
    pitchEngine.seed (pitchSeed);
    velocityEngine.seed (velocitySeed);
}

// The rate scales both the chance of a note and its length. Note-offs already pending keep the
// sample counts they were given.
void Sequencer::prepare (int newSampleRate) noexcept
{
    sampleRate = newSampleRate;
}

void Sequencer::applySeedIfChanged() noexcept
{
    // A new seed restarts all three streams, so a given seed always gives the
    // same pattern from the block in which it takes effect. Pending note-offs
    // belong to notes already sounding and stay.
    const auto seed = (int) noiseGenerationSeed->load (std::memory_order_relaxed);

    // Without this return every block would restart the streams and repeat the same opening draws.
    if (seed == appliedSeed)
        return;

    appliedSeed = seed;
    triggerEngine.seed ((uint32_t) seed);
    pitchEngine.seed (pitchSeed);
    velocityEngine.seed (velocitySeed);
}

void Sequencer::generateMidi (juce::MidiBuffer& midi,
                              juce::AudioPlayHead::CurrentPositionInfo,
                              int numSamples) noexcept
{
    const float density = notesPerSecond->load (std::memory_order_relaxed);
    // Chance per sample: 4 notes per second at 44100 Hz gives about 0.00009. At zero density the
    // strict comparison below never passes, even for a draw of 0.
    const float probability = exactlyEqual (density, 0.0f) ? 0.0f : density / (float) sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        // Both engines advance at every sample, whether or not a note follows.
        const float triggerDraw = draw (triggerEngine);
        const float pitchDraw = draw (pitchEngine);

        // The candidate and the quantiser's search have no side effects, and
        // their result only matters when the trigger fires, so they are
        // skipped otherwise; the stream is the same.
        if (! (triggerDraw < probability))
            continue;

        const float lower = quantiser.lowerLimit();
        const float upper = quantiser.upperLimit();
        const float span = upper - lower;
        float k = std::round (pitchDraw * span);

        // Rounding gives the two end offsets half the share of the others, so the top one is
        // folded onto 0. With limits 48 and 60, a draw of 0.97 gives 11.64, rounds to 12 and
        // becomes 0: candidates run from 48 to 59.
        if (exactlyEqual (k, span))
            k = 0.0f;

        const int note = quantiser.quantise (lower + k);

        // Leaving here skips the velocity draw, so that engine advances only for notes that start.
        if (note < 0)
            continue;

        noteOnTemplate.setNoteNumber (note);

        const float velocityDraw = draw (velocityEngine);
        const float low = velocityLowerBound->load (std::memory_order_relaxed);
        const float high = velocityUpperBound->load (std::memory_order_relaxed);
        // Bounds 40 and 100 with a draw of 0.5 give 70/127, about 0.55, on setVelocity's scale of
        // 0 to 1.
        const float a = (high - low) / 127.0f;
        const float b = a * velocityDraw;
        const float v = low / 127.0f + b;
        noteOnTemplate.setVelocity (v);
        midi.addEvent (noteOnTemplate, i);

        // An older note-off would cut the new note short. This must precede the push_back, or it
        // would remove the new entry too.
        pendingNoteOffs.remove_if ([note] (const noteOffMessage& pending)
                                   { return pending.message.getNoteNumber() == note; });

        noteOffTemplate.setNoteNumber (note);
        const float length = noteLength->load (std::memory_order_relaxed);
        // At 44100 Hz, a 0.5 s note starting at sample 100 ends at 22150. In blocks of 512 that is
        // sample 134, 43 blocks later.
        const float position = (float) i + (float) sampleRate * length;
        pendingNoteOffs.push_back ({ noteOffTemplate, (int) position });
    }

    // Runs after the loop so that a note shorter than the block's remainder also ends in this
    // block. A position equal to numSamples becomes 0 in the next one.
    pendingNoteOffs.remove_if ([&midi, numSamples] (noteOffMessage& pending)
                               {
                                   if (pending.samplePosition < numSamples)
                                   {
                                       midi.addEvent (pending.message, pending.samplePosition);
                                       return true;
                                   }

                                   pending.samplePosition -= numSamples;
                                   return false; });
}

void Sequencer::releasePendingNotes (juce::MidiBuffer& midi) noexcept
{
    for (const auto& pending : pendingNoteOffs)
        midi.addEvent (pending.message, 0);

    // Entries left here would be sent a second time by a later generateMidi().
    pendingNoteOffs.clear();
}
