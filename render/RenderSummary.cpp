// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/RenderSummary.h"

#include <set>

// Counts note-ons, gathers the distinct pitches and prints them with the length rendered. The
// totals come from the renderer, so run() must have finished first, and sampleRate must be the
// rate it used.
void RenderSummary::write (const std::vector<Renderer::Event>& events, const Renderer& renderer,
                           double sampleRate, std::ostream& out)
{
    int notes = 0;
    std::set<int> pitches;

    for (const auto& event : events)
    {
        if (event.message.isNoteOn())
        {
            ++notes;
            // The set drops repeats and sorts from low to high.
            pitches.insert (event.message.getNoteNumber());
        }
    }

    juce::StringArray names;

    // Octave 3 for middle C: note 60 prints as C3.
    for (auto pitch : pitches)
        names.add (juce::MidiMessage::getMidiNoteName (pitch, true, true, 3));

    out << "notes: " << notes << "\n"
        << "pitches used: " << (names.isEmpty() ? juce::String ("none") : names.joinIntoString (" ")) << "\n"
        << "duration: " << juce::String ((double) renderer.getNumSamplesRendered() / sampleRate, 3)
        << " s (" << renderer.getNumBlocksRendered() << " blocks, "
        << renderer.getNumSamplesRendered() << " samples)\n";
}
