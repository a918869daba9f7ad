// libFuzzer target: KickProcessor::loadSampleFromMemory on arbitrary file bytes. Besides the
// sanitizers' findings, a load must either publish a sample inside the loader's limits or
// change nothing but the status text.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuceOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    KickProcessor processor;
    fuzz::prepare (processor);

    const juce::MemoryBlock input (data, size);
    const bool loaded = processor.loadSampleFromMemory (input, "fuzz.wav", "/fuzz/fuzz.wav");
    const auto sample = processor.getCurrentSample();
    const auto status = processor.getStatusMessage();

    if (loaded)
    {
        THUDWELL_FUZZ_CHECK (processor.sampleGeneration.load() == 1);
        THUDWELL_FUZZ_CHECK (status == "Loaded: fuzz.wav");
        THUDWELL_FUZZ_CHECK (sample != nullptr);
        THUDWELL_FUZZ_CHECK (sample->name == "fuzz.wav" && sample->path == "/fuzz/fuzz.wav");
        THUDWELL_FUZZ_CHECK (fuzz::sameBytes (sample->fileData, input));

        const auto channels = sample->buffer.getNumChannels();
        const auto frames = sample->buffer.getNumSamples();
        THUDWELL_FUZZ_CHECK (channels == 1 || channels == 2);
        THUDWELL_FUZZ_CHECK (sample->sampleRate > 0.0);
        THUDWELL_FUZZ_CHECK (frames >= 2 && frames <= 10000000);
        THUDWELL_FUZZ_CHECK ((double) frames <= 30.0 * sample->sampleRate);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                THUDWELL_FUZZ_CHECK (std::isfinite (sample->buffer.getSample (c, i)));
    }
    else
    {
        THUDWELL_FUZZ_CHECK (processor.sampleGeneration.load() == 0);
        THUDWELL_FUZZ_CHECK (sample == nullptr);
        THUDWELL_FUZZ_CHECK (status == "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds"
                             || status == "Audio decoding error");
    }

    fuzz::expectFinitePlayback (processor);
    return 0;
}
