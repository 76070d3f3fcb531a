// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/NoteSettings.h"
#include "tests/host/PluginHost.h"

// Turns one group of note settings into pairs of ID and plain value, then either sets them on a
// hosted instance or writes them as command-line arguments. Both ways read the list that values
// builds, so they cannot drift apart.
const std::array<const char*, 12> NoteSettings::pitchClassIds {
    "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool", "F_Bool",
    "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool"
};

std::vector<std::pair<juce::String, float>> NoteSettings::values() const
{
    std::vector<std::pair<juce::String, float>> result {
        { "notesPerSecond", notesPerSecond },
        { "noteLength", noteLength },
        { "velocityUpperBound", velocityUpperBound },
        { "velocityLowerBound", velocityLowerBound },
        { "noteRangeUpperLimit", upperLimit },
        { "noteRangeLowerLimit", lowerLimit }
    };

    // The index picks both the ID and the switch, so pitchClassIds and allowed must keep the same
    // order, from C at 0 to B at 11.
    for (size_t pitchClass = 0; pitchClass < 12; ++pitchClass)
        result.push_back ({ pitchClassIds[pitchClass], allowed[pitchClass] ? 1.0f : 0.0f });

    return result;
}

void NoteSettings::applyTo (juce::AudioPluginInstance& instance) const
{
    for (const auto& [id, value] : values())
        setPlainValue (instance, id, value);
}

juce::StringArray NoteSettings::renderArguments() const
{
    juce::StringArray arguments;

    for (const auto& [id, value] : values())
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });

    return arguments;
}

int NoteSettings::noteLengthInSamples (double sampleRate) const
{
    // The final cast drops the fraction, so rounding in float can decide the count: 44100 times
    // 0.05 gives 2205.
    return (int) ((float) (int) sampleRate * noteLength);
}
