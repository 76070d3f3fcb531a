// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/engine/EngineRig.h"
#include "tests/engine/ReferenceSequencer.h"

#include <cstring>

namespace
{
    // Parameter ids that the two snapshot helpers and the round-trip test loop over. A parameter
    // left out here would still be saved, but no value comparison would notice it changing. The
    // order doesn't matter, because the snapshots are maps keyed by id.
    const char* const allIds[] {
        "noiseGenerationSeed", "notesPerSecond", "noteLength", "velocityUpperBound", "velocityLowerBound",
        "noteRangeUpperLimit", "noteRangeLowerLimit", "C_Bool", "C#_Bool", "D_Bool", "D#_Bool", "E_Bool",
        "F_Bool", "F#_Bool", "G_Bool", "G#_Bool", "A_Bool", "A#_Bool", "B_Bool", "loadSaveState"
    };

    // Assembles the value byte by byte, so the result is the same on any host byte order and the
    // offset needn't be aligned. The caller must make sure that four bytes exist from the offset
    // on.
    juce::uint32 readLE32 (const juce::MemoryBlock& block, size_t offset)
    {
        const auto* b = static_cast<const juce::uint8*> (block.getData()) + offset;
        return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
    }

    // Overwrites four bytes in place, lowest byte first, and never grows the block, so the block
    // must already reach offset + 4. For 0x21324356 the bytes written are 56 43 32 21, which read
    // as "VC2!".
    void writeLE32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
    {
        auto* b = static_cast<juce::uint8*> (block.getData()) + offset;

        for (int i = 0; i < 4; ++i)
            b[i] = (juce::uint8) (value >> (8 * i));
    }

    // Lays out a state by hand: magic, length field, UTF-8 text and one zero byte, so the block is
    // 9 bytes longer than the text. The length is passed in rather than computed, which lets a
    // test claim a length that doesn't match the text.
    juce::MemoryBlock blockWithText (const juce::String& text, juce::uint32 lengthField, juce::uint32 magic = 0x21324356)
    {
        juce::MemoryBlock block (8);
        writeLE32 (block, 0, magic);
        writeLE32 (block, 4, lengthField);
        block.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
        block.append ("", 1);
        return block;
    }

    class StateTest : public ::testing::Test
    {
    protected:
        /** Values that differ from every default, so "unchanged" and "reset" are told apart. */
        void setNonDefaults (EngineRig& r)
        {
            r.set ("noiseGenerationSeed", 77);
            r.set ("notesPerSecond", 123.5f);
            r.set ("noteLength", 0.25f);
            r.set ("velocityUpperBound", 12.0f);
            r.set ("velocityLowerBound", 0.0f);
            r.set ("noteRangeUpperLimit", 99);
            r.set ("noteRangeLowerLimit", 21);
            // Class 6 among these is the F#_Bool that the upper-case root test expects to find at
            // 1.
            r.setPitchClasses ({ 1, 3, 6, 8, 10 });
        }

        // Reads the raw values, which can part from the parameter objects: a restore sets the raw
        // loadSaveState to 1 while its parameter stays at 0. Tests that compare whole snapshots
        // have to account for that entry.
        std::map<std::string, float> rawValues (EngineRig& r)
        {
            std::map<std::string, float> values;

            for (auto* id : allIds)
                values[id] = r.raw (id);

            return values;
        }

        // Reads the parameter objects instead of the raw values, on the normalised 0 to 1 scale.
        // Comparing both kinds of snapshot catches a restore that moves one side and not the
        // other.
        std::map<std::string, float> normalisedValues (EngineRig& r)
        {
            std::map<std::string, float> values;

            for (auto* id : allIds)
                values[id] = r.processor.parameters.getParameter (id)->getValue();

            return values;
        }

        juce::MemoryBlock save (EngineRig& r)
        {
            juce::MemoryBlock block;
            r.processor.getStateInformation (block);
            return block;
        }

        /** Checks the saved layout and returns the XML text. */
        juce::String checkLayout (const juce::MemoryBlock& block)
        {
            // EXPECT is used throughout because gtest's ASSERT macros return without a value and
            // so don't compile in a function that returns a string. A failed check therefore
            // doesn't stop the reads below it.
            EXPECT_GT (block.getSize(), 9u);
            EXPECT_EQ (std::memcmp (block.getData(), "VC2!", 4), 0);
            EXPECT_EQ (readLE32 (block, 0), 0x21324356u);
            // The 9 bytes outside the text are the 8-byte header and the closing zero, which the
            // length field doesn't count.
            EXPECT_EQ ((size_t) readLE32 (block, 4), block.getSize() - 9);
            EXPECT_EQ (static_cast<const char*> (block.getData())[block.getSize() - 1], 0);

            const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                                      (int) block.getSize() - 9);
            EXPECT_FALSE (text.containsChar ('\n'));
            EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <"));
            return text;
        }

        /** The saved PARAM elements, id to value, in document order. */
        std::vector<std::pair<std::string, double>> savedParams (const juce::String& text, const char* rootTag = "state")
        {
            std::vector<std::pair<std::string, double>> params;
            const auto xml = juce::parseXML (text);

            if (xml == nullptr)
            {
                ADD_FAILURE() << "saved text does not parse";
                return params;
            }

            EXPECT_EQ (xml->getTagName(), rootTag);

            for (auto* child : xml->getChildIterator())
            {
                EXPECT_EQ (child->getTagName(), "PARAM");
                // A missing value attribute would read as 0 below and pass for a real zero, so the
                // attribute count is checked first.
                EXPECT_EQ (child->getNumAttributes(), 2);
                EXPECT_EQ (child->getNumChildElements(), 0);
                params.push_back ({ child->getStringAttribute ("id").toStdString(), child->getDoubleAttribute ("value") });
            }

            return params;
        }

        EngineRig rig;
    };
}

TEST_F (StateTest, FreshInstanceSavesTwentyDefaultsInIdOrder)
{
    const auto params = savedParams (checkLayout (save (rig)));
    ASSERT_EQ (params.size(), 20u);

    // Order counts in this vector comparison. The ids are sorted by character code: '#' comes
    // before '_', so A#_Bool precedes A_Bool, and capitals come before lower case, which puts the
    // switches first.
    const std::vector<std::pair<std::string, double>> expected {
        { "A#_Bool", 0 }, { "A_Bool", 0 }, { "B_Bool", 0 }, { "C#_Bool", 0 }, { "C_Bool", 0 }, { "D#_Bool", 0 }, { "D_Bool", 0 }, { "E_Bool", 0 }, { "F#_Bool", 0 }, { "F_Bool", 0 }, { "G#_Bool", 0 }, { "G_Bool", 0 }, { "loadSaveState", 0 }, { "noiseGenerationSeed", 1024 }, { "noteLength", 1 }, { "noteRangeLowerLimit", 60 }, { "noteRangeUpperLimit", 84 }, { "notesPerSecond", 1 }, { "velocityLowerBound", 100 }, { "velocityUpperBound", 100 }
    };

    EXPECT_EQ (params, expected);
}

TEST_F (StateTest, SaveAndRestoreGiveBackEveryValue)
{
    setNonDefaults (rig);
    const auto before = rawValues (rig);
    const auto block = save (rig);

    EngineRig restored;
    restored.processor.setStateInformation (block.getData(), (int) block.getSize());

    for (auto* id : allIds)
    {
        // The restore itself raises this raw value to 1, so it can't match the snapshot taken
        // before.
        if (juce::String (id) == "loadSaveState")
            continue;

        EXPECT_FLOAT_EQ (restored.raw (id), before.at (id)) << id;
    }

    // Saved values are exactly what was read back from the tree.
    for (const auto& [id, value] : savedParams (checkLayout (save (restored))))
    {
        if (id != "loadSaveState")
        {
            EXPECT_FLOAT_EQ ((float) value, before.at (id)) << id;
        }
    }
}

TEST_F (StateTest, RestoreRaisesOnlyTheRawFlag)
{
    auto* flag = rig.processor.parameters.getParameter ("loadSaveState");
    const auto good = save (rig);
    // Nine bytes is one more than the header, so this block is turned down for its content and not
    // merely for being too short.
    const juce::MemoryBlock bad ("nonsense!", 9);

    for (const auto* block : { &good, &bad })
    {
        // Lowered before each restore, otherwise the second pass would succeed on the flag left up
        // by the first.
        rig.processor.parameters.getRawParameterValue ("loadSaveState")->store (0.0f);
        rig.processor.setStateInformation (block->getData(), (int) block->getSize());

        EXPECT_EQ (rig.raw ("loadSaveState"), 1.0f);
        EXPECT_EQ (flag->getValue(), 0.0f);
    }

    // The flag is not saved as raised: the parameter object still holds 0.
    for (const auto& [id, value] : savedParams (checkLayout (save (rig))))
    {
        if (id == "loadSaveState")
        {
            EXPECT_EQ (value, 0.0);
        }
    }
}

TEST_F (StateTest, UpperCaseRootTagRestores)
{
    EngineRig source;
    setNonDefaults (source);
    const auto block = save (source);

    // Both spellings have the same length and the root carries no attributes, so a plain text
    // replacement is enough. The assertion after it guards against a replacement that matched
    // nothing.
    auto text = checkLayout (block).replace ("<state>", "<STATE>").replace ("</state>", "</STATE>");
    ASSERT_TRUE (text.contains ("<STATE>"));
    const auto upper = blockWithText (text, (juce::uint32) text.getNumBytesAsUTF8());

    rig.processor.setStateInformation (upper.getData(), (int) upper.getSize());

    EXPECT_EQ (rig.raw ("noiseGenerationSeed"), 77.0f);
    EXPECT_EQ (rig.raw ("noteRangeLowerLimit"), 21.0f);
    EXPECT_EQ (rig.raw ("F#_Bool"), 1.0f);
    EXPECT_FLOAT_EQ (rig.raw ("notesPerSecond"), source.raw ("notesPerSecond"));

    // What is saved next is still a complete state that restores.
    EXPECT_EQ (savedParams (checkLayout (save (rig)), "STATE").size(), 20u);
}

// The rig holds non-default values while most damaged blocks carry defaults, so even a partly
// applied state would show up in the snapshots. Each case must raise the flag, leave both
// snapshots alone and save the same bytes as before.
TEST_F (StateTest, UnreadableStatesChangeNothingAndSavingStillWorks)
{
    setNonDefaults (rig);
    const auto rawBefore = rawValues (rig);
    const auto normalisedBefore = normalisedValues (rig);
    const auto good = save (rig);
    const auto goodText = checkLayout (good);
    const auto goodLength = (juce::uint32) goodText.getNumBytesAsUTF8();

    EngineRig other;
    const auto otherState = save (other); // a valid state of defaults, to be damaged below

    std::vector<std::pair<const char*, juce::MemoryBlock>> cases;

    // Each change works on its own copy of the valid state, so the damages don't add up.
    auto damaged = [&] (const char* name, auto&& change)
    {
        juce::MemoryBlock block (otherState);
        change (block);
        cases.push_back ({ name, block });
    };

    damaged ("wrong magic", [] (juce::MemoryBlock& b)
             { static_cast<char*> (b.getData())[0] = 'X'; });
    damaged ("zero length field", [] (juce::MemoryBlock& b)
             { writeLE32 (b, 4, 0); });
    // Read as a signed 32-bit number this field is -1, and the next case is -2147483648, which has
    // no positive counterpart.
    damaged ("negative length field", [] (juce::MemoryBlock& b)
             { writeLE32 (b, 4, 0xffffffffu); });
    damaged ("most negative length field", [] (juce::MemoryBlock& b)
             { writeLE32 (b, 4, 0x80000000u); });
    // The length field keeps its old value, so it now claims more text than the block holds.
    damaged ("truncated", [] (juce::MemoryBlock& b)
             { b.setSize (b.getSize() / 2); });
    // Removes the closing zero and the last nine bytes of text, which takes in the eight
    // characters of the closing tag.
    damaged ("truncated before the root closes", [] (juce::MemoryBlock& b)
             { b.setSize (b.getSize() - 10); });
    damaged ("text starts with a zero byte", [] (juce::MemoryBlock& b)
             { static_cast<char*> (b.getData())[8] = 0; });
    // Byte 60 is offset 52 of the text. The XML declaration and its space take 39 bytes and the
    // root tag 7, so the stray bracket lands among the child elements.
    damaged ("garbled markup", [] (juce::MemoryBlock& b)
             { static_cast<char*> (b.getData())[60] = '<'; });

    cases.push_back ({ "empty", {} });
    cases.push_back ({ "header only", juce::MemoryBlock (otherState.getData(), 8) });
    cases.push_back ({ "header and a byte, length zero", blockWithText ("", 0) });
    // The pattern occurs in the opening and the closing tag, and each gains one character, hence
    // the length plus 2. This text carries the rig's own values, so the comparison of saved bytes
    // below matters here: it covers the root tag too.
    cases.push_back ({ "other root tag", blockWithText (goodText.replace ("state>", "stateX>"), goodLength + 2) });
    cases.push_back ({ "other root tag, same length", blockWithText (goodText.replace ("state>", "stat0>"), goodLength) });
    cases.push_back ({ "not xml", blockWithText ("hello world, no markup here", 27) });
    cases.push_back ({ "empty root", blockWithText ("<other/>", 8) });

    // A fixed seed keeps the random blocks the same on every run, so a failure can be repeated.
    juce::Random random (42);

    for (int i = 0; i < 20; ++i)
    {
        // The upper end is exclusive, so sizes run from 0 to 599 and may fall short of a header.
        juce::MemoryBlock noise ((size_t) random.nextInt ({ 0, 600 }));

        for (size_t j = 0; j < noise.getSize(); ++j)
            noise[j] = (char) random.nextInt (256);

        if (i % 2 == 0 && noise.getSize() >= 8)
            writeLE32 (noise, 0, 0x21324356); // right magic, random rest

        cases.push_back ({ "random bytes", noise });
    }

    for (const auto& [name, block] : cases)
    {
        rig.processor.parameters.getRawParameterValue ("loadSaveState")->store (0.0f);
        rig.processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (rig.raw ("loadSaveState"), 1.0f) << name;
        // The snapshot was taken with the flag down and includes it, so it has to be lowered again
        // before comparing.
        rig.processor.parameters.getRawParameterValue ("loadSaveState")->store (0.0f);

        EXPECT_EQ (rawValues (rig), rawBefore) << name;
        EXPECT_EQ (normalisedValues (rig), normalisedBefore) << name;

        const auto after = save (rig);
        EXPECT_EQ (after, good) << name;
    }

    rig.processor.setStateInformation (nullptr, 0);
    rig.processor.parameters.getRawParameterValue ("loadSaveState")->store (0.0f);
    EXPECT_EQ (rawValues (rig), rawBefore);
}

TEST_F (StateTest, PartialStateLeavesOtherParametersAsTheyAre)
{
    setNonDefaults (rig);
    auto before = rawValues (rig);

    juce::XmlElement partial ("state");
    auto* density = partial.createNewChildElement ("PARAM");
    density->setAttribute ("id", "notesPerSecond");
    density->setAttribute ("value", 42.0);
    auto* switchOn = partial.createNewChildElement ("PARAM");
    switchOn->setAttribute ("id", "C_Bool");
    switchOn->setAttribute ("value", 1.0);
    // An entry with an id but no value, to tell "missing attribute" from "missing entry".
    auto* noValue = partial.createNewChildElement ("PARAM");
    noValue->setAttribute ("id", "noteRangeLowerLimit");
    auto* unknown = partial.createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "noSuchParameter");
    unknown->setAttribute ("value", 5.0);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (partial, block);
    rig.processor.setStateInformation (block.getData(), (int) block.getSize());

    // The expectation is the earlier snapshot with only the touched entries edited, so any other
    // parameter that moved fails the comparison. The unknown id has no entry, as it must have no
    // effect.
    before["notesPerSecond"] = 42.0f;
    before["C_Bool"] = 1.0f;
    before["noteRangeLowerLimit"] = 60.0f; // an entry without a value takes the default
    before["loadSaveState"] = 1.0f;

    EXPECT_EQ (rawValues (rig), before);
}

TEST_F (StateTest, RestoredSeedPlaysItsPatternFromTheFirstBlock)
{
    // A project saved with seed 300 plays the same notes as an instance set
    // to 300 before it ever played, and not the default pattern.
    EngineRig source, direct;

    // rig gets the same density and classes but keeps the default seed, so it supplies the pattern
    // the others must differ from.
    for (auto* r : { &source, &direct, &rig })
    {
        r->set ("notesPerSecond", 500);
        r->setAllPitchClasses();
    }

    source.set ("noiseGenerationSeed", 300);
    direct.set ("noiseGenerationSeed", 300);
    const auto block = save (source);

    EngineRig restored;
    restored.processor.setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_EQ (restored.raw ("noiseGenerationSeed"), 300.0f);

    ReferenceSequencer reference (restored.processor.parameters);
    bool differsFromDefault = false;

    // All four streams advance by one block per pass and must stay in step, since each block
    // depends on the ones before it.
    for (int i = 0; i < 100; ++i)
    {
        const auto a = restored.process (512);
        ASSERT_EQ (a, direct.process (512)) << "block " << i;
        ASSERT_EQ (a, reference.generate (512)) << "block " << i;
        // The compound assignment evaluates its right side on every pass, so rig keeps advancing
        // after a difference is found; a short-circuiting || would leave it behind. One differing
        // block is enough.
        differsFromDefault |= a != rig.process (512);
    }

    EXPECT_TRUE (differsFromDefault);
}
