// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/PluginHost.h"

#if JUCE_LINUX
#include "tests/host/XErrorLog.h"
#endif

#include <gtest/gtest.h>

#include <iostream>

int main (int argc, char** argv)
{
    // The first line out: tests/windows/host.sh tells by it that the host
    // did start, so that a crash later on is never mistaken for Wine failing
    // to start the program, and retried. On the error stream, which test
    // discovery leaves out of the test list it reads.
    std::cerr << "sorvadine-validate-host: started" << std::endl;

    testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    XErrorLog::install();
#endif

    // The test body runs on the message thread, as a host's user interface does.
    juce::ScopedJuceInitialiser_GUI framework;
    PluginHost host;

    return RUN_ALL_TESTS();
}
