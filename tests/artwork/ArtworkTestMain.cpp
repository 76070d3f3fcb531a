#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// Rendering into images needs the framework running, but no window.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
