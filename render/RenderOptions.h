// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    The command line of sorvadine-render, parsed and checked for form.

    parse() never exits: it returns an error message naming the offending
    flag or value, which the caller prints as one line before exiting with
    status 2. Parameter IDs and values are checked later, against a real
    processor.
*/
class RenderOptions
{
public:
    struct ParameterSetting
    {
        int block = 0; // applied just before this block (0 = before the first)
        juce::String id;
        double value = 0.0; // plain value, as the parameter shows it, not yet checked against its range
        juce::String valueText; // the value as given, for messages
        juce::String flag; // the argument it came from, for messages
    };

    /** Parses the arguments after the program name; returns an error message, or nothing. */
    std::optional<juce::String> parse (const juce::StringArray& args);

    static juce::String usage();

    double sampleRate = 44100.0;
    int blockSize = 512;
    std::optional<double> seconds;
    std::optional<int> blocks;
    std::vector<ParameterSetting> settings;
    std::vector<int> hostBlocks;
    std::optional<int> stopAt, playAt;
    juce::String statePath, saveStatePath, midiPath;
    bool printEvents = false;
    bool listParams = false;
    bool showHelp = false;
    bool showVersion = false;
};
