// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <optional>

/**
    The scales the window menu offers, as sets of the twelve pitch classes
    (index 0 is C, 11 is B), and the rotation of such a set by semitones.
    Pure functions of their arguments, no state.
*/
class scaleSets
{
public:
    using pitchClassSet = std::array<bool, 12>;

    /** A scale and the root it is played from; the result of a match. */
    struct rootedScale
    {
        int scale;
        int root;
    };

    /** How many scales there are; scales are numbered from 0 in menu order. */
    static int numScales();

    /** The name the menu shows for a scale, e.g. "Dorian". */
    static const char* scaleName (int scale);

    /** The name of a pitch class, "C" to "B", sharps for the black keys. */
    static const char* pitchClassName (int pitchClass);

    /** The pitch classes of a scale played from the root (0 = C). */
    static pitchClassSet pitchClassesOf (int scale, int root);

    /** The set moved by the given number of semitones, wrapping round the
        octave: up by one, B becomes C. */
    static pitchClassSet shifted (const pitchClassSet& set, int semitones);

    /** The scale and root whose pitch classes are exactly the set, if any.
        A set can be several scales at once (C major is A natural minor and
        D dorian); the preferred scale and root win when they match, then the
        preferred root with the first scale in menu order, then the first
        scale from the lowest root.
    */
    static std::optional<rootedScale> match (const pitchClassSet& set, int preferredRoot, int preferredScale);
};
