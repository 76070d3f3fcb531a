// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "editor/scaleSets.h"

namespace
{
    // Scales are kept as lists of semitone steps and handed out as twelve flags, so transposing a
    // scale means rotating a set and recognising one means comparing two. Matching builds its
    // candidate sets with the same function that supplies the sets to be played, so what was
    // written from a scale is recognised again. Pitch classes and roots are wrapped into 0 to 11,
    // while a scale number outside the table gives an empty result.
    struct scaleEntry
    {
        const char* name;
        std::initializer_list<int> steps; // semitones above the root
    };

    // The position here is the scale number, which menu item IDs carry and matching uses as its
    // order of preference. An array size larger than the list would leave entries with a null
    // name.
    const std::array<scaleEntry, 14> scales { {
        { "Major", { 0, 2, 4, 5, 7, 9, 11 } },
        { "Natural minor", { 0, 2, 3, 5, 7, 8, 10 } },
        { "Harmonic minor", { 0, 2, 3, 5, 7, 8, 11 } },
        { "Melodic minor", { 0, 2, 3, 5, 7, 9, 11 } },
        { "Dorian", { 0, 2, 3, 5, 7, 9, 10 } },
        { "Phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
        { "Lydian", { 0, 2, 4, 6, 7, 9, 11 } },
        { "Mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
        { "Locrian", { 0, 1, 3, 5, 6, 8, 10 } },
        { "Major pentatonic", { 0, 2, 4, 7, 9 } },
        { "Minor pentatonic", { 0, 3, 5, 7, 10 } },
        { "Blues", { 0, 3, 5, 6, 7, 10 } },
        { "Whole tone", { 0, 2, 4, 6, 8, 10 } },
        { "Chromatic", { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
    } };

    const std::array<const char*, 12> pitchClassNames { "C", "C#", "D", "D#", "E", "F",
                                                        "F#", "G", "G#", "A", "A#", "B" };

    int wrapped (int pitchClass)
    {
        // The sign survives % in C++, hence the second step: -1 gives -1, then 11, where a single
        // % would index before the array.
        return ((pitchClass % 12) + 12) % 12;
    }

    bool isScale (int scale)
    {
        return scale >= 0 && scale < scaleSets::numScales();
    }
}

int scaleSets::numScales()
{
    return (int) scales.size();
}

const char* scaleSets::scaleName (int scale)
{
    return isScale (scale) ? scales[(size_t) scale].name : "";
}

const char* scaleSets::pitchClassName (int pitchClass)
{
    return pitchClassNames[(size_t) wrapped (pitchClass)];
}

scaleSets::pitchClassSet scaleSets::pitchClassesOf (int scale, int root)
{
    pitchClassSet set {};

    if (isScale (scale))
        for (const auto step : scales[(size_t) scale].steps)
            set[(size_t) wrapped (root + step)] = true;

    return set;
}

scaleSets::pitchClassSet scaleSets::shifted (const pitchClassSet& set, int semitones)
{
    pitchClassSet moved {};

    for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
        moved[(size_t) wrapped (pitchClass + semitones)] = set[(size_t) pitchClass];

    return moved;
}

std::optional<scaleSets::rootedScale> scaleSets::match (const pitchClassSet& set, int preferredRoot, int preferredScale)
{
    // Without the range check, a preferred scale of -1 would build the empty set and so match when
    // no switch is on.
    if (isScale (preferredScale) && pitchClassesOf (preferredScale, preferredRoot) == set)
        return rootedScale { preferredScale, wrapped (preferredRoot) };

    for (int scale = 0; scale < numScales(); ++scale)
        if (pitchClassesOf (scale, preferredRoot) == set)
            return rootedScale { scale, wrapped (preferredRoot) };

    // Reached, for example, by the C major notes with C# preferred: no scale from C# fits, and
    // root 0 with Major is the first that does.
    for (int root = 0; root < 12; ++root)
        for (int scale = 0; scale < numScales(); ++scale)
            if (pitchClassesOf (scale, root) == set)
                return rootedScale { scale, root };

    return std::nullopt;
}
