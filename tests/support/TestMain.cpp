// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The processor, the widgets and the artwork need the framework's message
// manager and desktop; no test needs a window of its own.
//
// The editor reads the user's settings (its zoom) from the configuration
// folder; the tests get a fresh one of their own, so that they neither see
// nor change the real user's. (Under Windows the tests run in a scratch
// Wine prefix, whose folders are already their own.)
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI framework;

#if JUCE_WINDOWS
    return RUN_ALL_TESTS();
#else
    const auto config = juce::File::createTempFile ("sorvadine-test-config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    const auto result = RUN_ALL_TESTS();
    config.deleteRecursively();
    return result;
#endif
}
