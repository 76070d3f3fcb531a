// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"
#include "tests/host/EventLog.h"
#include "tests/support/Looping.h"

namespace
{
    class Concurrency : public testing::TestWithParam<PluginHost::Format>
    {
    };
}

TEST_P (Concurrency, ParameterChangesAndTextRoundTripsWhileProcessing)
{
    auto instance = PluginHost::get().load (GetParam(), 48000.0, 256);
    ASSERT_NE (instance, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (48000.0, 256);

    // The wrappers' own bypass and controller parameters are not ours to test.
    const auto parameters = ownParameters (*instance);
    juce::Random random (7);

    {
        // Processes blocks on a thread of its own, as a host's audio callback does.
        EventLog log (*instance, playHead, 256);
        Looping audioThread ([&log]
                             { log.process (256); });

        for (int round = 0; round < 4000; ++round)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            const auto value = random.nextFloat();
            parameter->setValue (value);

            // Text is a fixed point: the value a text stands for reads back as the same text.
            const auto text = parameter->getText (value, 1024);
            const auto parsed = parameter->getValueForText (text);
            ASSERT_GE (parsed, 0.0f) << parameter->getName (64) << " " << text;
            ASSERT_LE (parsed, 1.0f) << parameter->getName (64) << " " << text;
            ASSERT_EQ (parameter->getText (parsed, 1024), text) << parameter->getName (64);

            if (round % 8 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        // Make sure the audio thread really ran alongside.
        while (audioThread.rounds < 100)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, Concurrency, allFormats(), formatTestName);
