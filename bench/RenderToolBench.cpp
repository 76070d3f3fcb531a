// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/EventLineWriter.h"
#include "render/MidiFileWriter.h"
#include "render/RenderSummary.h"

#include <benchmark/benchmark.h>

#include <fstream>

// The render tool's outputs, against a baseline of its summary-only run of
// the same length: every benchmark renders C alone at 500 notes a second,
// as many seconds as its argument says, and then writes one output. The
// writers are linear when the ratio of each to the baseline stays the same
// from the shorter length to the longer one.

namespace
{
    enum class Output
    {
        summary,
        eventLines,
        midiFile
    };

    void renderAndWrite (benchmark::State& state, Output output)
    {
        juce::ScopedJuceInitialiser_GUI framework;

        RenderOptions options;
        options.parse ({ "--set", "C_Bool=1", "--set", "notesPerSecond=500", "--seconds", juce::String (state.range (0)) });

        std::ofstream nullSink ("/dev/null");
        const juce::TemporaryFile midiFile (".mid");
        const auto midiPath = midiFile.getFile().getFullPathName().toStdString();
        size_t numEvents = 0;

        for (auto _ : state)
        {
            SorvadineAudioProcessor processor;
            Renderer renderer (processor, options);
            const auto events = renderer.run();
            numEvents = events.size();

            if (output == Output::summary)
            {
                RenderSummary::write (events, renderer, options.sampleRate, nullSink);
            }
            else if (output == Output::eventLines)
            {
                EventLineWriter::write (events, nullSink);
            }
            else
            {
                std::ofstream stream (midiPath, std::ios::binary | std::ios::trunc);
                MidiFileWriter::write (events, options.sampleRate, stream);
            }
        }

        state.counters["events"] = (double) numEvents;
    }

    void BM_RenderSummaryOnly (benchmark::State& state) { renderAndWrite (state, Output::summary); }
    void BM_RenderEventLines (benchmark::State& state) { renderAndWrite (state, Output::eventLines); }
    void BM_RenderMidiFile (benchmark::State& state) { renderAndWrite (state, Output::midiFile); }
}

BENCHMARK (BM_RenderSummaryOnly)->Arg (60)->Arg (600)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_RenderEventLines)->Arg (60)->Arg (600)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_RenderMidiFile)->Arg (60)->Arg (600)->Unit (benchmark::kMillisecond)->UseRealTime();
