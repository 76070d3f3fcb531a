// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "tests/host/EventLog.h"
#include "tests/host/NoteSettings.h"

#include <gtest/gtest.h>

/**
    What a strict host demands of a generated stream: every event inside its
    buffer and in position order, note-ons only in the note range and in
    allowed pitch classes with velocities inside the bounds, at most one per
    sample, and no note sounding longer than its length plus one block after
    its last note-on. When the transport stopped for the last block, nothing
    may be left sounding.
*/
testing::AssertionResult isValidStream (const std::vector<HostedEvent>& events,
                                        const std::vector<int>& blockLengths,
                                        const NoteSettings& settings,
                                        double sampleRate,
                                        bool stoppedAtEnd);

/** Number of note-ons in a stream. */
int countNoteOns (const std::vector<HostedEvent>& events);
