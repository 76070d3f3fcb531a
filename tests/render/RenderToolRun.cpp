// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/render/RenderToolRun.h"

RenderToolRun::RenderToolRun (const juce::StringArray& arguments, Capture whatToCapture)
{
    juce::StringArray command (SORVADINE_RENDER_TOOL);
    command.addArray (arguments);

    const auto flags = whatToCapture == Capture::standardOutput  ? juce::ChildProcess::wantStdOut
                       : whatToCapture == Capture::standardError ? juce::ChildProcess::wantStdErr
                                                                 : juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr;
    juce::ChildProcess process;

    if (! process.start (command, flags))
        return;

    // The output is read after the run, from the pipe's buffer: the runs
    // used here print far less than it holds, and a run that fills it
    // fails as unfinished rather than blocking the test.
    finished = process.waitForProcessToFinish (timeAllowedMs);

    if (! finished)
    {
        process.kill();
        return;
    }

    exitCode = (int) process.getExitCode();
    output = process.readAllProcessOutput();
}
