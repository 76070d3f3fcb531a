// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    /** A state block as the framework lays it out: magic, length, text, zero byte. */
    juce::MemoryBlock stateBlock (const juce::String& xmlText)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::String header()
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    }

    /** Nested entities, each ten of the one before: a few hundred bytes
        that stand for ten to the power of levels characters. */
    juce::String entityBomb (int levels)
    {
        juce::String text = header() + "<!DOCTYPE state [\n <!ENTITY e0 \"lol\">\n";

        for (int level = 1; level <= levels; ++level)
        {
            text << " <!ENTITY e" << level << " \"";

            for (int i = 0; i < 10; ++i)
                text << "&e" << (level - 1) << ";";

            text << "\">\n";
        }

        return text + "]>\n<state><PARAM id=\"notesPerSecond\" value=\"&e" + juce::String (levels) + ";\"/></state>";
    }

    class HostileState : public testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI framework;
        SorvadineAudioProcessor processor;

        std::vector<float> values()
        {
            std::vector<float> result;

            for (auto* parameter : processor.getParameters())
                result.push_back (parameter->getValue());

            return result;
        }

        void restore (const juce::MemoryBlock& block)
        {
            processor.setStateInformation (block.getData(), (int) block.getSize());
        }

        /** Restores the block and expects every parameter to keep its value. */
        void expectRefused (const juce::String& xmlText)
        {
            // A value that no default has, so that a restore would show.
            processor.parameters.getParameter ("notesPerSecond")->setValueNotifyingHost (0.25f);
            const auto before = values();
            processor.parameters.getRawParameterValue ("loadSaveState")->store (0.0f);

            restore (stateBlock (xmlText));

            EXPECT_EQ (values(), before);
            EXPECT_EQ (processor.parameters.getRawParameterValue ("loadSaveState")->load(), 1.0f);
        }
    };
}

TEST_F (HostileState, EntityExpansionIsRefused)
{
    // Ten levels stand for ten thousand million characters.
    expectRefused (entityBomb (10));
}

TEST_F (HostileState, SelfReferencingEntityIsRefused)
{
    // The framework expands entities within entities with no depth limit.
    // Laid out so that its parser reads the value as a reference to x itself
    // (it looks for the name at a position counted in DTD tokens), this
    // recurses until the stack runs out.
    expectRefused (header() + "<!DOCTYPE state [ <!ENTITY x \"&&&x;\"> ]>"
                              "<state><PARAM id=\"notesPerSecond\" value=\"&x;\"/></state>");
}

TEST_F (HostileState, AnyDocumentTypeDeclarationIsRefused)
{
    // No saved state has one, so even a harmless one marks a foreign block.
    expectRefused (header() + "<!DOCTYPE state>"
                              "<state><PARAM id=\"notesPerSecond\" value=\"30\"/></state>");
    expectRefused (header() + "<!doctype state>"
                              "<state><PARAM id=\"notesPerSecond\" value=\"30\"/></state>");
}

TEST_F (HostileState, TextThatIsNotUtf8IsRefused)
{
    // The framework decodes a lead byte of 0xff as the start of a long
    // sequence and reads past the end of the text. Found by the fuzzer.
    auto text = header() + "<state><PARAM id=\"notesPerSecond\" value=\"30\"/><PARAM id=\"x\"";
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 80);
    out << text;

    for (int i = 0; i < 80; ++i)
        out.writeByte ((char) 0xff);

    out.writeByte (0);

    processor.parameters.getParameter ("notesPerSecond")->setValueNotifyingHost (0.25f);
    const auto before = values();
    restore (out.getMemoryBlock());

    EXPECT_EQ (values(), before);
}

TEST_F (HostileState, ProcessingInstructionInsideTheStateIsRefused)
{
    // After text inside an element, the framework's parser skips the
    // instruction, finds more text, steps back in front of the instruction
    // and starts over, for ever. Found by the fuzzer.
    expectRefused (header() + "<state><PARAM id=\"notesPerSecond\" value=\"30\"/> a<?x?>b</state>");
}

TEST_F (HostileState, NamesThatCouldNotBeSavedAgainAreRefused)
{
    // The parser takes this element name in, but refuses it once written out
    // again: restored, it would make every later save unreadable. Found by
    // the fuzzer.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    const auto* bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<state><PARAM id=\"notesPerSecond\" value=\"30\"/>"
                        "<PAR\xc1\xb2 id=\"x\" value=\"1\"/></state>";
    out.writeInt ((int) std::strlen (bytes));
    out.write (bytes, std::strlen (bytes));
    out.writeByte (0);

    processor.parameters.getParameter ("notesPerSecond")->setValueNotifyingHost (0.25f);
    const auto before = values();
    restore (out.getMemoryBlock());
    EXPECT_EQ (values(), before);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()), nullptr);
}

TEST_F (HostileState, OrdinaryStatesStillRestore)
{
    // The predefined character entities need no declaration and keep working.
    restore (stateBlock (header() + "<state><PARAM id=\"notesPerSecond\" value=\"30\"/>"
                                    "<PARAM id=\"x&amp;y\" value=\"1\"/></state>"));

    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("notesPerSecond")->load(), 30.0f);
}

TEST_F (HostileState, DeeplyNestedElementsAreRefused)
{
    // The framework's parser recurses once per level: a hundred thousand
    // levels, a few hundred kilobytes, run any thread out of stack.
    expectRefused (header() + "<state><PARAM id=\"notesPerSecond\" value=\"30\"/>"
                   + juce::String::repeatedString ("<a>", 100000)
                   + juce::String::repeatedString ("</a>", 100000)
                   + "</state>");
}

TEST_F (HostileState, StatesWithEntriesOfUnknownParametersStillRestore)
{
    // Room for more than a saved state ever holds, entries of parameters
    // this version does not know among them.
    juce::String text = header() + "<state><PARAM id=\"notesPerSecond\" value=\"30\"/>";

    for (int i = 0; i < 200; ++i)
        text << "<PARAM id=\"unknown" << i << "\" value=\"1\"/>";

    restore (stateBlock (text + "</state>"));

    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("notesPerSecond")->load(), 30.0f);
}

TEST_F (HostileState, EverySeedOfTheFuzzCorpusIsAState)
{
    const auto files = juce::File (SORVADINE_FUZZ_CORPUS).findChildFiles (juce::File::findFiles, false);
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));

        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("state"));
        EXPECT_GT (xml->getNumChildElements(), 0);
    }
}
