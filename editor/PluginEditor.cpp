#include "editor/PluginEditor.h"

SorvadineAudioProcessorEditor::SorvadineAudioProcessorEditor (SorvadineAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      processorRef (p),
      mainPanel (p.parameters)
{
    // The artwork is laid out for exactly this size, so the window does not resize.
    setSize (488, 364);
    addAndMakeVisible (mainPanel);
}

SorvadineAudioProcessorEditor::~SorvadineAudioProcessorEditor() = default;

void SorvadineAudioProcessorEditor::paint (juce::Graphics&)
{
}

void SorvadineAudioProcessorEditor::resized()
{
    mainPanel.setBounds (getLocalBounds());
}
