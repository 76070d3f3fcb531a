// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/engine/MidiEvent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <list>
#include <random>
#include <unordered_map>

/**
    A second, deliberately plain implementation of the note generator, written
    from the algorithm's description and nothing else, against which the
    processor's output is compared event by event.

    It keeps its note-offs in a std::list, evaluates the candidate and the
    quantiser's search at every sample, rounds velocities with nearbyint and
    forms each draw through double precision, so that it shares no shortcut
    with the engine under test. It reads the same raw parameter values.
*/
class ReferenceSequencer
{
public:
    explicit ReferenceSequencer (juce::AudioProcessorValueTreeState& tree);

    void prepare (int newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** The events one played block of numSamples samples adds, in the order they are added.
        Like every block, it first takes a changed seed. */
    EventList generate (int numSamples);

    /** The note-offs sent when the transport stops or the plug-in is bypassed:
        all pending, at sample 0. Like every block, it first takes a changed seed. */
    EventList releaseAll();

    int quantise (float candidate) const;

    static float draw (std::mt19937& engine);

    size_t numPending() const noexcept { return pending.size(); }

private:
    void takeSeed();

    struct PendingNoteOff
    {
        MidiEvent message;
        int samplePosition;
    };

    float value (const char* id) const;
    bool isOn (int pitchClass) const;

    juce::AudioProcessorValueTreeState& tree;
    mutable std::unordered_map<const char*, std::atomic<float>*> handles; // by the name's address
    int sampleRate = 44100;

    std::mt19937 triggerEngine { 1024 };
    std::mt19937 pitchEngine { 2000 };
    std::mt19937 velocityEngine { 4000 };
    int lastSeed = 1024;

    std::list<PendingNoteOff> pending;
};

/** Merges a block's incoming MIDI with generated events the way a MidiBuffer orders them. */
EventList mergeLikeMidiBuffer (const EventList& incoming, const EventList& generated);
