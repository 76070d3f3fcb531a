// SPDX-FileCopyrightText: 2026 The Sorvadine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engine/PluginProcessor.h"
#include "engine/ParameterIds.h"

#include "editor/PluginEditor.h"

namespace
{
    // The instance made last on each thread, for a format's entry point
    // that must find the processor its wrapper has just made.
    thread_local SorvadineAudioProcessor* newestProcessor = nullptr;

    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    Attributes attributesFor (const juce::String& id, bool discrete, bool boolean)
    {
        // ID, display name and label are the same string; nothing is automatable.
        return Attributes().withLabel (id).withAutomatable (false).withMeta (false).withDiscrete (discrete).withBoolean (boolean).withCategory (juce::AudioProcessorParameter::genericParameter);
    }

    std::unique_ptr<Parameter> steppedParameter (const juce::String& id, float start, float end,
                                                 float defaultValue, bool discrete, bool boolean)
    {
        return std::make_unique<Parameter> (juce::ParameterID { id, 0 }, id,
                                            juce::NormalisableRange<float> (start, end, 1.0f, 1.0f),
                                            defaultValue, attributesFor (id, discrete, boolean));
    }

    // value = end * n: the declared start is ignored in both directions, and
    // values are neither snapped nor clamped to the start, so the velocity
    // bounds reach 0 although their declared range starts at 1.
    std::unique_ptr<Parameter> scaledParameter (const juce::String& id, float start, float end,
                                                float defaultValue, bool discrete)
    {
        juce::NormalisableRange<float> range (
            start, end,
            [] (float, float rangeEnd, float normalised)
            { return rangeEnd * normalised; },
            [] (float, float rangeEnd, float value)
            { return value / rangeEnd; },
            [] (float, float, float value)
            { return value; });

        return std::make_unique<Parameter> (juce::ParameterID { id, 0 }, id, range, defaultValue,
                                            attributesFor (id, discrete, false));
    }

    /** Copies a value the host gave for this block; one it did not give
        leaves the default in place. */
    template <typename Value, typename Kept>
    void keepIfGiven (const juce::Optional<Value>& given, Kept& kept)
    {
        if (given)
            kept = *given;
    }

    // The framework's XML parser recurses without limit, both into the
    // entities of a document type declaration and into nested elements; it
    // reads past the end of text that is not valid UTF-8; and a processing
    // instruction after text inside an element sends it into an endless loop.
    // No saved state declares a document type, holds more than a couple of
    // dozen elements or any instruction but the leading declaration, and its
    // text is UTF-8: anything else is refused before it is parsed.
    bool isSafeToParse (const void* data, int sizeInBytes)
    {
        // The block that copyXmlToBinary writes: a 32-bit magic number, the
        // text's 32-bit length, then the text.
        constexpr int lengthOffset = 4;
        constexpr int textOffset = 8;

        if (sizeInBytes <= textOffset)
            return true; // too short to hold any text

        // The text that getXmlFromBinary takes: as long as the length says
        // and the block allows.
        const auto* block = static_cast<const char*> (data);
        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (block + lengthOffset);
        const auto* begin = block + textOffset;
        const auto* end = begin + juce::jmax (0, juce::jmin (sizeInBytes - textOffset, declaredLength));

        static constexpr char doctype[] = "<!doctype", instruction[] = "<?";
        constexpr auto maximumMarkup = 256;

        const auto declaresDoctype = std::search (begin, end, doctype, doctype + sizeof (doctype) - 1,
                                                  [] (char c, char d)
                                                  { return (c | 0x20) == d; })
                                     != end;
        const auto firstMarkup = std::find (begin, end, '<');
        const auto laterInstruction = firstMarkup != end
                                      && std::search (firstMarkup + 1, end, instruction, instruction + 2) != end;

        return ! declaresDoctype
               && ! laterInstruction
               && std::count (begin, end, '<') <= maximumMarkup
               && juce::CharPointer_UTF8::isValidString (begin, (int) (end - begin));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout SorvadineAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (steppedParameter (ParameterIds::noiseGenerationSeed, 0.0f, 2048.0f, 1024.0f, true, false));
    layout.add (scaledParameter (ParameterIds::notesPerSecond, 0.0f, 500.0f, 1.0f, false));
    layout.add (scaledParameter (ParameterIds::noteLength, 0.0f, 10.0f, 1.0f, false));
    layout.add (scaledParameter (ParameterIds::velocityUpperBound, 1.0f, 127.0f, 100.0f, true));
    layout.add (scaledParameter (ParameterIds::velocityLowerBound, 1.0f, 127.0f, 100.0f, true));
    layout.add (steppedParameter (ParameterIds::noteRangeUpperLimit, 1.0f, 127.0f, 84.0f, false, false));
    layout.add (steppedParameter (ParameterIds::noteRangeLowerLimit, 1.0f, 127.0f, 60.0f, false, false));

    for (auto* id : NoteQuantiser::pitchClassIds)
        layout.add (steppedParameter (id, 0.0f, 1.0f, 0.0f, true, true));

    layout.add (steppedParameter (ParameterIds::loadSaveState, 0.0f, 1.0f, 0.0f, true, true));

    return layout;
}

SorvadineAudioProcessor::SorvadineAudioProcessor()
    : AudioProcessor (BusesProperties()),
      parameters (*this, &undoManager, juce::Identifier ("state"), createParameterLayout()),
      sequencer (parameters)
{
    newestProcessor = this;
}

SorvadineAudioProcessor::~SorvadineAudioProcessor()
{
    if (newestProcessor == this)
        newestProcessor = nullptr;
}

SorvadineAudioProcessor* SorvadineAudioProcessor::newestOnThisThread() noexcept
{
    return newestProcessor;
}

const juce::String SorvadineAudioProcessor::getName() const
{
    return "Sorvadine";
}

void SorvadineAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Pending note-offs survive a new prepare: the notes are still sounding.
    sequencer.prepare ((int) sampleRate);

    // The LV2 wrapper prepares once, from its instance's constructor, once
    // it listens for parameter changes.
    announceParameterValues();
}

void SorvadineAudioProcessor::announceParameterValues()
{
    // Only LV2 needs it: VST3 hosts ask the controller for every value.
    if (wrapperType != wrapperType_LV2)
        return;

    // Only the listeners hear of it: the value itself stays as it is, to the
    // last bit, which setting it again would not promise.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void SorvadineAudioProcessor::releaseResources()
{
}

void SorvadineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    sequencer.applySeedIfChanged();

    // The block is as long as the buffer the host passes now, which may be
    // shorter than the length it prepared.
    if (transportPlays())
        sequencer.generateMidi (midiMessages, positionInfo, buffer.getNumSamples());
    else
        sequencer.releasePendingNotes (midiMessages); // no note hangs after the user presses stop
}

void SorvadineAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midiMessages)
{
    // A bypassed plug-in is silent like a stopped one: the notes it started
    // end at once, and the incoming MIDI passes through untouched.
    sequencer.applySeedIfChanged();
    sequencer.releasePendingNotes (midiMessages);
}

bool SorvadineAudioProcessor::transportPlays()
{
    auto* hostPlayHead = getPlayHead();

    // The Standalone program's player has a play head whose transport never
    // runs; there the notes go straight to the chosen MIDI output, as with a
    // host that has no transport at all.
    if (hostPlayHead == nullptr || wrapperType == wrapperType_Standalone)
        return true;

    // A host that gives no position for this block leaves the last one in force.
    if (const auto position = hostPlayHead->getPosition())
        keepPosition (*position);

    return positionInfo.isPlaying;
}

void SorvadineAudioProcessor::keepPosition (const juce::AudioPlayHead::PositionInfo& position)
{
    positionInfo.resetToDefault();

    keepIfGiven (position.getBpm(), positionInfo.bpm);
    if (const auto signature = position.getTimeSignature())
    {
        positionInfo.timeSigNumerator = signature->numerator;
        positionInfo.timeSigDenominator = signature->denominator;
    }
    keepIfGiven (position.getTimeInSamples(), positionInfo.timeInSamples);
    keepIfGiven (position.getTimeInSeconds(), positionInfo.timeInSeconds);
    keepIfGiven (position.getEditOriginTime(), positionInfo.editOriginTime);
    keepIfGiven (position.getPpqPosition(), positionInfo.ppqPosition);
    keepIfGiven (position.getPpqPositionOfLastBarStart(), positionInfo.ppqPositionOfLastBarStart);
    keepIfGiven (position.getFrameRate(), positionInfo.frameRate);
    if (const auto loop = position.getLoopPoints())
    {
        positionInfo.ppqLoopStart = loop->ppqStart;
        positionInfo.ppqLoopEnd = loop->ppqEnd;
    }

    positionInfo.isPlaying = position.getIsPlaying();
    positionInfo.isRecording = position.getIsRecording();
    positionInfo.isLooping = position.getIsLooping();
}

double SorvadineAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SorvadineAudioProcessor::acceptsMidi() const { return true; }
bool SorvadineAudioProcessor::producesMidi() const { return true; }
bool SorvadineAudioProcessor::isMidiEffect() const { return true; }

juce::AudioProcessorEditor* SorvadineAudioProcessor::createEditor()
{
    return new SorvadineAudioProcessorEditor (*this);
}

bool SorvadineAudioProcessor::hasEditor() const { return true; }

int SorvadineAudioProcessor::getNumPrograms() { return 1; }
int SorvadineAudioProcessor::getCurrentProgram() { return 0; }
void SorvadineAudioProcessor::setCurrentProgram (int) {}

// Hosts list the one program by this name; a nameless entry reads as a fault.
const juce::String SorvadineAudioProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String ("Default") : juce::String();
}

void SorvadineAudioProcessor::changeProgramName (int, const juce::String&) {}

void SorvadineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> SorvadineAudioProcessor::readState (const void* data, int sizeInBytes) const
{
    if (data == nullptr || sizeInBytes <= 0 || ! isSafeToParse (data, sizeInBytes))
        return {};

    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return {};

    // The framework's parser lets through some names that it refuses once
    // written out again; kept in the tree, they would make every later save
    // unreadable. Such a state is refused whole.
    if (juce::parseXML (xml->toString()) == nullptr)
        return {};

    return xml;
}

void SorvadineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (const auto xml = readState (data, sizeInBytes))
    {
        auto restored = juce::ValueTree::fromXml (*xml);

        // The tree gives a parameter that the restored state does not
        // mention its default; such a parameter keeps its current value.
        for (const auto& entry : parameters.copyState())
            if (! restored.getChildWithProperty ("id", entry.getProperty ("id")).isValid())
                restored.appendChild (entry.createCopy(), nullptr);

        parameters.replaceState (restored);

        // The host hears of the values that the restore changed, but its own
        // may still differ from the others.
        announceParameterValues();
    }

    // Tell an open editor to re-read its controls; only the raw value changes,
    // so neither the host nor the value tree hears of it.
    parameters.getRawParameterValue (ParameterIds::loadSaveState)->store (1.0f);

    // The editor picks the state up when it paints, but nothing else asks
    // an open window to paint (a compositing desktop sends no expose), so
    // it is asked once, on the message thread.
    triggerAsyncUpdate();
}

void SorvadineAudioProcessor::handleAsyncUpdate()
{
    if (auto* editor = getActiveEditor())
        editor->repaint();
}

bool SorvadineAudioProcessor::isBusesLayoutSupported (const BusesLayout&) const
{
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvadineAudioProcessor();
}
