// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Processor, DescribesItselfAsAMidiEffectWithoutAudio)
{
    // The processor is not prepared for playback here, so these answers have to hold straight
    // after construction, when a host asks for them.
    SorvadineAudioProcessor processor;

    EXPECT_EQ (processor.getName(), "Sorvadine");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_TRUE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // True counts the input buses and false the output buses.
    EXPECT_EQ (processor.getBusCount (true), 0);
    EXPECT_EQ (processor.getBusCount (false), 0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 0);
    EXPECT_TRUE (processor.hasEditor());

    // The layout check accepts audio buses the processor does not itself have, even with differing
    // input and output widths, as well as the empty layout.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (processor.isBusesLayoutSupported (stereo));
    EXPECT_TRUE (processor.isBusesLayoutSupported ({}));
}

// Hosts list the one program by its name, and a nameless one fails the VST3
// SDK's validator; selecting or renaming it changes nothing, the saved state
// included.
TEST (Processor, HasOneNamedProgramThatSelectingOrRenamingLeavesAlone)
{
    SorvadineAudioProcessor processor;

    // The state is captured before any program call, so that the comparison at the end covers all
    // three of them.
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    // Index 3 lies outside the single program, so the saved state must also withstand an
    // out-of-range selection.
    processor.setCurrentProgram (3);
    processor.setCurrentProgram (0);
    processor.changeProgramName (0, "renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    // Memory blocks are equal when both size and contents match, so the state must be identical
    // byte for byte.
    EXPECT_EQ (after, before);
}
