#include "tests/host/PluginHost.h"

#if JUCE_LINUX
#include "tests/host/XErrorLog.h"
#endif

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
#if JUCE_LINUX
    XErrorLog::install();
#endif

    // The test body runs on the message thread, as a host's user interface does.
    juce::ScopedJuceInitialiser_GUI framework;
    PluginHost host;

    return RUN_ALL_TESTS();
}
