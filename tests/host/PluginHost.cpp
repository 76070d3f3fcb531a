// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
#include <filesystem>
#include <fstream>
#include <string>
#endif

namespace
{
    PluginHost* currentHost = nullptr;

#if JUCE_LINUX
    /** Why the code this process runs for the bundle is not the build's own,
        or nothing when it is. The framework's LV2 host searches ~/.lv2,
        /usr/lib/lv2 and /usr/local/lib/lv2 before the build's folder, and
        lilv keeps the first bundle it finds for a URI, so an installed copy
        would silently take the place of the one under test. */
    juce::String foreignCodeFor (const char* bundlePath)
    {
        std::error_code error;
        const auto bundle = std::filesystem::canonical (bundlePath, error);

        if (error)
            return juce::String ("the build's bundle is missing: ") + bundlePath;

        // Any bundle of that name: the build's, or an installed copy.
        const auto bundleName = "/" + bundle.filename().string() + "/";
        auto buildsMapped = false;
        std::ifstream maps ("/proc/self/maps");

        for (std::string line; std::getline (maps, line);)
        {
            const auto start = line.find ('/');

            if (start == std::string::npos || line.find (bundleName, start) == std::string::npos)
                continue;

            const auto mapped = std::filesystem::canonical (line.substr (start), error);
            const auto inBuild = ! error && mapped.string().rfind (bundle.string() + "/", 0) == 0;

            if (! inBuild)
                return "runs code from " + juce::String (line.substr (start)) + ", not from the build's "
                       + juce::String (bundle.string()) + " (an installed copy shadows the build: remove it)";

            buildsMapped = true;
        }

        if (! buildsMapped)
            return "no code of the build's " + juce::String (bundle.string()) + " is loaded";

        return {};
    }
#endif
}

PluginHost::PluginHost()
{
    jassert (currentHost == nullptr);
    currentHost = this;

    auto vst3 = std::make_unique<juce::VST3PluginFormat>();
    vst3->findAllTypesForFile (vst3Types, SORVADINE_VST3_BUNDLE);
    formats.addFormat (vst3.release());

    // The LV2 world must be told where the build put the bundle; the bundle
    // is then found by its URI, as LV2 hosts do.
    auto lv2 = std::make_unique<juce::LV2PluginFormat>();
    const auto lv2Folder = juce::File (SORVADINE_LV2_BUNDLE).getParentDirectory();
    lv2->searchPathsForPlugins (juce::FileSearchPath (lv2Folder.getFullPathName()), true, false);
    lv2->findAllTypesForFile (lv2Types, SORVADINE_LV2_URI);
    formats.addFormat (lv2.release());
}

PluginHost::~PluginHost()
{
    currentHost = nullptr;
}

PluginHost& PluginHost::get()
{
    jassert (currentHost != nullptr);
    return *currentHost;
}

const juce::PluginDescription* PluginHost::describe (Format format)
{
    auto& types = format == Format::vst3 ? vst3Types : lv2Types;
    return types.size() == 1 ? types.getFirst() : nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (Format format, double sampleRate, int blockSize)
{
    const auto* description = describe (format);

    if (description == nullptr)
    {
        ADD_FAILURE() << nameOf (format) << ": the bundle does not hold exactly one plug-in";
        return {};
    }

    juce::String error;
    auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);

    if (instance == nullptr)
    {
        ADD_FAILURE() << nameOf (format) << ": cannot be instantiated: " << error;
        return {};
    }

#if JUCE_LINUX
    const auto problem = foreignCodeFor (format == Format::vst3 ? SORVADINE_VST3_BUNDLE : SORVADINE_LV2_BUNDLE);

    if (problem.isNotEmpty())
    {
        ADD_FAILURE() << nameOf (format) << ": " << problem;
        return {};
    }
#endif

    return instance;
}

juce::String PluginHost::nameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* parameter : instance.getParameters())
    {
        const auto name = parameter->getName (1024);

        if (name != "Bypass" && ! name.startsWith ("MIDI CC "))
            own.add (parameter);
    }

    return own;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void setPlainValue (juce::AudioPluginInstance& instance, const juce::String& name, float plainValue)
{
    auto* parameter = findParameter (instance, name);

    if (parameter == nullptr)
    {
        ADD_FAILURE() << "no parameter named " << name;
        return;
    }

    parameter->setValue (parameter->getValueForText (juce::String (plainValue)));
}
