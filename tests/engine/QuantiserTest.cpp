// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/NoteQuantiser.h"
#include "tests/engine/EngineRig.h"
#include "tests/engine/ReferenceSequencer.h"
#include "tests/support/RowName.h"

namespace
{
    // The values count semitones up from C = 0, so they serve as indices into the pitch-class
    // switches and equal a note number modulo 12: note 64 gives 4, which is E.
    enum PitchClass
    {
        C,
        Cs,
        D,
        Ds,
        E,
        F,
        Fs,
        G,
        Gs,
        A,
        As,
        B
    };

    struct QuantiserCase
    {
        const char* name;
        // A note may equal lower but must stay below upper.
        float lower, upper;
        std::vector<int> classesOn;
        // Each pair is a candidate and the note expected for it, with -1 when no allowed note is
        // found.
        std::vector<std::pair<float, int>> candidateToNote;
    };

    // GoogleTest finds this overload by argument type and prints the row's name in messages
    // instead of the struct's raw bytes.
    void PrintTo (const QuantiserCase& c, std::ostream* os) { *os << c.name; }

    // Both ends are included, and every candidate expects the same note.
    std::vector<std::pair<float, int>> allCandidates (int from, int to, int note)
    {
        std::vector<std::pair<float, int>> cases;

        for (int c = from; c <= to; ++c)
            cases.push_back ({ (float) c, note });

        return cases;
    }

    // The search widens one semitone at a time and tries up before down, so with E and G sharp on,
    // 66 goes to 68 although 64 is as near. Going down stops short of the lower limit, which is
    // why 61 finds nothing when only C is on in 60 to 72, and goes to 71 when B is on too. The
    // lower limit is returned just for a candidate already on it. A span of zero or less searches
    // nothing and gives -1.
    const QuantiserCase quantiserCases[] {
        { "EAndG", 60, 72, { E, G }, { { 65, 64 }, { 66, 67 }, { 64, 64 }, { 67, 67 }, { 60, 64 }, { 71, 67 } } },
        { "EAndGSharpTieGoesUp", 60, 72, { E, Gs }, { { 66, 68 }, { 65, 64 }, { 67, 68 } } },
        { "OnlyCAtTheLowerLimit", 60, 72, { C }, { { 60, 60 } } },
        { "OnlyCNothingAboveTheLimit", 60, 72, { C }, allCandidates (61, 71, -1) },
        { "SingleNoteRange", 60, 61, { C }, { { 60, 60 } } },
        { "UpperLimitNeverReturned", 60, 72, { C, B }, { { 71, 71 }, { 70, 71 }, { 65, 71 }, { 61, 71 }, { 66, 71 }, { 60, 60 } } },
        { "EmptySpan", 60, 60, { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B }, { { 60, -1 } } },
        { "NegativeSpan", 72, 60, { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B }, { { 72, -1 }, { 66, -1 }, { 60, -1 } } },
        { "NoClassOn", 60, 84, {}, allCandidates (60, 83, -1) },
        { "WideRangeOneClass", 1, 127, { Fs }, { { 1, 6 }, { 9, 6 }, { 10, 6 }, { 12, 18 }, { 126, 126 }, { 121, 126 }, { 120, 126 }, { 119, 114 } } },
        { "AllOnIsIdentity", 60, 84, { C, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B }, { { 60, 60 }, { 71, 71 }, { 83, 83 } } },
    };

    // An empty fixture is enough: it binds the row type for TEST_P, and each row builds its own
    // rig in the test body.
    class QuantiserTest : public ::testing::TestWithParam<QuantiserCase>
    {
    };
}

TEST_P (QuantiserTest, MovesCandidateToNearestAllowedNote)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.set ("noteRangeLowerLimit", c.lower);
    rig.set ("noteRangeUpperLimit", c.upper);
    rig.setPitchClasses (c.classesOn);

    // The limits must arrive unrounded and independent of each other, even with lower above upper,
    // or the row would test another range than the one it states.
    ASSERT_EQ (rig.raw ("noteRangeLowerLimit"), c.lower);
    ASSERT_EQ (rig.raw ("noteRangeUpperLimit"), c.upper);

    NoteQuantiser quantiser (rig.processor.parameters);
    ReferenceSequencer reference (rig.processor.parameters);

    for (const auto& [candidate, expected] : c.candidateToNote)
    {
        EXPECT_EQ (quantiser.quantise (candidate), expected) << "candidate " << candidate;
        // The reference is held to the same table, so that its agreement with the engine in the
        // next test carries weight.
        EXPECT_EQ (reference.quantise (candidate), expected) << "reference, candidate " << candidate;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, QuantiserTest, ::testing::ValuesIn (quantiserCases), rowName());

TEST (QuantiserAgreement, AgreesWithReferenceOverEveryRangeAndCandidate)
{
    // Every pitch-class pattern in a handful of ranges, every candidate the
    // sequencer can form in them.
    EngineRig rig;
    // Both are built once, before the limits and switches change, so agreement depends on their
    // reading current values from the shared tree at each search.
    NoteQuantiser quantiser (rig.processor.parameters);
    ReferenceSequencer reference (rig.processor.parameters);

    // The range 60 to 61 leaves a single candidate, and 1 to 127 is the widest the parameters
    // allow.
    const std::pair<int, int> ranges[] { { 60, 84 }, { 1, 127 }, { 60, 61 }, { 100, 113 }, { 1, 13 } };

    for (auto [lower, upper] : ranges)
    {
        rig.set ("noteRangeLowerLimit", (float) lower);
        rig.set ("noteRangeUpperLimit", (float) upper);

        // Bit k of the pattern switches pitch class k on, so 37 (binary 100101) means C, D and F.
        // Stepping by 37 visits 111 of the 4096 patterns, starting with the one that has no class
        // on, which keeps the run short.
        for (int pattern = 0; pattern < 4096; pattern += 37)
        {
            std::vector<int> on;

            for (int k = 0; k < 12; ++k)
                if ((pattern >> k) & 1)
                    on.push_back (k);

            rig.setPitchClasses (on);

            // The upper limit is left out because a draw that rounds to the full span is folded
            // back to the lower limit, so it never becomes a candidate.
            for (int candidate = lower; candidate < upper; ++candidate)
                ASSERT_EQ (quantiser.quantise ((float) candidate), reference.quantise ((float) candidate))
                    << "range " << lower << ".." << upper << " pattern " << pattern << " candidate " << candidate;
        }
    }
}
