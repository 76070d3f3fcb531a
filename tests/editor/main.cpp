#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

// The widgets need the framework's message manager and desktop; most tests
// need no window at all.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Run as an application, as the Standalone build does, rather than as a
    // plug-in inside a host: only then does the framework set up Xlib's
    // threading and its own X error handlers, and the few tests that put the
    // editor in a window on a bare virtual display rely on those handlers.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
