// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "render/RenderOptions.h"
#include "engine/ExactlyEqual.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    // Whole-string number parsing: "12abc", "", "nan" and "inf" are malformed.
    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto s = text.trim().toStdString();

        if (s.empty())
            return {};

        char* end = nullptr;
        const auto value = std::strtod (s.c_str(), &end);

        // Parsing must have consumed the whole string: "12abc" stops at the "a". A number too
        // large for a double, such as "1e999", comes back infinite and is refused as well, while
        // "1e3" passes as 1000.
        if (end != s.c_str() + s.size() || ! std::isfinite (value))
            return {};

        return value;
    }

    // Accepts whatever parseNumber does as long as the value is whole, so "5.0" and "1e3" are
    // integers and "2.5" is not.
    std::optional<int> parseInteger (const juce::String& text, int minimum)
    {
        const auto value = parseNumber (text);

        // The upper limit of 1e9 keeps the cast below within the range of an int.
        if (! value || ! exactlyEqual (*value, std::floor (*value)) || *value < minimum || *value > 1.0e9)
            return {};

        return (int) *value;
    }

    juce::String quoted (const juce::String& s) { return "'" + s + "'"; }
}

juce::String RenderOptions::usage()
{
    // The defaults quoted here are set elsewhere: the rate and block size in RenderOptions.h, the
    // 10 seconds in render/main.cpp. A change to one needs a change here.
    return "usage: sorvadine-render [options]\n"
           "  --sample-rate N          sample rate in Hz (default 44100)\n"
           "  --block-size N           block length given to prepareToPlay (default 512)\n"
           "  --seconds S | --blocks N how much to render (default 10 seconds); seconds are\n"
           "                           rounded up to whole host blocks\n"
           "  --set ID=VALUE           set a parameter to a plain value before the first block (repeatable)\n"
           "  --set-at BLOCK:ID=VALUE  set a parameter just before block BLOCK (0-based, repeatable)\n"
           "  --host-blocks a,b,c      buffer lengths the host passes, cycled (default: the block size)\n"
           "  --stop-at BLOCK          a play head reports the transport stopped from that block on\n"
           "  --play-at BLOCK          a play head reports the transport playing from that block on\n"
           "  --state FILE             restore a saved state before the first block\n"
           "  --save-state FILE        write the state after the last block\n"
           "  --events                 print one line per MIDI event: sample position, then hex bytes\n"
           "  --midi FILE              write a Standard MIDI File\n"
           "  --list-params            list the parameters: index, ID, range, default\n"
           "  --help                   show this text\n"
           "  --version                show the version\n"
           "Notes still sounding after the last block get no note-off: the events and\n"
           "the MIDI file end with the last event rendered.\n";
}

// Reads the arguments left to right and stores each value as soon as it passes, so after an error
// the fields set by earlier flags keep their new values. A repeated flag replaces its earlier
// value, except --set and --set-at, which add to one list in the order given. Even with --help
// present, a malformed argument anywhere is still reported, because the caller looks at showHelp
// only after parsing succeeds.
std::optional<juce::String> RenderOptions::parse (const juce::StringArray& args)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto flag = args[i];

        // Must agree with the chain of branches further down. A flag listed here without a branch
        // would swallow its value silently; one with a branch but not listed would be refused as
        // unknown.
        auto takesValue = flag == "--sample-rate" || flag == "--block-size" || flag == "--seconds"
                          || flag == "--blocks" || flag == "--set" || flag == "--set-at" || flag == "--host-blocks"
                          || flag == "--stop-at" || flag == "--play-at" || flag == "--state"
                          || flag == "--save-state" || flag == "--midi";

        if (! takesValue)
        {
            if (flag == "--events")
                printEvents = true;
            else if (flag == "--list-params")
                listParams = true;
            else if (flag == "--help" || flag == "-h")
                showHelp = true;
            else if (flag == "--version")
                showVersion = true;
            else
                return "unknown flag " + quoted (flag);
            continue;
        }

        // Only the presence of a next argument is checked, not its look: "--midi --events" takes
        // "--events" as the path.
        if (i + 1 >= args.size())
            return "missing value after " + flag;

        // Advancing i here keeps the loop from reading the value as a flag.
        const auto value = args[++i];
        const auto malformed = [&]
        { return "malformed value " + quoted (value) + " for " + flag; };

        if (flag == "--sample-rate")
        {
            const auto rate = parseNumber (value);
            if (! rate || *rate < 1.0 || *rate > 1.0e7)
                return malformed();
            sampleRate = *rate;
        }
        else if (flag == "--block-size")
        {
            const auto size = parseInteger (value, 1);
            // The largest block accepted is 16777216 samples; the same limit holds for each length
            // in --host-blocks.
            if (! size || *size > (1 << 24))
                return malformed();
            blockSize = *size;
        }
        else if (flag == "--seconds")
        {
            const auto s = parseNumber (value);
            // Zero is allowed and renders no blocks; fractions such as 0.5 are fine.
            if (! s || *s < 0.0 || *s > 1.0e6)
                return malformed();
            seconds = *s;
        }
        else if (flag == "--blocks")
        {
            const auto n = parseInteger (value, 0);
            if (! n)
                return malformed();
            // An optional, so that a given 0 differs from no --blocks at all.
            blocks = *n;
        }
        else if (flag == "--stop-at" || flag == "--play-at")
        {
            const auto n = parseInteger (value, 0);
            if (! n)
                return malformed();
            (flag == "--stop-at" ? stopAt : playAt) = *n;
        }
        else if (flag == "--host-blocks")
        {
            // A second --host-blocks starts a new list rather than extending the first.
            hostBlocks.clear();

            for (const auto& item : juce::StringArray::fromTokens (value, ",", ""))
            {
                // Zero is a valid length, so "0,512" alternates empty and full buffers. A gap, as
                // in "512,,256", gives an empty item, which parseInteger refuses.
                const auto n = parseInteger (item, 0);
                if (! n || *n > (1 << 24))
                    return malformed();
                hostBlocks.push_back (*n);
            }

            // The renderer takes an empty list to mean the plain block size, so a flag that
            // yielded no lengths must not pass for that.
            if (hostBlocks.empty())
                return malformed();
        }
        else if (flag == "--set" || flag == "--set-at")
        {
            // "--set-at 8:ID=0.5" gives block 8, id "ID" and value 0.5. With --set the block stays
            // 0, and the assignment is the whole value.
            ParameterSetting setting;
            setting.flag = flag + " " + value;
            auto assignment = value;

            if (flag == "--set-at")
            {
                if (! value.containsChar (':'))
                    return malformed();
                // Split at the first colon; any later one stays in the assignment.
                const auto block = parseInteger (value.upToFirstOccurrenceOf (":", false, false), 0);
                if (! block)
                    return malformed();
                setting.block = *block;
                assignment = value.fromFirstOccurrenceOf (":", false, false);
            }

            if (! assignment.containsChar ('='))
                return malformed();
            // Split at the first equals sign, so a second one ends up in the value and fails as a
            // number. Spaces around the value are dropped, those in the ID are kept.
            setting.id = assignment.upToFirstOccurrenceOf ("=", false, false);
            setting.valueText = assignment.fromFirstOccurrenceOf ("=", false, false).trim();
            const auto number = parseNumber (setting.valueText);
            if (setting.id.isEmpty() || ! number)
                return malformed();
            setting.value = *number;
            settings.push_back (setting);
        }
        else if (flag == "--state")
            statePath = value;
        else if (flag == "--save-state")
            saveStatePath = value;
        else if (flag == "--midi")
            midiPath = value;
    }

    // Checked after the loop so that the order of the two flags does not matter. The default of 10
    // seconds is filled in by the caller later, so it never counts as a conflict here.
    if (seconds && blocks)
        return juce::String ("give either --seconds or --blocks, not both");

    // Without --blocks the run lasts until a length in seconds (given, or the
    // default) is reached, which empty buffers never do.
    if (! blocks && ! hostBlocks.empty() && std::all_of (hostBlocks.begin(), hostBlocks.end(), [] (int n)
                                                         { return n == 0; }))
        return juce::String ("--seconds needs a non-zero length in --host-blocks");

    return {};
}
