// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "engine/Sequencer.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in instance: a MIDI effect with no audio buses that adds random
    notes to the MIDI stream while the host's transport plays.

    It owns the parameter tree and the sequencer; the audio thread reads the
    parameters only through their raw atomic values. A stopped transport and
    a bypass by the host both end every sounding note at once.
*/
class SorvadineAudioProcessor : public juce::AudioProcessor,
                                private juce::AsyncUpdater
{
public:
    SorvadineAudioProcessor();
    ~SorvadineAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Reads a saved state block: the XML of a state this processor can
        restore, or nullptr for anything else (which a restore ignores).
    */
    std::unique_ptr<juce::XmlElement> readState (const void* data, int sizeInBytes) const;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The instance constructed last on the calling thread and still alive,
        or nullptr: lets a format's entry point find the processor its
        wrapper has just made, without mixing up instances made elsewhere.
    */
    static SorvadineAudioProcessor* newestOnThisThread() noexcept;

    /** The twenty parameters, in the order the host sees them. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;

private:
    /** Whether this block plays: asks the host's play head, keeping the last
        position it gave when it gives none. */
    bool transportPlays();
    void keepPosition (const juce::AudioPlayHead::PositionInfo& position);

    void handleAsyncUpdate() override;

    /** Tells the host every parameter's value. The LV2 wrapper passes on
        only the changes it hears of: without this the host would show its
        own idea of the values, not the plug-in's, until each one changed.
        Not on the audio thread. */
    void announceParameterValues();

    Sequencer sequencer;
    juce::AudioPlayHead::CurrentPositionInfo positionInfo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorvadineAudioProcessor)
};
