// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <random>

// processBlock's cost per sample, against a baseline of the two Mersenne
// Twister outputs that every sample needs in any case. Each benchmark counts
// samples as its items, so the reported time per item compares directly.

namespace
{
    constexpr int blockLength = 512;

    void setRaw (SorvadineAudioProcessor& processor, const char* id, float raw)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (raw));
    }

    void runProcessBlock (benchmark::State& state, SorvadineAudioProcessor& processor)
    {
        processor.prepareToPlay (44100.0, blockLength);

        juce::AudioBuffer<float> buffer (0, blockLength);
        juce::MidiBuffer midi;
        midi.ensureSize (1 << 16);

        for (auto _ : state)
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (midi.data.getRawDataPointer());
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed ((int64_t) state.iterations() * blockLength);
    }
}

static void BaselineTwoTwisterDrawsPerSample (benchmark::State& state)
{
    std::mt19937 trigger (1024), pitch (2000);

    for (auto _ : state)
    {
        for (int i = 0; i < blockLength; ++i)
        {
            auto a = trigger();
            auto b = pitch();
            benchmark::DoNotOptimize (a);
            benchmark::DoNotOptimize (b);
        }
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockLength);
}
BENCHMARK (BaselineTwoTwisterDrawsPerSample);

static void ProcessBlockDefaultSettings (benchmark::State& state)
{
    SorvadineAudioProcessor processor;
    runProcessBlock (state, processor);
}
BENCHMARK (ProcessBlockDefaultSettings);

static void ProcessBlockDenseAllPitchClasses (benchmark::State& state)
{
    SorvadineAudioProcessor processor;
    setRaw (processor, "notesPerSecond", 500.0f);

    for (auto* id : NoteQuantiser::pitchClassIds)
        setRaw (processor, id, 1.0f);

    runProcessBlock (state, processor);
}
BENCHMARK (ProcessBlockDenseAllPitchClasses);

static void ProcessBlockWidestSearch (benchmark::State& state)
{
    // The full note range with a single pitch class on: the quantiser's
    // search walks furthest for every note.
    SorvadineAudioProcessor processor;
    setRaw (processor, "notesPerSecond", 500.0f);
    setRaw (processor, "noteRangeLowerLimit", 1.0f);
    setRaw (processor, "noteRangeUpperLimit", 127.0f);
    setRaw (processor, "F#_Bool", 1.0f);
    runProcessBlock (state, processor);
}
BENCHMARK (ProcessBlockWidestSearch);
