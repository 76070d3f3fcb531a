// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/**
    Settings under test: pitch classes switched on, a dense stream and short
    notes, applied through the hosted parameters or handed to the render tool.
*/
struct NoteSettings
{
    float lowerLimit = 48.0f, upperLimit = 72.0f;
    std::array<bool, 12> allowed { true, false, false, false, true, false, false, true, false, false, true, false };
    float notesPerSecond = 200.0f;
    float noteLength = 0.05f;
    float velocityLowerBound = 20.0f, velocityUpperBound = 110.0f;

    static const std::array<const char*, 12> pitchClassIds;

    /** (ID, plain value) of every setting, in one list. */
    std::vector<std::pair<juce::String, float>> values() const;

    void applyTo (juce::AudioPluginInstance& instance) const;

    /** The same settings as arguments of the render tool. */
    juce::StringArray renderArguments() const;

    /** Length of a note in samples at this rate, as the engine computes it. */
    int noteLengthInSamples (double sampleRate) const;
};
