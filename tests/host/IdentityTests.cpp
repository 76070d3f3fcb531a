// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/HostedFormats.h"

namespace
{
    struct ExpectedParameter
    {
        const char* name;
        float plainDefault;
        float normalisedDefault;
    };

    const ExpectedParameter expectedParameters[] {
        { "noiseGenerationSeed", 1024.0f, 0.5f },
        { "notesPerSecond", 1.0f, 0.002f },
        { "noteLength", 1.0f, 0.1f },
        { "velocityUpperBound", 100.0f, 100.0f / 127.0f },
        { "velocityLowerBound", 100.0f, 100.0f / 127.0f },
        { "noteRangeUpperLimit", 84.0f, 83.0f / 126.0f },
        { "noteRangeLowerLimit", 60.0f, 59.0f / 126.0f },
        { "C_Bool", 0.0f, 0.0f },
        { "C#_Bool", 0.0f, 0.0f },
        { "D_Bool", 0.0f, 0.0f },
        { "D#_Bool", 0.0f, 0.0f },
        { "E_Bool", 0.0f, 0.0f },
        { "F_Bool", 0.0f, 0.0f },
        { "F#_Bool", 0.0f, 0.0f },
        { "G_Bool", 0.0f, 0.0f },
        { "G#_Bool", 0.0f, 0.0f },
        { "A_Bool", 0.0f, 0.0f },
        { "A#_Bool", 0.0f, 0.0f },
        { "B_Bool", 0.0f, 0.0f },
        { "loadSaveState", 0.0f, 0.0f }
    };

    class Identity : public testing::TestWithParam<PluginHost::Format>
    {
    };
}

TEST_P (Identity, IsAMidiEffectNamedSorvadineWithNoAudio)
{
    const auto* description = PluginHost::get().describe (GetParam());
    ASSERT_NE (description, nullptr);

    EXPECT_EQ (description->name, "Sorvadine");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 0);
    EXPECT_EQ (description->numOutputChannels, 0);

    if (GetParam() == PluginHost::Format::vst3)
    {
        EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    }

    auto instance = PluginHost::get().load (GetParam());
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Sorvadine");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_EQ (instance->getBusCount (true), 0);
    EXPECT_EQ (instance->getBusCount (false), 0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 0);
    EXPECT_EQ (instance->getLatencySamples(), 0);
}

TEST_P (Identity, ListsTwentyParametersInOrderWithTheirDefaults)
{
    auto instance = PluginHost::get().load (GetParam());
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();

    // Each format's wrapper adds a bypass switch (LV2: the "enabled" port);
    // the VST3 wrapper also adds hidden parameters through which a VST3 host
    // hands MIDI controllers to the plug-in. Nothing else may be there.
    auto own = ownParameters (*instance);

    ASSERT_EQ (own.size(), (int) std::size (expectedParameters));

    if (GetParam() == PluginHost::Format::vst3)
    {
        // Ours come first, in their own order; the wrapper's follow.
        EXPECT_EQ (parameters.size(), 20 + 1 + 16 * 130);

        for (int index = 0; index < own.size(); ++index)
            EXPECT_EQ (own[index]->getParameterIndex(), index);
    }
    else
    {
        // LV2 parameters form an unordered set; the framework's LV2 host lists
        // them by URI. The order is the one in which the plug-in's Turtle
        // declares them.
        const auto turtle = juce::File (SORVADINE_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString();
        int lastPosition = -1;

        for (const auto& expected : expectedParameters)
        {
            const auto position = turtle.indexOf ("rdfs:label \"" + juce::String (expected.name) + "\"");
            EXPECT_GT (position, lastPosition) << expected.name;
            lastPosition = position;
        }

        std::sort (own.begin(), own.end(), [&] (auto* a, auto* b)
                   {
            const auto indexOf = [] (juce::AudioProcessorParameter* p)
            {
                return std::find_if (std::begin (expectedParameters), std::end (expectedParameters),
                                     [p] (const ExpectedParameter& e) { return p->getName (1024) == e.name; })
                       - std::begin (expectedParameters);
            };

            return indexOf (a) < indexOf (b); });
    }

    for (int index = 0; index < own.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        auto* parameter = own[index];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter->getName (1024), expected.name);

        // Each format keeps its own normalised scale; the plain value is the
        // plug-in's own, as the plug-in's text shows it.
        EXPECT_FLOAT_EQ (parameter->getText (parameter->getDefaultValue(), 1024).getFloatValue(), expected.plainDefault);
        EXPECT_FLOAT_EQ (parameter->getText (parameter->getValue(), 1024).getFloatValue(), expected.plainDefault);

        if (GetParam() == PluginHost::Format::vst3)
        {
            EXPECT_NEAR (parameter->getDefaultValue(), expected.normalisedDefault, 1.0e-6f);

            // The framework's LV2 host reports every parameter as automatable:
            // LV2 has no way to say otherwise, so only VST3 can tell.
            EXPECT_FALSE (parameter->isAutomatable());
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Identity, allFormats(), formatTestName);
