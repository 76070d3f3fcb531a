// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/NoteQuantiser.h"
#include "engine/ExactlyEqual.h"
#include "engine/ParameterIds.h"

const std::array<const char*, 12> NoteQuantiser::pitchClassIds { "C_Bool", "C#_Bool", "D_Bool", "D#_Bool",
                                                                 "E_Bool", "F_Bool", "F#_Bool", "G_Bool",
                                                                 "G#_Bool", "A_Bool", "A#_Bool", "B_Bool" };

NoteQuantiser::NoteQuantiser (juce::AudioProcessorValueTreeState& tree)
    : noteRangeLowerLimit (tree.getRawParameterValue (ParameterIds::noteRangeLowerLimit)),
      noteRangeUpperLimit (tree.getRawParameterValue (ParameterIds::noteRangeUpperLimit))
{
    jassert (noteRangeLowerLimit != nullptr && noteRangeUpperLimit != nullptr);

    for (auto* id : pitchClassIds)
    {
        pitchClassSwitches.push_back (tree.getRawParameterValue (id));
        jassert (pitchClassSwitches.back() != nullptr);
    }
}

bool NoteQuantiser::isAllowed (int noteNumber) const noexcept
{
    // The limits are re-read at every comparison, so another thread can move
    // them during a search; keep the index in 0..11 whatever the number.
    const auto pitchClass = ((noteNumber % 12) + 12) % 12;
    return exactlyEqual (pitchClassSwitches[(size_t) pitchClass]->load (std::memory_order_relaxed), 1.0f);
}

int NoteQuantiser::quantise (float candidate) const noexcept
{
    const float lower = noteRangeLowerLimit->load (std::memory_order_relaxed);
    const float upper = noteRangeUpperLimit->load (std::memory_order_relaxed);
    const float span = upper - lower;
    const int start = (int) candidate;

    // Upward before downward at each distance, so a tie goes to the note above.
    // The downward test needs a note strictly above the lower limit.
    for (int d = 0; (float) d < span; ++d)
    {
        if (candidate + (float) d < noteRangeUpperLimit->load (std::memory_order_relaxed) && isAllowed (start + d))
            return start + d;

        if (candidate - (float) d > noteRangeLowerLimit->load (std::memory_order_relaxed) && isAllowed (start - d))
            return start - d;
    }

    return -1;
}
