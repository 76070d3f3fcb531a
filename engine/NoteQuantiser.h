// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

/**
    Moves a candidate pitch to the nearest pitch that the user allows: inside
    the note range [noteRangeLowerLimit, noteRangeUpperLimit) and in a pitch
    class whose switch is on.

    It holds nothing but raw-value handles into the parameter tree, so the
    search has no side effects and can run on the audio thread.
*/
class NoteQuantiser
{
public:
    explicit NoteQuantiser (juce::AudioProcessorValueTreeState& tree);

    /** Returns the note to play for a whole-number candidate, or -1 when no note is allowed. */
    int quantise (float candidate) const noexcept;

    float lowerLimit() const noexcept { return noteRangeLowerLimit->load (std::memory_order_relaxed); }
    float upperLimit() const noexcept { return noteRangeUpperLimit->load (std::memory_order_relaxed); }

    /** The IDs of the twelve pitch-class switches, C first. */
    static const std::array<const char*, 12> pitchClassIds;

private:
    bool isAllowed (int noteNumber) const noexcept;

    std::atomic<float>* noteRangeLowerLimit;
    std::atomic<float>* noteRangeUpperLimit;
    std::vector<std::atomic<float>*> pitchClassSwitches;
};
