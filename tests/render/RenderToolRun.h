// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_core/juce_core.h>

/**
    One run of the built sorvadine-render with the given arguments, waited
    for a bounded time, so that a run that hangs fails its test instead of
    stopping the suite.
*/
class RenderToolRun
{
public:
    enum class Capture
    {
        standardOutput,
        standardError,
        both
    };

    RenderToolRun (const juce::StringArray& arguments, Capture whatToCapture);

    bool finished = false; // within the time allowed; killed otherwise
    int exitCode = -1;
    juce::String output; // what was captured, read once the run is over

private:
    static constexpr int timeAllowedMs = 10000;
};
