// libFuzzer target: KickProcessor::setStateInformation on arbitrary blocks, as a host or a
// damaged project file could hand them over. Besides the sanitizers' findings:
// - a rejected block changes nothing; an accepted one changes the sample generation exactly
//   once and leaves one of the two outcomes' status texts;
// - every parameter ends finite and in range;
// - what an accepted restore leaves saves and restores again into the same parameters and sample.
#include "FuzzSupport.h"

#include <limits>
#include <vector>

namespace
{
struct Snapshot
{
    std::vector<float> values;
    bool hasSample = false;
    juce::String name, path;
    juce::MemoryBlock fileData;

    explicit Snapshot (KickProcessor& processor)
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
        return parts.joinIntoString (" ")
               + (hasSample ? " sample \"" + name + "\" \"" + path + "\" " + juce::String ((juce::int64) fileData.getSize()) + " bytes" : " no sample");
    }

    bool operator== (const Snapshot& other) const
    {
        return values == other.values && hasSample == other.hasSample && name == other.name && path == other.path
               && fuzz::sameBytes (fileData, other.fileData);
    }
};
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
    const auto statusBefore = processor.getStatusMessage();

    processor.setStateInformation (data, (int) size);

    const auto generation = processor.sampleGeneration.load();
    const auto status = processor.getStatusMessage();
    THUDWELL_FUZZ_CHECK (generation == 0 || generation == 1);
    fuzz::expectParametersInRange (processor);

    if (generation == 0)
    {
        THUDWELL_FUZZ_CHECK (status == statusBefore);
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

    fuzz::expectFinitePlayback (processor);

    if (generation == 1)
    {
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);

        KickProcessor again;
        fuzz::prepare (again);
        again.setStateInformation (saved.getData(), (int) saved.getSize());
        THUDWELL_FUZZ_CHECK (again.sampleGeneration.load() == 1);
        const Snapshot first (processor), second (again);
        if (! (first == second))
            std::fprintf (stderr, "restored:   %s\nrestored again: %s\n", first.describe().toRawUTF8(), second.describe().toRawUTF8());
        THUDWELL_FUZZ_CHECK (first == second);
    }

    return 0;
}
