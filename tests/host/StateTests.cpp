// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/EventLog.h"
#include "tests/host/HostedFormats.h"
#include "tests/host/NoteSettings.h"

namespace
{
    // Checks that a hosted plug-in's saved state comes back byte for byte and that a damaged state
    // leaves its parameters alone. A test loads an instance through PreparedInstance, sets
    // parameters, and runs a block so that they arrive before saveState is called. After a restore
    // it runs another block before it reads anything back. The garbage test gets its input from
    // withPluginBlock, which keeps the host's container whole and swaps only the plug-in's bytes
    // inside it.
    class State : public testing::TestWithParam<PluginHost::Format>
    {
    };

    /** A prepared instance whose parameters travel between host and plug-in
        when a block runs: in LV2 that is the only way they do. */
    struct PreparedInstance
    {
        // A failed load leaves both instance and log null, so a test must assert instance before
        // it calls runBlock.
        explicit PreparedInstance (PluginHost::Format format)
            : instance (PluginHost::get().load (format))
        {
            if (instance != nullptr)
            {
                playHead.playing = false;
                instance->setPlayHead (&playHead);
                // The prepared block size, the log's size and the length in runBlock must agree: a
                // host may not process more samples than it announced here.
                instance->prepareToPlay (44100.0, 512);
                log = std::make_unique<EventLog> (*instance, playHead, 512);
            }
        }

        // The body runs before the members are destroyed, so the instance still exists here.
        ~PreparedInstance()
        {
            if (instance != nullptr)
                instance->releaseResources();
        }

        void runBlock() { log->process (512); }

        // Declared first so that it is destroyed last: the instance keeps a pointer to it, and the
        // log is built on both.
        TestPlayHead playHead;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<EventLog> log;
    };

    // Returns the host-side state, container included, not just the plug-in's own block.
    juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    }

    // Normalised values in the instance's parameter order, so two results from one instance
    // compare index by index.
    std::vector<float> parameterValues (juce::AudioPluginInstance& instance)
    {
        std::vector<float> values;

        for (auto* parameter : instance.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    /** A host-side state whose plug-in part is replaced by the given bytes.
        Each format wraps the plug-in's own block in a container of its own,
        and only the plug-in's part is meant to be garbage here.
    */
    juce::MemoryBlock withPluginBlock (PluginHost::Format format,
                                       const juce::MemoryBlock& hostState,
                                       const juce::MemoryBlock& pluginBlock)
    {
        if (format == PluginHost::Format::vst3)
        {
            // The framework's VST3 host keeps the component's stream as base64 in XML.
            auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

            if (xml == nullptr || xml->getChildByName ("IComponent") == nullptr)
            {
                // ADD_FAILURE records the failure but does not leave the function; the empty block
                // returned next stops the test at its size check.
                ADD_FAILURE() << "unexpected VST3 host state";
                return {};
            }

            auto* component = xml->getChildByName ("IComponent");
            // addTextElement appends, so without this the old base64 would stay in front of the
            // new.
            component->deleteAllTextElements();
            component->addTextElement (pluginBlock.toBase64Encoding());

            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*xml, result);
            return result;
        }

        // LV2: a Turtle document whose StateString property holds the block as base64.
        const auto turtle = hostState.toString();
        // A search that misses gives -1, and the next one then starts at the beginning of the
        // text; the single check below catches a miss in any of the three.
        const auto property = turtle.indexOf ("StateString");
        const auto open = turtle.indexOfChar (property, '"');
        const auto close = turtle.indexOfChar (open + 1, '"');

        if (property < 0 || open < 0 || close < 0)
        {
            ADD_FAILURE() << "unexpected LV2 host state:\n"
                          << turtle;
            return {};
        }

        // Both quotes survive: with open at 20 and close at 30, characters 21 to 29 are replaced.
        const auto replaced = turtle.substring (0, open + 1) + pluginBlock.toBase64Encoding() + turtle.substring (close);
        return { replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() };
    }
}

TEST_P (State, SaveRestoreSaveIsByteIdentical)
{
    PreparedInstance original (GetParam());
    ASSERT_NE (original.instance, nullptr);

    NoteSettings settings;
    settings.notesPerSecond = 123.5f;
    settings.noteLength = 2.25f;
    settings.applyTo (*original.instance);
    setPlainValue (*original.instance, "noiseGenerationSeed", 77.0f);
    // Without this block the LV2 plug-in might be saved before the settings reach it.
    original.runBlock();

    const auto saved = saveState (*original.instance);
    ASSERT_GT (saved.getSize(), 0u);

    PreparedInstance restored (GetParam());
    ASSERT_NE (restored.instance, nullptr);
    restored.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    restored.runBlock();

    EXPECT_EQ (saveState (*restored.instance), saved);

    // The restored instance holds the settings, not its defaults.
    const auto before = ownParameters (*original.instance);
    const auto after = ownParameters (*restored.instance);
    // Fatal, because the loop below indexes both lists by the size of the first.
    ASSERT_EQ (before.size(), after.size());

    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i]->getText (after[i]->getValue(), 1024), before[i]->getText (before[i]->getValue(), 1024))
            << before[i]->getName (64);

    // The comparison above would also pass if both instances held the same wrong value; this ties
    // the restored one to the number that was set.
    EXPECT_EQ (findParameter (*restored.instance, "notesPerSecond")->getText (findParameter (*restored.instance, "notesPerSecond")->getValue(), 1024).getFloatValue(), 123.5f);
}

TEST_P (State, RestoringGarbageChangesNoParameter)
{
    PreparedInstance prepared (GetParam());
    ASSERT_NE (prepared.instance, nullptr);
    auto& instance = *prepared.instance;

    NoteSettings settings;
    settings.applyTo (instance);
    prepared.runBlock();

    const auto saved = saveState (instance);
    const auto valuesBefore = parameterValues (instance);
    // The fixed seed repeats the same garbage in each run, so a reported round can be reproduced.
    juce::Random random (1234);

    for (int round = 0; round < 40; ++round)
    {
        // Sizes run from 0 to 699, so an empty plug-in block can occur too.
        juce::MemoryBlock garbage ((size_t) random.nextInt (700));

        for (size_t i = 0; i < garbage.getSize(); ++i)
            garbage[i] = (char) random.nextInt (256);

        // Half of them pass the header check and reach the XML parser.
        if (round % 2 == 1 && garbage.getSize() >= 8)
        {
            garbage.copyFrom ("VC2!", 0, 4);
            // The claimed length may be too short or too long: a block of 100 bytes claims 0 to
            // 115, though only 92 follow the eight header bytes.
            const auto length = (juce::uint32) random.nextInt ((int) garbage.getSize() + 16);
            garbage.copyFrom (&length, 4, 4);
        }

        // Built from the first saved state each time, so damage does not pile up over the rounds.
        const auto state = withPluginBlock (GetParam(), saved, garbage);
        ASSERT_GT (state.getSize(), 0u);
        instance.setStateInformation (state.getData(), (int) state.getSize());
        prepared.runBlock();

        ASSERT_EQ (parameterValues (instance), valuesBefore) << "after garbage block " << round;
    }

    // Also catches changes in saved content that no parameter value shows.
    EXPECT_EQ (saveState (instance), saved);
}

INSTANTIATE_TEST_SUITE_P (Formats, State, allFormats(), formatTestName);
