// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/PluginHost.h"

#if JUCE_LINUX
#include "tests/host/XErrorLog.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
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

#if JUCE_WINDOWS
    return RUN_ALL_TESTS();
#else
    // The plug-in's editor reads the user's settings (its zoom) from the
    // configuration folder, and the zoom tests write them: the host gets a
    // fresh folder, so that it neither sees nor changes the real user's.
    // (Under Windows the host runs in a scratch Wine prefix.)
    const auto config = juce::File::createTempFile ("sorvadine-host-config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    const auto result = RUN_ALL_TESTS();
    config.deleteRecursively();
    return result;
#endif
}
