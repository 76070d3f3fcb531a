#include "tests/host/PluginHost.h"
#include "tests/host/XErrorLog.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XErrorLog::install();

    // The test body runs on the message thread, as a host's user interface does.
    juce::ScopedJuceInitialiser_GUI framework;
    PluginHost host;

    return RUN_ALL_TESTS();
}
