// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The LV2 plug-in's entry points. The framework's wrapper does the work; it
// is compiled with its entry points renamed (cmake/Plugin.cmake), and each of
// its instances sits inside one of ours, which answers what the wrapper
// ignores: a host's patch:Get, the way a host asks for the values of the
// plug-in's properties (jalv does, to fill in its controls).

#include "engine/PluginProcessor.h"

// The framework's LV2 helpers (the wrapper's own) and the LV2 headers.
#include <juce_audio_processors/format_types/juce_LV2Common.h>

#include <cstring>
#include <vector>

extern "C" const LV2_Descriptor* sorvadineFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* sorvadineFrameworkLv2UiDescriptor (uint32_t index);

namespace
{
    // The framework's own extension without an instance: its build helper
    // asks for it to write the bundle's Turtle.
    constexpr auto turtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

    template <typename Data>
    Data* findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, uri) == 0)
                return static_cast<Data*> ((*feature)->data);

        return nullptr;
    }
}

/**
    One plug-in instance as the host sees it: the framework's instance, plus
    the answers to the host's patch:Get.

    A patch:Get without a property asks for every parameter, one with a
    property for that one; each is answered by a patch:Set in the same
    block, after the events the framework wrote. Everything run() needs is
    made when the instance is: the audio thread only reads and writes.
*/
class Lv2Instance
{
public:
    static const LV2_Descriptor* descriptor()
    {
        static const LV2_Descriptor wrapped = []
        {
            auto result = *sorvadineFrameworkLv2Descriptor (0);
            result.instantiate = instantiate;
            result.connect_port = [] (LV2_Handle h, uint32_t port, void* data)
            { static_cast<Lv2Instance*> (h)->connect (port, data); };
            result.activate = [] (LV2_Handle h)
            { self (h).framework.activate (self (h).handle); };
            result.run = [] (LV2_Handle h, uint32_t numSamples)
            { static_cast<Lv2Instance*> (h)->run (numSamples); };
            result.deactivate = [] (LV2_Handle h)
            { self (h).framework.deactivate (self (h).handle); };
            result.cleanup = [] (LV2_Handle h)
            { delete static_cast<Lv2Instance*> (h); };
            result.extension_data = extensionData;
            return result;
        }();

        return &wrapped;
    }

    static const LV2UI_Descriptor* uiDescriptor()
    {
        static const LV2UI_Descriptor wrapped = []
        {
            auto result = *sorvadineFrameworkLv2UiDescriptor (0);
            result.instantiate = instantiateUi;
            return result;
        }();

        return &wrapped;
    }

    ~Lv2Instance()
    {
        framework.cleanup (handle);
    }

private:
    Lv2Instance (const LV2_Descriptor& frameworkIn, LV2_Handle handleIn,
                 SorvadineAudioProcessor& processor, const LV2_URID_Map& map)
        : framework (frameworkIn),
          handle (handleIn),
          // The wrapper numbers the audio ports first, then its two atom ports.
          inputPort ((uint32_t) (processor.getTotalNumInputChannels() + processor.getTotalNumOutputChannels())),
          outputPort (inputPort + 1),
          atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
          atomObject (map.map (map.handle, LV2_ATOM__Object)),
          atomUrid (map.map (map.handle, LV2_ATOM__URID)),
          patchGet (map.map (map.handle, LV2_PATCH__Get)),
          patchSet (map.map (map.handle, LV2_PATCH__Set)),
          patchSubject (map.map (map.handle, LV2_PATCH__subject)),
          patchProperty (map.map (map.handle, LV2_PATCH__property)),
          patchValue (map.map (map.handle, LV2_PATCH__value)),
          plugin (map.map (map.handle, JucePlugin_LV2URI))
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

        // The property URIs the wrapper makes and the bundle's Turtle lists.
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto id = ranged != nullptr ? ranged->getParameterID() : juce::String (parameter->getParameterIndex());
            const auto iri = juce::lv2_shared::sanitiseStringAsTtlName (juce::URL::addEscapeChars (id, true));
            const auto uri = juce::String (JucePlugin_LV2URI) + ":" + iri;

            parameters.push_back (ranged);
            properties.push_back (map.map (map.handle, uri.toRawUTF8()));
        }

        asked.resize (parameters.size(), false);
    }

    static Lv2Instance& self (LV2_Handle h) { return *static_cast<Lv2Instance*> (h); }

    static LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                                   const LV2_Feature* const* features)
    {
        const auto& framework = *sorvadineFrameworkLv2Descriptor (0);
        auto* handle = framework.instantiate (&framework, sampleRate, bundlePath, features);

        if (handle == nullptr)
            return nullptr;

        // The wrapper has just made its processor, on this thread.
        auto* processor = SorvadineAudioProcessor::newestOnThisThread();
        const auto* map = findFeature<const LV2_URID_Map> (features, LV2_URID__map);

        if (processor == nullptr || map == nullptr)
        {
            framework.cleanup (handle);
            return nullptr;
        }

        return new Lv2Instance (framework, handle, *processor, *map);
    }

    static const void* extensionData (const char* uri)
    {
        static const LV2_State_Interface state {
            [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle stateHandle,
                uint32_t flags, const LV2_Feature* const* features)
            { return frameworkState().save (self (h).handle, store, stateHandle, flags, features); },
            [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle stateHandle,
                uint32_t flags, const LV2_Feature* const* features)
            { return frameworkState().restore (self (h).handle, retrieve, stateHandle, flags, features); }
        };

        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return &state;

        // Anything else that took an instance would be handed ours, not the
        // framework's: only what takes none is passed on.
        if (std::strcmp (uri, turtleRecallUri) == 0)
            return sorvadineFrameworkLv2Descriptor (0)->extension_data (uri);

        return nullptr;
    }

    static const LV2_State_Interface& frameworkState()
    {
        static const auto& state = *static_cast<const LV2_State_Interface*> (
            sorvadineFrameworkLv2Descriptor (0)->extension_data (LV2_STATE__interface));
        return state;
    }

    // The window reaches the processor through the host's instance access,
    // which gives it our instance: the framework's is passed on instead.
    static LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                                       LV2UI_Write_Function writeFunction, LV2UI_Controller controller,
                                       LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        std::vector<LV2_Feature> copies;
        std::vector<const LV2_Feature*> passed;

        for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
            copies.push_back (**feature);

        for (auto& feature : copies)
        {
            if (std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0 && feature.data != nullptr)
                feature.data = static_cast<Lv2Instance*> (feature.data)->handle;

            passed.push_back (&feature);
        }

        passed.push_back (nullptr);

        const auto& framework = *sorvadineFrameworkLv2UiDescriptor (0);
        return framework.instantiate (&framework, pluginUri, bundlePath, writeFunction, controller,
                                      widget, passed.data());
    }

    void connect (uint32_t port, void* data)
    {
        if (port == inputPort)
            input = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == outputPort)
            output = static_cast<LV2_Atom_Sequence*> (data);

        framework.connect_port (handle, port, data);
    }

    void run (uint32_t numSamples)
    {
        // The framework's run overwrites the room the host gave with what it wrote.
        const auto capacity = output != nullptr ? output->atom.size : 0;
        const auto anyAsked = noteRequests();

        framework.run (handle, numSamples);

        if (anyAsked)
            answerRequests (capacity);
    }

    bool noteRequests()
    {
        auto any = false;

        if (input == nullptr || input->atom.type != atomSequence)
            return any;

        for (const auto* event : juce::lv2_shared::SequenceIterator { juce::lv2_shared::SequenceWithSize { input } })
        {
            if (event->body.type != atomObject)
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (object->body.otype != patchGet)
                continue;

            const LV2_Atom* subject = nullptr;
            const LV2_Atom* property = nullptr;
            lv2_atom_object_get (object, patchSubject, &subject, patchProperty, &property, 0);

            if (subject != nullptr && ! isUrid (subject, plugin))
                continue;

            for (size_t i = 0; i < properties.size(); ++i)
            {
                if (property == nullptr || isUrid (property, properties[i]))
                {
                    asked[i] = true;
                    any = true;
                }
            }
        }

        return any;
    }

    bool isUrid (const LV2_Atom* atom, LV2_URID urid) const
    {
        return atom->type == atomUrid && reinterpret_cast<const LV2_Atom_URID*> (atom)->body == urid;
    }

    void answerRequests (uint32_t capacity)
    {
        if (output != nullptr && output->atom.type == atomSequence)
        {
            // After the framework's events, none of which comes later.
            int64_t frame = 0;

            for (const auto* event : juce::lv2_shared::SequenceIterator { juce::lv2_shared::SequenceWithSize { output } })
                frame = juce::jmax (frame, event->time.frames);

            // Like the framework, the room counts from the start of the buffer.
            const auto used = (uint32_t) sizeof (LV2_Atom) + output->atom.size;
            auto written = (uint32_t) 0;

            if (used < capacity)
            {
                lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (output) + used, capacity - used);

                for (size_t i = 0; i < asked.size(); ++i)
                {
                    if (asked[i] && ! writeSet (frame, i))
                        break;

                    written = forge.offset;
                }
            }

            // A Set that did not fit is left out whole.
            output->atom.size += written;
        }

        std::fill (asked.begin(), asked.end(), false);
    }

    bool writeSet (int64_t frame, size_t index)
    {
        const auto* parameter = parameters[index];
        const auto value = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;

        LV2_Atom_Forge_Frame object;
        auto fits = lv2_atom_forge_frame_time (&forge, frame) != 0
                    && lv2_atom_forge_object (&forge, &object, 0, patchSet) != 0;

        if (fits)
        {
            fits = lv2_atom_forge_key (&forge, patchProperty) != 0
                   && lv2_atom_forge_urid (&forge, properties[index]) != 0
                   && lv2_atom_forge_key (&forge, patchValue) != 0
                   && lv2_atom_forge_float (&forge, value) != 0;
            lv2_atom_forge_pop (&forge, &object);
        }

        return fits;
    }

    const LV2_Descriptor& framework;
    const LV2_Handle handle;
    const uint32_t inputPort, outputPort;
    const LV2_URID atomSequence, atomObject, atomUrid, patchGet, patchSet, patchSubject, patchProperty, patchValue, plugin;

    LV2_Atom_Forge forge;
    std::vector<const juce::RangedAudioParameter*> parameters;
    std::vector<LV2_URID> properties;
    std::vector<bool> asked;

    const LV2_Atom_Sequence* input = nullptr;
    LV2_Atom_Sequence* output = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Lv2Instance)
};

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? Lv2Instance::descriptor() : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? Lv2Instance::uiDescriptor() : nullptr;
}
