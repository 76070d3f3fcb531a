// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/scaleSets.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    /** The pitch classes that are on, as names: "D E F G A B C" in the order C to B. */
    std::string names (const scaleSets::pitchClassSet& set)
    {
        // A space goes in only before the second and later names, so an empty set gives an empty
        // string and the result compares directly with a literal.
        std::string text;
        for (int pc = 0; pc < 12; ++pc)
            if (set[(size_t) pc])
                text += (text.empty() ? "" : " ") + std::string (scaleSets::pitchClassName (pc));
        return text;
    }

    // Finds the index by name, so the tables below do not depend on the order of the scales.
    // ADD_FAILURE records the miss without ending the test, since a fatal assertion cannot be used
    // in a function that returns a value; the caller goes on with -1.
    int scaleNamed (const std::string& name)
    {
        for (int s = 0; s < scaleSets::numScales(); ++s)
            if (name == scaleSets::scaleName (s))
                return s;
        ADD_FAILURE() << "scaleSets: no scale named " << name;
        return -1;
    }
}

TEST (ScaleSets, KnownScalesAtKnownRoots)
{
    struct row
    {
        const char* scale;
        int root;
        const char* pitchClasses; // C to B
    };

    // Seven rows expect the same seven names because each mode starts on the white key that makes
    // it share C major's notes. Blues from 9 shows the wrap: steps 0 3 5 6 7 10 land on 9 12 14 15
    // 16 19, which modulo 12 are A C D D# E G, listed from C as "C D D# E G A".
    const row rows[] {
        { "Major", 0, "C D E F G A B" },
        { "Major", 7, "C D E F# G A B" },
        { "Natural minor", 9, "C D E F G A B" },
        { "Harmonic minor", 9, "C D E F G# A B" },
        { "Melodic minor", 0, "C D D# F G A B" },
        { "Dorian", 2, "C D E F G A B" },
        { "Phrygian", 4, "C D E F G A B" },
        { "Lydian", 5, "C D E F G A B" },
        { "Mixolydian", 7, "C D E F G A B" },
        { "Locrian", 11, "C D E F G A B" },
        { "Major pentatonic", 0, "C D E G A" },
        { "Minor pentatonic", 9, "C D E G A" },
        { "Blues", 9, "C D D# E G A" },
        { "Blues", 11, "D E F F# A B" },
        { "Whole tone", 1, "C# D# F G A B" },
        { "Chromatic", 5, "C C# D D# E F F# G G# A A# B" },
    };

    for (const auto& r : rows)
        EXPECT_EQ (names (scaleSets::pitchClassesOf (scaleNamed (r.scale), r.root)), r.pitchClasses)
            << "scaleSets::pitchClassesOf: " << r.scale << " from " << scaleSets::pitchClassName (r.root);
}

TEST (ScaleSets, ShiftsRotateAndWrapRoundTheOctave)
{
    struct row
    {
        int scale, root, semitones;
        const char* pitchClasses;
    };

    // A shift of 12 must change nothing, and -13 must act like -1: B major pentatonic (C# D# F# G#
    // B) becomes C D F G A#. A remainder taken of a negative number without correction would fail
    // there.
    const row rows[] {
        { 0, 0, 1, "C C# D# F F# G# A#" }, // C major up: B wraps to C
        { 0, 0, -1, "C# D# E F# G# A# B" }, // C major down: C wraps to B
        { 0, 0, 12, "C D E F G A B" },
        { 9, 10, 1, "C# D# F# G# B" }, // A# major pentatonic up: B's
        { 9, 11, -13, "C D F G A#" }, // B's down: A#'s
    };

    for (const auto& r : rows)
        EXPECT_EQ (names (scaleSets::shifted (scaleSets::pitchClassesOf (r.scale, r.root), r.semitones)), r.pitchClasses)
            << "scaleSets::shifted: " << scaleSets::scaleName (r.scale) << " from " << scaleSets::pitchClassName (r.root)
            << " by " << r.semitones;

    // A single pitch class at the top of the set isolates the wrap: 11 + 1 must come out as 0, and
    // 0 - 1 as 11.
    scaleSets::pitchClassSet onlyB {};
    onlyB[11] = true;
    EXPECT_EQ (names (scaleSets::shifted (onlyB, 1)), "C") << "scaleSets::shifted: B up is C";
    EXPECT_EQ (names (scaleSets::shifted (scaleSets::shifted (onlyB, 1), -1)), "B") << "scaleSets::shifted: C down is B";
}

TEST (ScaleSets, MatchPrefersTheChosenScaleAndRoot)
{
    // These seven notes are also D dorian and A natural minor, so several answers fit and the
    // preferred root and scale decide which one comes back.
    const auto cMajor = scaleSets::pitchClassesOf (0, 0);
    const auto dorian = scaleNamed ("Dorian");

    const auto asDorian = scaleSets::match (cMajor, 2, dorian);
    ASSERT_TRUE (asDorian.has_value()) << "scaleSets::match: C major as D dorian";
    EXPECT_EQ (asDorian->scale, dorian);
    EXPECT_EQ (asDorian->root, 2);

    // With -1 no scale is preferred, so the root alone decides: from A the same notes read as
    // natural minor.
    const auto fromA = scaleSets::match (cMajor, 9, -1);
    ASSERT_TRUE (fromA.has_value()) << "scaleSets::match: C major from A";
    EXPECT_EQ (fromA->scale, scaleNamed ("Natural minor"));

    // C# is not in the set, so no scale from root 1 can fit. The search then moves on to other
    // roots and is expected to settle on scale 0 from C.
    const auto anyRoot = scaleSets::match (cMajor, 1, -1);
    ASSERT_TRUE (anyRoot.has_value()) << "scaleSets::match: C major from no fitting root";
    EXPECT_EQ (anyRoot->scale, 0);
    EXPECT_EQ (anyRoot->root, 0);

    scaleSets::pitchClassSet cAndD {};
    cAndD[0] = cAndD[2] = true;
    EXPECT_FALSE (scaleSets::match (cAndD, 0, 0).has_value()) << "scaleSets::match: C D is no scale";
    EXPECT_FALSE (scaleSets::match ({}, 0, 0).has_value()) << "scaleSets::match: nothing is no scale";
}
