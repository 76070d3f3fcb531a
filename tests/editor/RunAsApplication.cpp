// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <juce_events/juce_events.h>

// The editor tests run as an application, as the Standalone build does,
// rather than as a plug-in inside a host: only then does the framework set up
// Xlib's threading and its own X error handlers, and the few tests that put
// the editor in a window on a bare virtual display rely on those handlers.
// This is set before main, so before the shared test main starts the framework.
namespace
{
    const bool runsAsApplication = []
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase*
        { return nullptr; };
        return true;
    }();
}
