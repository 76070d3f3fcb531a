// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The Standalone program's entry point on Linux and macOS. The framework's
// own one opens the window at once; an installed command must answer
// --version without a display, so that one flag is answered here, before the
// framework starts, and everything else goes to the framework unchanged.

#include <juce_events/juce_events.h>

#include <cstring>
#include <iostream>

juce::JUCEApplicationBase* juce_CreateApplication();

int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << "sorvadine " << SORVADINE_VERSION << "\n";
            return 0;
        }
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
