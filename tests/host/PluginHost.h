// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    Loads the built Sorvadine bundles through the framework's own plug-in
    hosting, the way a music host finds and instantiates them.

    One exists for the life of the test program, on the message thread; the
    formats it holds must outlive every instance they create.
*/
class PluginHost
{
public:
    enum class Format
    {
        vst3,
        lv2
    };

    PluginHost();
    ~PluginHost();

    /** The host of this process. */
    static PluginHost& get();

    /** The description the format reports for the built bundle, or nullptr. */
    const juce::PluginDescription* describe (Format format);

    /** A fresh instance; fails the current test (and returns nullptr) when
        loading fails or, on Linux, when the code loaded is not the build's. */
    std::unique_ptr<juce::AudioPluginInstance> load (Format format,
                                                     double sampleRate = 44100.0,
                                                     int blockSize = 512);

    static juce::String nameOf (Format format);

private:
    juce::AudioPluginFormatManager formats;
    juce::OwnedArray<juce::PluginDescription> vst3Types, lv2Types;

    JUCE_DECLARE_NON_COPYABLE (PluginHost)
};

/** The plug-in's own parameters, without those that a format's wrapper adds
    (a bypass switch; in VST3 also hidden parameters that carry MIDI
    controllers), in the order the host lists them. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance);

/** The hosted parameter whose name is name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Sets a hosted parameter to a plain value by way of the plug-in's own text
    conversion, which each format maps to its normalised range correctly. */
void setPlainValue (juce::AudioPluginInstance& instance, const juce::String& name, float plainValue);
