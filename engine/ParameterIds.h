// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/**
    The IDs of the parameters, shared by the engine and the editor. They name
    the values in saved states and in hosts' automation lists, so they never
    change. The twelve pitch-class switches are NoteQuantiser::pitchClassIds.
*/
namespace ParameterIds
{
    inline constexpr const char* noiseGenerationSeed = "noiseGenerationSeed";
    inline constexpr const char* notesPerSecond = "notesPerSecond";
    inline constexpr const char* noteLength = "noteLength";
    inline constexpr const char* velocityUpperBound = "velocityUpperBound";
    inline constexpr const char* velocityLowerBound = "velocityLowerBound";
    inline constexpr const char* noteRangeUpperLimit = "noteRangeUpperLimit";
    inline constexpr const char* noteRangeLowerLimit = "noteRangeLowerLimit";

    /** Raised by a state restore so that an open editor re-reads its controls. */
    inline constexpr const char* loadSaveState = "loadSaveState";
}
