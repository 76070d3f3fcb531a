// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// sorvadine-render: runs the plug-in's processor offline so that anyone can
// hear and check what it generates without a host.

#include "render/EventLineWriter.h"
#include "render/MidiFileWriter.h"
#include "render/RenderSummary.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "sorvadine-render: " << message << std::endl;
        return 2;
    }

    juce::String formatRange (const juce::RangedAudioParameter& parameter)
    {
        const auto range = Renderer::plainRange (parameter);
        return juce::String (range.getStart()) + ".." + juce::String (range.getEnd());
    }

    void listParameters (SorvadineAudioProcessor& processor)
    {
        const auto& all = processor.getParameters();

        for (int i = 0; i < all.size(); ++i)
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (all[i]))
                std::cout << i << " " << parameter->paramID << " " << formatRange (*parameter) << " "
                          << juce::String (parameter->convertFrom0to1 (parameter->getDefaultValue())) << "\n";
    }

    /** Reads a saved state file, never more than a saved state could hold. */
    std::optional<juce::String> readStateFile (const juce::String& path, juce::MemoryBlock& state)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        constexpr juce::int64 largestState = 1 << 20; // a saved state is a couple of kilobytes

        // A device or a pipe reports no size and may never end: only a
        // regular file is read, and even that only up to the limit, since
        // what a size promises is not always what a read delivers.
        std::error_code error;
        const auto type = std::filesystem::status (file.getFullPathName().toStdString(), error).type();

        if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
            return "cannot read state file '" + path + "'";

        if (type != std::filesystem::file_type::regular)
            return "'" + path + "' is not a regular file";

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return "cannot read state file '" + path + "'";

        stream.readIntoMemoryBlock (state, (ssize_t) largestState + 1);

        if ((juce::int64) state.getSize() > largestState)
            return "'" + path + "' is too large to be a saved Sorvadine state";

        if (stream.getStatus().failed())
            return "cannot read state file '" + path + "'";

        return {};
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;

    if (const auto error = options.parse (args))
        return fail (*error);

    if (options.showHelp)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    if (options.showVersion)
    {
        std::cout << "sorvadine-render " << SORVADINE_VERSION << "\n";
        return 0;
    }

    if (! options.seconds && ! options.blocks)
        options.seconds = 10.0;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SorvadineAudioProcessor processor;
    Renderer renderer (processor, options);

    if (const auto error = renderer.checkSettings())
        return fail (*error);

    if (options.listParams)
    {
        listParameters (processor);
        return 0;
    }

    if (options.statePath.isNotEmpty())
    {
        juce::MemoryBlock state;

        if (const auto error = readStateFile (options.statePath, state))
            return fail (*error);

        // The processor silently ignores a state it cannot read, as hosts
        // expect; here the user asked for this file, so say so and stop.
        if (state.getSize() > (size_t) std::numeric_limits<int>::max()
            || processor.readState (state.getData(), (int) state.getSize()) == nullptr)
            return fail ("'" + options.statePath + "' is not a saved Sorvadine state");

        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    const auto events = renderer.run();

    if (options.printEvents)
    {
        EventLineWriter::write (events, std::cout);

        if (! std::cout.flush())
            return fail ("cannot write the events to the standard output");
    }

    if (options.midiPath.isNotEmpty())
    {
        // Opened for writing over what is there rather than deleted first,
        // so that a path such as /dev/stdout stays what it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.midiPath);
        std::ofstream stream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);

        if (! stream.is_open()
            || ! MidiFileWriter::write (events, options.sampleRate, stream)
            || ! stream.flush())
            return fail ("cannot write MIDI file '" + options.midiPath + "'");
    }

    if (options.saveStatePath.isNotEmpty())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        if (! juce::File::getCurrentWorkingDirectory().getChildFile (options.saveStatePath).replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write state file '" + options.saveStatePath + "'");
    }

    if (! options.printEvents)
        RenderSummary::write (events, renderer, options.sampleRate, std::cout);

    return 0;
}
