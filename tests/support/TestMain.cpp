// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The processor, the widgets and the artwork need the framework's message
// manager and desktop; no test needs a window of its own.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
