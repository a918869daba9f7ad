// libFuzzer target: KickProcessor::setStateInformation on arbitrary blocks, as a host or a
// damaged project file could hand them over. Besides the sanitizers' findings:
// - a rejected block changes nothing; an accepted one changes the sample generation exactly
//   once and leaves one of the two outcomes' status texts;
// - every parameter ends finite and in range;
// - after an accepted restore, and again after a sample has been loaded on top of it, the save
//   writes the format's own block, which restores into a fresh processor, with no sample file
//   on disk, the same parameters, sample, name, path and status, and plays a note bit for bit
//   the same.
#include "FuzzSupport.h"
#include "support/AudioFileBytes.h"
#include "support/NoteRendering.h"

#include <limits>
#include <vector>

namespace
{
struct Snapshot
{
    std::vector<float> values;
    bool hasSample = false;
    juce::String name, path, status;
    juce::MemoryBlock fileData;

    explicit Snapshot (KickProcessor& processor)
        : status (processor.getStatusMessage())
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values.push_back (processor.parameters.getRawParameterValue (ranged->getParameterID())->load());

        if (auto sample = processor.getCurrentSample())
        {
            hasSample = true;
            name = sample->name;
            path = sample->path;
            fileData = sample->fileData;
        }
    }

    juce::String describe() const
    {
        juce::StringArray parts;
        for (auto value : values)
            parts.add (juce::String (value, 9));
        return parts.joinIntoString (" ") + " \"" + status + "\""
               + (hasSample ? " sample \"" + name + "\" \"" + path + "\" " + juce::String ((juce::int64) fileData.getSize()) + " bytes" : " no sample");
    }

    bool operator== (const Snapshot& other) const
    {
        return values == other.values && hasSample == other.hasSample && name == other.name && path == other.path
               && status == other.status && fuzz::sameBytes (fileData, other.fileData);
    }
};

// Loaded after an accepted restore, from a path where no file is.
const juce::MemoryBlock& laterSample()
{
    static const juce::MemoryBlock bytes = []
    {
        juce::AudioBuffer<float> audio (2, 2400);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto value = (float) (0.8 * std::exp (-i / 600.0) * std::sin (0.008 * i));
            audio.setSample (0, i, value);
            audio.setSample (1, i, 0.5f * value);
        }
        return makeWavBytes (audio, 44100.0, 24);
    }();
    return bytes;
}

// Root "Thudwell", the three sample attributes in order exactly when there is a sample, and
// one PARAM per parameter holding its id and value only.
bool isTheFormatsOwnBlock (const juce::MemoryBlock& block, KickProcessor& processor, const Snapshot& saved)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr || xml->getTagName() != "Thudwell")
        return false;

    if (saved.hasSample)
    {
        if (xml->getNumAttributes() != 3 || xml->getAttributeName (0) != "sampleName" || xml->getAttributeName (1) != "samplePath"
            || xml->getAttributeName (2) != "audioData" || xml->getAttributeValue (0) != saved.name || xml->getAttributeValue (1) != saved.path
            || xml->getAttributeValue (2) != saved.fileData.toBase64Encoding())
            return false;
    }
    else if (xml->getNumAttributes() != 0)
    {
        return false;
    }

    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName() != "PARAM" || child->getNumAttributes() != 2 || ! child->hasAttribute ("value")
            || child->getNumChildElements() != 0)
            return false;
        ids.addIfNotAlreadyThere (child->getStringAttribute ("id"));
    }

    for (const auto& id : ids)
        if (processor.parameters.getParameter (id) == nullptr)
            return false;

    return ids.size() == xml->getNumChildElements() && ids.size() == processor.getParameters().size();
}

void expectSaveRestoresTheSame (KickProcessor& processor)
{
    const Snapshot first (processor);
    const auto note = renderNote (processor, 3, fuzz::blockSize);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    THUDWELL_FUZZ_CHECK (isTheFormatsOwnBlock (saved, processor, first));

    KickProcessor again;
    fuzz::prepare (again);
    again.setStateInformation (saved.getData(), (int) saved.getSize());
    THUDWELL_FUZZ_CHECK (again.sampleGeneration.load() == 1);

    const Snapshot second (again);
    if (! (first == second))
        std::fprintf (stderr, "restored:       %s\nrestored again: %s\n", first.describe().toRawUTF8(), second.describe().toRawUTF8());
    THUDWELL_FUZZ_CHECK (first == second);
    THUDWELL_FUZZ_CHECK (sameBits (renderNote (again, 3, fuzz::blockSize), note));
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuceOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    KickProcessor processor;
    fuzz::prepare (processor);

    const Snapshot before (processor);

    processor.setStateInformation (data, (int) size);

    const auto generation = processor.sampleGeneration.load();
    const auto status = processor.getStatusMessage();
    THUDWELL_FUZZ_CHECK (generation == 0 || generation == 1);
    fuzz::expectParametersInRange (processor);

    if (generation == 0)
    {
        const Snapshot after (processor);
        if (! (after == before))
            std::fprintf (stderr, "before: %s\nafter:  %s\n", before.describe().toRawUTF8(), after.describe().toRawUTF8());
        THUDWELL_FUZZ_CHECK (after == before);
    }
    else if (auto sample = processor.getCurrentSample())
    {
        THUDWELL_FUZZ_CHECK (status == "Loaded: " + sample->name);
    }
    else
    {
        THUDWELL_FUZZ_CHECK (status == "Choose a folder: no sample was restored");
    }

    if (generation == 1)
    {
        expectSaveRestoresTheSame (processor);

        KickProcessor loaded;
        fuzz::prepare (loaded);
        loaded.setStateInformation (data, (int) size);
        THUDWELL_FUZZ_CHECK (loaded.loadSampleFromMemory (laterSample(), "Later Kick.wav", "/nonexistent/thudwell-fuzz/Later Kick.wav"));
        expectSaveRestoresTheSame (loaded);
    }

    fuzz::expectFinitePlayback (processor);
    return 0;
}
