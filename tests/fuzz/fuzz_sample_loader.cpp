// libFuzzer target: KickProcessor::loadSampleFromMemory on arbitrary file bytes. Besides the
// sanitizers' findings, a load must either publish a sample inside the loader's limits or
// change nothing but the status text, and a sample that loads must have taken no more memory
// than a few times its file plus its decoded audio: nothing sized by what a header claims.
#include "FuzzSupport.h"

#include <sanitizer/allocator_interface.h>

namespace
{
// The most bytes that the fuzzing thread held at once in heap blocks during the load, counted
// through the sanitizer's allocation hooks. Other threads (the framework's timer) are not
// counted.
thread_local bool measuring = false;
thread_local juce::int64 heldBytes = 0;
thread_local juce::int64 mostHeldBytes = 0;

void onAllocation (const volatile void*, size_t size)
{
    if (measuring)
    {
        heldBytes += (juce::int64) size;
        mostHeldBytes = juce::jmax (mostHeldBytes, heldBytes);
    }
}

void onRelease (const volatile void* block)
{
    if (measuring)
        heldBytes -= (juce::int64) __sanitizer_get_allocated_size (block);
}

// The file bytes, the copy with repaired metadata, a chunk read whole and the metadata text
// made of it; the decoders' fixed working memory (the FLAC reader's, for 8 channels of the
// largest blocks, is the most).
constexpr juce::int64 bytesPerFileByte = 4;
constexpr juce::int64 fixedBytes = 16 * 1024 * 1024;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuceOnce();
    __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    KickProcessor processor;
    fuzz::prepare (processor);

    const juce::MemoryBlock input (data, size);

    heldBytes = mostHeldBytes = 0;
    measuring = true;
    const bool loaded = processor.loadSampleFromMemory (input, "fuzz.wav", "/fuzz/fuzz.wav");
    measuring = false;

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

        const auto audioBytes = (juce::int64) channels * frames * (juce::int64) sizeof (float);
        THUDWELL_FUZZ_CHECK (mostHeldBytes <= bytesPerFileByte * (juce::int64) size + audioBytes + fixedBytes);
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
