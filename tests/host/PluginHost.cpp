#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    PluginHost* currentHost = nullptr;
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
        ADD_FAILURE() << nameOf (format) << ": cannot be instantiated: " << error;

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
