// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/EventLog.h"
#include "tests/host/HostedFormats.h"

#include <set>

namespace
{
    /** The host's own parameters must show the plug-in's values: right after
        instantiation, after a restore, after the plug-in changes one. */
    class HostValues : public testing::TestWithParam<PluginHost::Format>
    {
    };

    /** A parameter's plain value and what the host's control must read. */
    struct Shown
    {
        const char* id;
        float value;
    };

    const std::vector<Shown> defaults {
        { "noiseGenerationSeed", 1024.0f }, { "notesPerSecond", 1.0f }, { "noteLength", 1.0f }, { "velocityUpperBound", 100.0f }, { "velocityLowerBound", 100.0f }, { "noteRangeUpperLimit", 84.0f }, { "noteRangeLowerLimit", 60.0f }, { "C_Bool", 0.0f }, { "C#_Bool", 0.0f }, { "D_Bool", 0.0f }, { "D#_Bool", 0.0f }, { "E_Bool", 0.0f }, { "F_Bool", 0.0f }, { "F#_Bool", 0.0f }, { "G_Bool", 0.0f }, { "G#_Bool", 0.0f }, { "A_Bool", 0.0f }, { "A#_Bool", 0.0f }, { "B_Bool", 0.0f }, { "loadSaveState", 0.0f }
    };

    /** The parameters whose values the plug-in told the host, on any thread. */
    class Told : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            const juce::ScopedLock held (lock);
            indices.insert (index);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void clear()
        {
            const juce::ScopedLock held (lock);
            indices.clear();
        }

        bool contains (int index)
        {
            const juce::ScopedLock held (lock);
            return indices.count (index) != 0;
        }

    private:
        juce::CriticalSection lock;
        std::set<int> indices;
    };

    /** A prepared instance that runs blocks, as a host's audio thread
        would: in LV2 values travel between host and plug-in only then. */
    struct Running
    {
        explicit Running (PluginHost::Format formatIn)
            : format (formatIn), instance (PluginHost::get().load (format))
        {
            if (instance != nullptr)
            {
                instance->addListener (&told);
                playHead.playing = false;
                instance->setPlayHead (&playHead);
                instance->prepareToPlay (44100.0, 512);
                log = std::make_unique<EventLog> (*instance, playHead, 512);
            }
        }

        ~Running()
        {
            if (instance != nullptr)
            {
                instance->releaseResources();
                instance->removeListener (&told);
            }
        }

        void runBlocks()
        {
            for (auto i = 0; i < 2; ++i)
                log->process (512);
        }

        /** Fails the test, in one line, if the host's controls do not read
            the values given. */
        void expectShown (const std::vector<Shown>& expected, const char* when)
        {
            juce::StringArray wrong;

            for (const auto& [id, value] : expected)
            {
                auto* parameter = findParameter (*instance, id);
                const auto text = parameter != nullptr ? parameter->getText (parameter->getValue(), 1024) : juce::String ("nothing");

                if (parameter == nullptr || std::abs (text.getFloatValue() - value) > 1.0e-4f)
                    wrong.add (juce::String (id) + " reads " + text + " (the plug-in holds " + juce::String (value) + ")");
            }

            if (! wrong.isEmpty())
                ADD_FAILURE() << PluginHost::nameOf (format) << ": " << when << ", the host's " << wrong.joinIntoString (", ");
        }

        /** In LV2 the plug-in sends each value to the host; nothing else
            keeps the host's controls right (Ardour's read 0 otherwise).
            VST3 hosts ask the plug-in for the values instead. */
        void expectAllTold (const char* when)
        {
            if (format != PluginHost::Format::lv2)
                return;

            juce::StringArray untold;

            for (auto* parameter : ownParameters (*instance))
                if (! told.contains (parameter->getParameterIndex()))
                    untold.add (parameter->getName (1024));

            if (! untold.isEmpty())
                ADD_FAILURE() << "LV2: " << when << ", the plug-in did not send the host its values of "
                              << untold.joinIntoString (", ");
        }

        PluginHost::Format format;
        Told told;
        TestPlayHead playHead;
        std::unique_ptr<juce::AudioPluginInstance> instance;
        std::unique_ptr<EventLog> log;
    };

    std::vector<Shown> with (std::vector<Shown> shown, const std::vector<Shown>& changes)
    {
        for (const auto& change : changes)
            for (auto& entry : shown)
                if (juce::String (entry.id) == change.id)
                    entry.value = change.value;

        return shown;
    }
}

TEST_P (HostValues, ShowTheDefaultsAfterInstantiation)
{
    Running running (GetParam());
    ASSERT_NE (running.instance, nullptr);

    running.runBlocks();

    running.expectAllTold ("after instantiation");
    running.expectShown (defaults, "after instantiation");
}

// The restore changes some values in the plug-in, through the same call its
// window makes (setValueNotifyingHost on its own parameter), and leaves the
// others: the host must read both.
TEST_P (HostValues, FollowARestore)
{
    const std::vector<Shown> changes { { "noiseGenerationSeed", 77.0f }, { "noteLength", 2.25f }, { "notesPerSecond", 3.5f }, { "C_Bool", 1.0f }, { "E_Bool", 1.0f }, { "G_Bool", 1.0f } };
    juce::MemoryBlock saved;

    {
        Running source (GetParam());
        ASSERT_NE (source.instance, nullptr);

        for (const auto& [id, value] : changes)
            setPlainValue (*source.instance, id, value);

        source.runBlocks();
        source.instance->getStateInformation (saved);
    }

    Running restored (GetParam());
    ASSERT_NE (restored.instance, nullptr);
    restored.runBlocks();

    restored.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    restored.runBlocks();

    restored.expectShown (with (defaults, changes), "after a restore");
}

// After a restore the plug-in sends every value, also those that the restore
// left as they were: a host whose controls are out of step (Ardour's, before
// it asks) is put right.
TEST_P (HostValues, AreAllSentAfterARestore)
{
    juce::MemoryBlock saved;

    {
        Running source (GetParam());
        ASSERT_NE (source.instance, nullptr);
        source.runBlocks();
        source.instance->getStateInformation (saved);
    }

    Running restored (GetParam());
    ASSERT_NE (restored.instance, nullptr);
    restored.runBlocks();

    restored.told.clear();
    restored.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    restored.runBlocks();

    restored.expectAllTold ("after a restore");
    restored.expectShown (defaults, "after a restore");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostValues, allFormats(), formatTestName);
