#include "processor/KickProcessor.h"

#include "processor/InputGuards.h"
#include "processor/Platform.h"
#include "processor/StateBlock.h"

#include <cmath>

// The state that the host keeps: the save, and the restore of parameters and sample.
namespace
{
constexpr int maxEmbeddedAudioChars = 100000000;

// Far beyond the largest state that the save writes (about 89.5 million characters).
constexpr size_t maxStateTextBytes = 128u * 1024u * 1024u;

const juce::String noSampleRestoredStatus { "Choose a folder: no sample was restored" };

// The framework's tree builder decodes "base64:" attributes into blocks of whatever size
// their text announces; a saved state never has them.
void removeBase64Attributes (juce::XmlElement& element)
{
    for (int i = element.getNumAttributes(); --i >= 0;)
        if (element.getAttributeName (i).startsWith ("base64:"))
            element.removeAttribute (element.getAttributeName (i));

    for (auto* child : element.getChildIterator())
        removeBase64Attributes (*child);
}

int countElements (const juce::ValueTree& tree)
{
    int count = 1;
    for (const auto& child : tree)
        count += countElements (child);
    return count;
}

// A saved value given as text must read as a number: "abc" would otherwise restore as 0,
// and "nan" or "inf" as values that the filters cannot take. (Not strtod: it follows the
// host's locale.)
bool isFiniteNumber (const juce::var& value)
{
    if (value.isString())
    {
        // The framework's number reader overflows an int on an exponent of ten digits, so
        // the text is held to what a saved number looks like before it reads it.
        const auto text = value.toString().trim();
        const auto exponentDigits = text.fromFirstOccurrenceOf ("e", false, true).removeCharacters ("+-").length();
        return text.length() <= 40 && exponentDigits <= 4 && text.containsAnyOf ("0123456789")
               && text.containsOnly ("0123456789+-.eE") && std::isfinite (text.getDoubleValue());
    }

    return (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()) && std::isfinite ((double) value);
}

// The tree that a restore installs: the root "Thudwell" and one PARAM child per parameter, in
// the live tree's order, each holding only its "id" and, as a number, the "value" that the
// framework would have read from the block's tree (that of the last child of any type naming
// the parameter). A parameter that the block lacks, or gives a value that is not a finite
// number, takes its default rather than keeping what it had. Nothing else of the block stays,
// so the next save writes the format's own block whatever this one carried.
juce::ValueTree ownParameterTree (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& restored)
{
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };
    juce::ValueTree own (StateBlock::rootType);

    for (const auto& live : parameters.copyState())
    {
        const auto id = live.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        juce::var value;
        for (const auto& saved : restored)
            if (saved.getProperty (idProperty).toString() == id)
                value = saved.getProperty (valueProperty);

        const auto number = isFiniteNumber (value) ? (double) value : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
        own.appendChild (juce::ValueTree (live.getType(), { { idProperty, id }, { valueProperty, number } }), nullptr);
    }

    return own;
}

// The tree hands a parameter its restored value only when that differs from the one it holds
// already, and a switch that a host set to 0.86 holds 1 there while it reports 0.86: without
// this the host would read back a value that the block never held.
void reportRestoredValues (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* parameter : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto restored = ranged->convertTo0to1 (parameters.getRawParameterValue (ranged->getParameterID())->load());
            if (ranged->getValue() != restored)
                ranged->setValueNotifyingHost (restored);
        }
    }
}
}

void KickProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    std::shared_ptr<KickSample> sample;
    {
        const juce::ScopedLock lock (audioLock);
        sample = currentSample;
    }

    try
    {
        StateBlock::write (state, sample.get(), true, destData);
    }
    catch (...)
    {
        // Out of memory for the embedded bytes: the name and path still let a restore find
        // the file, which beats giving the host no state at all.
        destData.reset();
        StateBlock::write (state, sample.get(), false, destData);
    }
}

// With every restored name and path held to StateBlock::maxTextCharacters, the largest block
// that the save can write stays within what the restore reads: the text of a 64 MiB file with
// its count, a name and a path escaped six characters for one, and the parameters' markup.
static_assert (9 + ((size_t) KickProcessor::maxSampleFileBytes * 8 + 5) / 6 + 2 * 6 * (size_t) StateBlock::maxTextCharacters + 65536
               < maxStateTextBytes);
static_assert (2 * StateBlock::maxTextCharacters <= InputGuards::XmlLimits {}.maxReferences);

void KickProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const char* text = nullptr;
    size_t textLength = 0;

    if (! StateBlock::textOf (data, sizeInBytes, text, textLength) || textLength > maxStateTextBytes
        || ! InputGuards::isWellFormedUtf8 (text, textLength)
        || ! InputGuards::xmlTextWithinLimits (text, textLength, {}))
        return;

    juce::String sampleName, samplePath, audioData;
    juce::ValueTree restored;

    try
    {
        auto xml = getXmlFromBinary (data, sizeInBytes);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (StateBlock::rootType.toString())
            || ! InputGuards::xmlTreeWithinLimits (*xml, {}))
            return;

        removeBase64Attributes (*xml);
        restored = juce::ValueTree::fromXml (*xml);
    }
    catch (...)
    {
        return;
    }

    if (! restored.isValid())
        return;

    // Out of memory while rebuilding the tree: the parameters stay as they were.
    try
    {
        sampleName = restored.getProperty (StateBlock::sampleName).toString();
        samplePath = restored.getProperty (StateBlock::samplePath).toString();
        audioData = restored.getProperty (StateBlock::audioData).toString();

        // A name or path that the next save could not write back refuses the block whole, as
        // does a tree far larger than the one a save writes.
        if (! StateBlock::isSavableText (sampleName) || ! StateBlock::isSavableText (samplePath)
            || countElements (restored) > InputGuards::XmlLimits {}.maxElements)
            return;

        parameters.replaceState (ownParameterTree (parameters, restored));
    }
    catch (...)
    {
        return;
    }

    reportRestoredValues (*this, parameters);

    juce::MemoryBlock bytes;
    bool decoded = false;

    if (audioData.isNotEmpty() && audioData.length() < maxEmbeddedAudioChars)
    {
        try
        {
            decoded = InputGuards::decodeBase64Block (audioData, (size_t) maxSampleFileBytes, bytes);
        }
        catch (...)
        {
            decoded = false; // no memory for the bytes: the saved path is tried instead
        }
    }

    // The text (up to 89 MB) is not needed any more: free it before the audio is decoded.
    audioData = {};

    bool loaded = decoded && loadSampleFromMemory (std::move (bytes), sampleName, samplePath);

    // A relative or foreign path would resolve against the host's working directory.
    if (! loaded && Platform::isAbsolutePath (samplePath))
        loaded = loadSampleFile (juce::File (samplePath));

    {
        const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
        const juce::ScopedLock lock (audioLock);
        toneChain.prepare (rate, readToneSettings());
        stereoStage.prepare (rate, readStereoSettings());
    }

    if (! loaded)
    {
        std::shared_ptr<KickSample> removed;
        replaceCurrentSample (removed);
        setStatusMessage (noSampleRestoredStatus);
    }
}
