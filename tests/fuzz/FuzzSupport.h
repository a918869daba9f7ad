#pragma once

#include "processor/KickProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Shared by the fuzz targets: a broken expectation aborts, which libFuzzer reports as a crash
// and saves as a reproducer, just as it does for a sanitizer report.
#define THUDWELL_FUZZ_CHECK(condition)                                                                \
    do                                                                                                \
    {                                                                                                 \
        if (! (condition))                                                                            \
        {                                                                                             \
            std::fprintf (stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (false)

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace fuzz
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

// The processor's parameter tree starts a timer, which needs the framework's message
// manager; the fuzzer's main thread plays the message thread. Never destroyed: libFuzzer
// leaves through exit().
inline void initialiseJuceOnce()
{
    static auto* juce = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juce);
}

inline void prepare (KickProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (hostRate, blockSize);
    processor.prepareToPlay (hostRate, blockSize);
}

// The framework's comparison passes null to memcmp for two empty blocks.
inline bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.isEmpty() || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// Plays a note and a preview through whatever was loaded. The output must be finite unless
// the sample itself holds magnitudes near the 32-bit float limit: a float file may hold
// anything up to 3.4e38, and two voices of such a sample overflow by plain arithmetic.
inline void expectFinitePlayback (KickProcessor& processor)
{
    constexpr float plausiblePeak = 1.0e6f; // full scale is 1

    bool requireFinite = true;
    if (auto sample = processor.getCurrentSample())
        for (int c = 0; c < sample->buffer.getNumChannels(); ++c)
            requireFinite = requireFinite && sample->buffer.getMagnitude (c, 0, sample->buffer.getNumSamples()) <= plausiblePeak;

    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 3);
    processor.previewRequested = true;

    for (int block = 0; block < 2; ++block)
    {
        processor.processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels() && requireFinite; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                THUDWELL_FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)));
    }
}

// Every parameter holds a finite value inside its own range.
inline void expectParametersInRange (KickProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        THUDWELL_FUZZ_CHECK (ranged != nullptr);
        const auto normalised = ranged->getValue();
        THUDWELL_FUZZ_CHECK (normalised >= 0.0f && normalised <= 1.0f);

        const auto raw = processor.parameters.getRawParameterValue (ranged->getParameterID())->load();
        const auto& range = ranged->getNormalisableRange();
        THUDWELL_FUZZ_CHECK (std::isfinite (raw) && raw >= range.start && raw <= range.end);
    }
}
}
