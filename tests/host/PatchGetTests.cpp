// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The LV2 plug-in spoken to directly through its descriptor, as a host such
// as Ardour does: what it sends on its output port at instantiation and when
// the host asks for values with patch:Get. The framework's own LV2 host never
// sends a patch:Get.

#include "tests/host/PluginHost.h"
#include "tests/host/RealtimeWatch.h"

#include <juce_audio_processors/format_types/juce_LV2Common.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

namespace
{
    // Loads the LV2 library by hand, connects its five ports, runs it block by block and checks
    // which patch:Set messages come back. Each run writes the input sequence, prepares the output
    // buffer, calls the plug-in under the real-time watch and reads the output back as pairs of ID
    // and value, which expectSent compares with the defaults. The test and the plug-in use the
    // same URID map, so the numbers in the messages mean the same to both. The tests expect every
    // value in an instance's first block, so those that ask for values run one block beforehand.
    constexpr uint32_t inputPort = 0, outputPort = 1, latencyPort = 2, freeWheelingPort = 3, enabledPort = 4;
    constexpr int blockLength = 256;

    /** The host's URID map. */
    class UridMap
    {
    public:
        // Gives a known URI its earlier number and a new one the next. A URID is the index plus
        // one, since LV2 keeps 0 for no URID: the first string gets 1, the second 2. Entries are
        // not removed, so numbers stay valid as long as the map.
        LV2_URID map (const char* uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) i + 1;

            uris.emplace_back (uri);
            return (LV2_URID) uris.size();
        }

        std::string unmap (LV2_URID urid) const
        {
            // Zero and numbers not yet given out yield an empty string.
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string();
        }

        // LV2 wants a plain C function, so the lambda captures nothing and finds the map through
        // the handle. The handle is this object's address: a copy of the map would still point to
        // the first one.
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri)
                               { return static_cast<UridMap*> (handle)->map (uri); } };

    private:
        std::vector<std::string> uris;
    };

    /** A patch:Set the plug-in sent: the parameter ID and the plain value. */
    struct Sent
    {
        std::string id;
        float value;
    };

    /** One instance of the bundle's plug-in, with the ports a host connects. */
    class DirectInstance
    {
    public:
        DirectInstance()
        {
            const auto file = juce::File (SORVADINE_LV2_BUNDLE).getChildFile ("libSorvadine.so");

            // Open for the rest of the run, as the framework's host keeps it:
            // the plug-in's framework does not expect to be unloaded.
            static auto* library = new juce::DynamicLibrary();

            // The library is static, so the first instance opens it and later ones find its handle
            // already set.
            if (library->getNativeHandle() == nullptr && ! library->open (file.getFullPathName()))
            {
                ADD_FAILURE() << "cannot open " << file.getFullPathName();
                return;
            }

            auto* entry = reinterpret_cast<LV2_Descriptor_Function> (library->getFunction ("lv2_descriptor"));
            // Index 0 asks for the first plug-in that the library describes.
            descriptor = entry != nullptr ? entry (0) : nullptr;

            if (descriptor == nullptr)
            {
                ADD_FAILURE() << file.getFullPathName() << " gives no lv2_descriptor";
                return;
            }

            // The zeroed entry ends the list. The array itself is gone when the constructor
            // returns, but the block length it points to is a member and stays.
            const LV2_Options_Option options[] {
                { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                  urids.map (LV2_ATOM__Int), &maxBlockLength },
                { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
            };
            const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
            const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
            const LV2_Feature* features[] { &mapFeature, &bounded, &optionsFeature, nullptr };

            handle = descriptor->instantiate (descriptor, 44100.0, SORVADINE_LV2_BUNDLE, features);

            if (handle == nullptr)
            {
                ADD_FAILURE() << "lv2_descriptor's instantiate gave no instance";
                return;
            }

            // The ports point at this object's own buffers and fields, so these must stay where
            // they are until cleanup. They are all connected before activate, ready for the first
            // run.
            descriptor->connect_port (handle, inputPort, input.data());
            descriptor->connect_port (handle, outputPort, output.data());
            descriptor->connect_port (handle, latencyPort, &latency);
            descriptor->connect_port (handle, freeWheelingPort, &freeWheeling);
            descriptor->connect_port (handle, enabledPort, &enabled);
            descriptor->activate (handle);
        }

        ~DirectInstance()
        {
            // When the constructor gave up early there is no handle, and nothing to deactivate or
            // clean up.
            if (handle != nullptr)
            {
                descriptor->deactivate (handle);
                descriptor->cleanup (handle);
            }
        }

        bool isValid() const { return handle != nullptr; }

        /** Runs one block; the input holds a patch:Get for the property with
            this ID, for every property when none is given, or nothing. The
            output has room for capacity bytes (header included). */
        std::vector<Sent> run (std::optional<std::optional<std::string>> get = std::nullopt,
                               uint32_t capacity = bufferBytes)
        {
            // The two optionals tell three cases apart: an empty outer one sends no request, an
            // empty inner one asks for every property, and a string asks for that one.
            writeInput (get);

            // The whole buffer gets the guard byte, also the part beyond capacity, so that a write
            // past the end shows up afterwards.
            std::memset (output.data(), guardByte, bufferBytes);
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            // By LV2's convention the host leaves a Chunk whose size is the room after the atom
            // header: 8192 bytes of capacity give 8184. The plug-in replaces this with its own
            // sequence header; if it does not, readOutput fails on the type.
            sequence->atom.type = urids.map (LV2_ATOM__Chunk);
            sequence->atom.size = capacity - (uint32_t) sizeof (LV2_Atom);

            // On the audio thread, answering too must allocate, lock and wait for nothing.
            RealtimeWatch::start();
            {
                // The inner scope covers just the plug-in's run, not the test's own mapping and
                // parsing.
                RealtimeWatch::InsideCallback inside;
                descriptor->run (handle, blockLength);
            }
            const auto watched = RealtimeWatch::stop();

            if (! watched.calls.empty())
                ADD_FAILURE() << "LV2: the plug-in's run made " << watched.numCalls << " calls that may allocate, lock or wait, first "
                              << watched.calls.front().function << " from " << watched.calls.front().callerObject;

            const auto* bytes = reinterpret_cast<const uint8_t*> (output.data());

            // With the default capacity there is nothing beyond it and the loop does not run; with
            // 272 it looks at the last 7920 bytes.
            for (auto i = (size_t) capacity; i < bufferBytes; ++i)
                if (bytes[i] != guardByte)
                {
                    ADD_FAILURE() << "LV2: the plug-in wrote past the " << capacity << " bytes of its output buffer";
                    break;
                }

            return readOutput();
        }

        LV2_URID propertyOf (const std::string& id)
        {
            // Builds the property's URI as the plug-in's bundle spells it: the escape turns
            // C#_Bool into C%23_Bool, and the Turtle name rules turn that into C_23_Bool.
            // readOutput undoes this.
            auto iri = juce::lv2_shared::sanitiseStringAsTtlName (juce::URL::addEscapeChars (id, true));
            return urids.map ((juce::String (SORVADINE_LV2_URI) + ":" + iri).toRawUTF8());
        }

        UridMap urids;

    private:
        static constexpr size_t bufferBytes = 8192;
        static constexpr uint8_t guardByte = 0xa5;

        void writeInput (const std::optional<std::optional<std::string>>& get)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &urids.feature);
            // Writing starts again at the front of the buffer, so each block's input replaces the
            // one before.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), bufferBytes);

            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            // Without a request the sequence is still written, empty but well formed, for the
            // plug-in to read.
            if (get.has_value())
            {
                LV2_Atom_Forge_Frame object;
                // Each event in a sequence is a time stamp followed by its atom, so the frame must
                // come before the object.
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Get));

                if (get->has_value())
                {
                    lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
                    lv2_atom_forge_urid (&forge, propertyOf (**get));
                }

                // Frames close in the reverse order of opening: the object first, then the
                // sequence around it.
                lv2_atom_forge_pop (&forge, &object);
            }

            lv2_atom_forge_pop (&forge, &sequence);
        }

        std::vector<Sent> readOutput()
        {
            std::vector<Sent> sent;
            const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (output.data());

            if (sequence->atom.type != urids.map (LV2_ATOM__Sequence))
            {
                ADD_FAILURE() << "LV2: the plug-in's output is not an atom sequence";
                return sent;
            }

            const auto prefix = std::string (SORVADINE_LV2_URI) + ":";
            int64_t lastFrame = 0;

            for (const auto* event : juce::lv2_shared::SequenceIterator { juce::lv2_shared::SequenceWithSize { sequence } })
            {
                // Events must come in time order and inside the block, at frames 0 to 255.
                // Starting lastFrame at 0 also catches a negative frame.
                if (event->time.frames < lastFrame || event->time.frames >= blockLength)
                    ADD_FAILURE() << "LV2: an output event at frame " << event->time.frames << " after one at " << lastFrame;

                lastFrame = event->time.frames;

                // Other kinds of events are no failure; they are passed over, as are objects that
                // are not a patch:Set.
                if (event->body.type != urids.map (LV2_ATOM__Object))
                    continue;

                const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (object->body.otype != urids.map (LV2_PATCH__Set))
                    continue;

                const LV2_Atom* property = nullptr;
                const LV2_Atom* value = nullptr;
                // A key the object lacks leaves its pointer null, which the check below relies on.
                // The closing 0 ends the list of keys.
                lv2_atom_object_get (object, urids.map (LV2_PATCH__property), &property,
                                     urids.map (LV2_PATCH__value), &value, 0);

                if (property == nullptr || property->type != urids.map (LV2_ATOM__URID)
                    || value == nullptr || value->type != urids.map (LV2_ATOM__Float))
                {
                    ADD_FAILURE() << "LV2: a patch:Set without a property URID and a float value";
                    continue;
                }

                auto uri = urids.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
                // Searching backwards from position 0 tests whether the URI starts with the
                // prefix. A URI from elsewhere is kept whole, so expectSent reports it as unknown
                // instead of losing it.
                auto id = uri.rfind (prefix, 0) == 0 ? uri.substr (prefix.size()) : uri;
                sent.push_back ({ juce::String (id).replace ("_23", "#").toStdString(),
                                  reinterpret_cast<const LV2_Atom_Float*> (value)->body });
            }

            return sent;
        }

        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle handle = nullptr;
        int32_t maxBlockLength = blockLength;
        // Elements of eight bytes give the buffers the alignment that atoms need; 8192 bytes make
        // 1024 of them.
        std::vector<uint64_t> input = std::vector<uint64_t> (bufferBytes / 8),
                              output = std::vector<uint64_t> (bufferBytes / 8);
        // Enabled starts at 1, so the plug-in runs without bypass.
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    };

    const std::map<std::string, float> defaults {
        { "noiseGenerationSeed", 1024.0f }, { "notesPerSecond", 1.0f }, { "noteLength", 1.0f }, { "velocityUpperBound", 100.0f }, { "velocityLowerBound", 100.0f }, { "noteRangeUpperLimit", 84.0f }, { "noteRangeLowerLimit", 60.0f }, { "C_Bool", 0.0f }, { "C#_Bool", 0.0f }, { "D_Bool", 0.0f }, { "D#_Bool", 0.0f }, { "E_Bool", 0.0f }, { "F_Bool", 0.0f }, { "F#_Bool", 0.0f }, { "G_Bool", 0.0f }, { "G#_Bool", 0.0f }, { "A_Bool", 0.0f }, { "A#_Bool", 0.0f }, { "B_Bool", 0.0f }, { "loadSaveState", 0.0f }
    };

    /** Fails, in one line, unless the plug-in sent exactly one patch:Set
        for each of these parameters, with its default, and no other. */
    void expectSent (const std::vector<Sent>& sent, const std::vector<std::string>& ids, const std::string& when)
    {
        std::map<std::string, int> times;
        juce::StringArray wrong;

        for (const auto& [id, value] : sent)
        {
            ++times[id];
            const auto known = defaults.find (id);

            // Comparing floats exactly works here, as the defaults are whole numbers that a float
            // holds without rounding.
            if (known == defaults.end() || value != known->second)
                wrong.add ("sent " + juce::String (id) + " = " + juce::String (value));
        }

        // Looking up an ID that was not sent adds it with a count of 0, so it is reported as sent
        // 0 times. The loop below does not report it again, since it is in ids.
        for (const auto& id : ids)
            if (times[id] != 1)
                wrong.add ("sent " + juce::String (id) + " " + juce::String (times[id]) + " times");

        for (const auto& [id, count] : times)
            if (std::find (ids.begin(), ids.end(), id) == ids.end())
                wrong.add ("sent " + juce::String (id) + " unasked");

        if (! wrong.isEmpty())
            ADD_FAILURE() << "LV2: " << when << ", the plug-in " << wrong.joinIntoString (", ")
                          << " (" << sent.size() << " patch:Set, " << ids.size() << " expected)";
    }

    std::vector<std::string> allIds()
    {
        std::vector<std::string> ids;

        for (const auto& entry : defaults)
            ids.push_back (entry.first);

        return ids;
    }
}

TEST (PatchGet, EveryValueIsSentAtInstantiationAndOnlyThen)
{
    DirectInstance instance;
    ASSERT_TRUE (instance.isValid());

    expectSent (instance.run(), allIds(), "in the first block");
    // An empty list of IDs makes any patch:Set in this block a failure.
    expectSent (instance.run(), {}, "in the second block, asked for nothing");
}

TEST (PatchGet, IsAnsweredWithTheValuesAsked)
{
    struct Case
    {
        const char* what;
        // Left empty, it asks for every property.
        std::optional<std::string> property;
        std::vector<std::string> answered;
    };

    const Case cases[] {
        { "a patch:Get without a property", std::nullopt, allIds() },
        { "a patch:Get for the seed", std::string ("noiseGenerationSeed"), { "noiseGenerationSeed" } },
        { "a patch:Get for C#", std::string ("C#_Bool"), { "C#_Bool" } },
        { "a patch:Get for an unknown property", std::string ("noSuchParameter"), {} },
    };

    for (const auto& c : cases)
    {
        // Each case gets an instance of its own, so no earlier request can add to its answers.
        DirectInstance instance;
        ASSERT_TRUE (instance.isValid());

        // Takes the values sent at instantiation out of the way; otherwise a request for the seed
        // alone would seem to bring 19 others unasked.
        instance.run();
        // The property is itself an optional, so run wraps it in the outer one: when empty it
        // still means a request for everything, not no request.
        expectSent (instance.run (c.property), c.answered, std::string ("after ") + c.what);
    }
}

// A host whose output buffer has room for only some answers gets those that
// fit, whole, and nothing written beyond it.
TEST (PatchGet, AnswersOnlyWhatFits)
{
    DirectInstance instance;
    ASSERT_TRUE (instance.isValid());
    instance.run();

    // The sequence's headers and three answers of 72 bytes each, and a little.
    const auto sent = instance.run (std::optional<std::string>(), 16 + 3 * 72 + 40);

    // The room is 16 + 216 + 40 = 272 bytes. A fourth answer would need 304, so exactly three fit,
    // and the 40 spare bytes must not draw a partial one.
    if (sent.size() != 3)
        ADD_FAILURE() << "LV2: with room for three answers, the plug-in sent " << sent.size();
}
