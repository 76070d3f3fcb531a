// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/host/EventLog.h"
#include "tests/host/HostedFormats.h"
#include "tests/host/NoteSettings.h"
#include "tests/host/StreamChecks.h"

#include <set>

namespace
{
    // Loads the plug-in in each hosted format, lets notes build up, switches the host's bypass on
    // and then off, and checks the MIDI events after each change. The event log gathers the events
    // of all blocks in one list, and sizes taken from that list mark where the bypassed stretch
    // begins and ends. The notes worked out as sounding before the switch must be the ones
    // released after it.
    class Bypass : public testing::TestWithParam<PluginHost::Format>
    {
    };

    /** Note numbers still sounding after the given events: struck and not yet ended. */
    std::set<int> soundingAfter (const std::vector<HostedEvent>& events, size_t end)
    {
        std::set<int> sounding;

        // Channels are not told apart, and a set holds a number once, so a note struck twice is
        // ended by a single note-off.
        for (size_t i = 0; i < end; ++i)
        {
            if (events[i].message.isNoteOn())
                sounding.insert (events[i].message.getNoteNumber());
            else if (events[i].message.isNoteOff())
                sounding.erase (events[i].message.getNoteNumber());
        }

        return sounding;
    }
}

TEST_P (Bypass, HostBypassEndsEverySoundingNoteAndPlayingResumesAfterIt)
{
    // Each wrapper turns the host's bypass (the VST3 bypass parameter, the
    // LV2 enabled port) into the processor's bypassed block.
    auto instance = PluginHost::get().load (GetParam());
    ASSERT_NE (instance, nullptr);

    auto* bypass = findParameter (*instance, "Bypass");
    ASSERT_NE (bypass, nullptr);

    TestPlayHead playHead;
    instance->setPlayHead (&playHead);

    NoteSettings settings;
    settings.noteLength = 2.0f; // notes outlast the playing, so many sound at the bypass
    settings.applyTo (*instance);
    instance->prepareToPlay (44100.0, 512);

    EventLog log (*instance, playHead, 512);

    // 60 blocks of 512 samples are 30720 samples, about 0.7 s at 44100 Hz, so no note of 2 s has
    // run its length by the end.
    for (int block = 0; block < 60; ++block)
        log.process (512);

    const auto eventsBefore = log.getEvents().size();
    const auto sounding = soundingAfter (log.getEvents(), eventsBefore);
    // With nothing sounding, the comparisons below would hold for two empty sets and prove
    // nothing.
    ASSERT_GT (sounding.size(), 5u);

    bypass->setValueNotifyingHost (1.0f);

    for (int block = 0; block < 4; ++block)
        log.process (512);

    const auto& events = log.getEvents();
    std::set<int> released;

    for (auto i = eventsBefore; i < events.size(); ++i)
    {
        // Blocks count from 0: the playing took 0 to 59, so 60 is the first bypassed one.
        EXPECT_EQ (events[i].block, 60) << "an event in a later bypassed block";
        EXPECT_EQ (events[i].position, 0);
        EXPECT_TRUE (events[i].message.isNoteOff()) << events[i].message.getDescription();
        released.insert (events[i].message.getNoteNumber());
    }

    EXPECT_EQ (released, sounding);
    // The sets alone would hide a second note-off for the same note; the count shows it.
    EXPECT_EQ (events.size() - eventsBefore, sounding.size()) << "one note-off per sounding note";

    bypass->setValueNotifyingHost (0.0f);
    // Copied as a number, because events refers to the log's own list, which grows with the blocks
    // below.
    const auto eventsWhileBypassed = events.size();

    for (int block = 0; block < 20; ++block)
        log.process (512);

    EXPECT_GT (countNoteOns ({ events.begin() + (long) eventsWhileBypassed, events.end() }), 0)
        << "no notes once the bypass ended";

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, Bypass, allFormats(), formatTestName);
