// sorvadine-render: runs the plug-in's processor offline so that anyone can
// hear and check what it generates without a host.

#include "tools/render/Renderer.h"

#include <filesystem>
#include <iostream>
#include <limits>
#include <set>

namespace
{
    // Returns the exit code, so that main can report an error and leave in one statement.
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

    // The index counts all the processor's parameters, including those the cast skips, so it stays
    // the parameter's position in the processor. Defaults are kept as 0..1 and converted to plain
    // values for printing.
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
        // A relative path is taken from the working directory; an absolute one is used as it is.
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
        constexpr juce::int64 largestState = 1 << 20;    // a saved state is a couple of kilobytes

        // A device or a pipe reports no size and may never end: only a
        // regular file is read, and even that only up to the limit, since
        // what a size promises is not always what a read delivers.
        std::error_code error;
        // With an error code passed in, status reports failure as a type instead of throwing. It
        // follows symbolic links, so a link to a regular file is accepted.
        const auto type = std::filesystem::status (file.getFullPathName().toStdString(), error).type();

        if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
            return "cannot read state file '" + path + "'";

        if (type != std::filesystem::file_type::regular)
            return "'" + path + "' is not a regular file";

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return "cannot read state file '" + path + "'";

        // Asks for one byte more than the limit, so that too large a file can be told from one
        // that just fits: 1048576 bytes pass, 1048577 do not.
        stream.readIntoMemoryBlock (state, (ssize_t) largestState + 1);

        if ((juce::int64) state.getSize() > largestState)
            return "'" + path + "' is too large to be a saved Sorvadine state";

        if (stream.getStatus().failed())
            return "cannot read state file '" + path + "'";

        // Nothing means success: the optional holds the error message, and the bytes are in state.
        return {};
    }

    // A decimal sample position, then each byte as two hex digits, without a newline: a note-on at
    // sample 480 reads "480 90 3c 64". MidiFileTests parses this form.
    juce::String eventLine (const Renderer::Event& event)
    {
        juce::String line (event.samplePosition);

        for (int i = 0; i < event.message.getRawDataSize(); ++i)
            line << " " << juce::String::toHexString ((int) event.message.getRawData()[i]).paddedLeft ('0', 2);

        return line;
    }

    bool writeMidiFile (const std::vector<Renderer::Event>& events, double sampleRate, const juce::File& file)
    {
        // 960 ticks per quarter at 120 bpm: 1920 ticks per second.
        constexpr int ticksPerQuarter = 960;
        constexpr double ticksPerSecond = ticksPerQuarter * 2.0;

        juce::MidiMessageSequence track;
        // Added first because addEvent puts an event after those already at the same time, so the
        // tempo stays ahead of an event at sample 0.
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);

        // addEvent adds its second argument to the message's own timestamp, so the messages must
        // come with a timestamp of 0 to land on this tick.
        for (const auto& event : events)
            track.addEvent (event.message, (double) event.samplePosition / sampleRate * ticksPerSecond);

        track.updateMatchedPairs();

        juce::MidiFile midiFile;
        midiFile.setTicksPerQuarterNote (ticksPerQuarter);
        midiFile.addTrack (track);

        // A FileOutputStream on an existing file starts writing at its end, so the old file has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // The flush comes before the status is read, since an error in writing buffered data shows
        // up only then.
        return stream.openedOk() && midiFile.writeTo (stream) && (stream.flush(), stream.getStatus().wasOk());
    }

    void printSummary (const std::vector<Renderer::Event>& events, const Renderer& renderer, double sampleRate)
    {
        int notes = 0;
        // The set drops repeats and keeps the pitches in rising order for printing.
        std::set<int> pitches;

        for (const auto& event : events)
        {
            // isNoteOn does not count a note-on with velocity 0, which means a note-off in MIDI.
            if (event.message.isNoteOn())
            {
                ++notes;
                pitches.insert (event.message.getNoteNumber());
            }
        }

        juce::StringArray names;

        // With 3 as the octave of middle C, pitch 60 is printed as C3.
        for (auto pitch : pitches)
            names.add (juce::MidiMessage::getMidiNoteName (pitch, true, true, 3));

        std::cout << "notes: " << notes << "\n"
                  << "pitches used: " << (names.isEmpty() ? juce::String ("none") : names.joinIntoString (" ")) << "\n"
                  << "duration: " << juce::String ((double) renderer.getNumSamplesRendered() / sampleRate, 3)
                  << " s (" << renderer.getNumBlocksRendered() << " blocks, "
                  << renderer.getNumSamplesRendered() << " samples)\n";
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

    // Ten seconds apply only when neither length was given; a run with just a number of blocks
    // keeps seconds unset.
    if (! options.seconds && ! options.blocks)
        options.seconds = 10.0;

    // Declared before the processor, so that the framework is up before it is built and shut down
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SorvadineAudioProcessor processor;
    Renderer renderer (processor, options);

    // Comes before the listing, so bad settings are reported even if the user only asked for the
    // parameters.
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
        juce::String out;
        // An estimate to save reallocations, not a limit: "48000 90 3c 64" and its newline take 15
        // bytes, and longer lines make the string grow.
        out.preallocateBytes ((size_t) events.size() * 16);

        for (const auto& event : events)
            out << eventLine (event) << "\n";

        std::cout << out;
    }

    if (options.midiPath.isNotEmpty())
        if (! writeMidiFile (events, options.sampleRate, juce::File::getCurrentWorkingDirectory().getChildFile (options.midiPath)))
            return fail ("cannot write MIDI file '" + options.midiPath + "'");

    if (options.saveStatePath.isNotEmpty())
    {
        // Taken after the run, so the file holds the values as the render left them, including
        // changes made on the way. SettingTests relies on this.
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        if (! juce::File::getCurrentWorkingDirectory().getChildFile (options.saveStatePath).replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write state file '" + options.saveStatePath + "'");
    }

    // Left out when events are printed, so that standard output holds nothing but event lines for
    // a program that parses them.
    if (! options.printEvents)
        printSummary (events, renderer, options.sampleRate);

    return 0;
}
