// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/editor/EditorFixture.h"
#include "tests/support/Looping.h"
#include "tests/support/TestPlayHead.h"

namespace
{
    juce::MemoryBlock stateWith (float seed, int pitchClass)
    {
        SorvadineAudioProcessor other;
        setPlainValue (other.parameters, "noiseGenerationSeed", seed);
        other.parameters.getParameter (NoteQuantiser::pitchClassIds[(size_t) pitchClass])->setValueNotifyingHost (1.0f);

        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }
}

class Concurrency : public EditorFixture
{
};

TEST_F (Concurrency, ProcessingWhileAnotherThreadSetsAndRestoresAndTheEditorOpensAndPaints)
{
    // What a host does at once: its audio thread processes, a worker thread
    // writes parameters and restores states (preset loading, automation
    // reads), and the message thread opens, paints and closes the window.
    // The checks here are loose; the thread sanitizer run is what reads it.
    TestPlayHead head;
    processor->setPlayHead (&head);
    processor->prepareToPlay (48000.0, 256);

    const juce::MemoryBlock states[] { stateWith (5.0f, 0), stateWith (77.0f, 4), stateWith (1024.0f, 7) };
    const juce::StringArray ids { "notesPerSecond", "noteLength", "velocityLowerBound", "velocityUpperBound",
                                  "noteRangeLowerLimit", "noteRangeUpperLimit", "noiseGenerationSeed", "C_Bool", "G_Bool" };

    {
        Looping audio ([&, buffer = juce::AudioBuffer<float> (0, 256), midi = juce::MidiBuffer()]() mutable
                       {
                           midi.clear();
                           processor->processBlock (buffer, midi); });

        Looping worker ([&, random = juce::Random (3), round = 0]() mutable
                        {
                            if (++round % 16 == 0)
                            {
                                const auto& state = states[random.nextInt (3)];
                                processor->setStateInformation (state.getData(), (int) state.getSize());
                            }
                            else
                            {
                                parameter (ids[random.nextInt (ids.size())]).setValueNotifyingHost (random.nextFloat());
                            } });

        for (int round = 0; round < 20; ++round)
        {
            openEditor();

            for (int paint = 0; paint < 5; ++paint)
            {
                paintPanel();
                deliverPendingMessages();
            }

            editor.reset();
        }

        while (audio.rounds < 200 || worker.rounds < 200)
            deliverPendingMessages();
    }

    // Once the threads are gone, the last restore shows in the next paint.
    processor->setStateInformation (states[1].getData(), (int) states[1].getSize());
    openEditor();
    paintPanel();
    EXPECT_EQ (panel().seedEntry.seedLabel.getText(), "77");

    processor->setPlayHead (nullptr);
}
