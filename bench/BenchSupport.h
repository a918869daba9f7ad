#pragma once

#include "processor/KickProcessor.h"
#include "processor/KickVoice.h"
#include "support/AudioFileBytes.h"
#include "support/KickProcessorTestAccess.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench
{
constexpr double hostRate = 48000.0;
constexpr int blockFrames = 512;

// Per-frame figures for a benchmark whose every iteration handles `framesPerIteration` frames:
// "frames/s" from the items counter, and "ns_per_frame" printed in seconds with an SI prefix
// (for example 12.3n).
inline void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * framesPerIteration);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) framesPerIteration,
                                                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The median of per-turn figures: a turn that another process interrupted stands out and is
// left aside.
inline double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) (values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Seconds of audio at `rate` per second of CPU time: the real-time factor.
inline void reportRealTimeFactor (benchmark::State& state, int framesPerIteration, double rate)
{
    state.counters["rtf"] = benchmark::Counter ((double) framesPerIteration / rate,
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// A kick-like stereo sound: a falling sine sweep with a click, decaying; the right channel is
// phase-shifted so that the side signal is not zero and the stereo stage has work to do.
inline juce::AudioBuffer<float> makeKick (int frames, double rate, int channels = 2)
{
    juce::AudioBuffer<float> audio (channels, frames);
    uint32_t noise = 12345u;

    for (int c = 0; c < channels; ++c)
    {
        auto* data = audio.getWritePointer (c);
        double phase = 0.0;

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            const double hz = 45.0 + 110.0 * std::exp (-t * 25.0);
            phase += juce::MathConstants<double>::twoPi * hz / rate;
            noise = noise * 1664525u + 1013904223u;
            const double click = ((double) (noise >> 8) / 8388608.0 - 1.0) * std::exp (-t * 400.0) * 0.3;
            const double body = std::sin (phase + c * 0.4) * std::exp (-t * 3.0);
            data[i] = (float) ((body + click) * 0.8);
        }
    }

    return audio;
}

// The note of voice `index` in the eight-voice pattern: notes 56 to 63 around the sample's own
// pitch at 60, so that the framework's sampler can be sent the very same notes.
inline int patternNote (int index) { return 56 + index; }

// Eight voices, all playing and none choking: the most rendering work the voices can have.
// The start positions lie between frames, so that every voice interpolates, even at note 60.
inline void armVoice (KickVoice& voice, int index)
{
    voice = {};
    voice.active = true;
    voice.increment = std::pow (2.0, (patternNote (index) - 60) / 12.0);
    voice.position = (double) index * 997.25 + 0.5;
    voice.age = 100;
    voice.length = 1 << 30; // never reached: keepVoicesSounding rewinds the voice first
    voice.fadeOutSamples = 960;
    voice.fadeInSamples = 14;
    voice.gain = 0.7f;
}

inline void armVoices (KickVoices& voices)
{
    for (int v = 0; v < numKickVoices; ++v)
        armVoice (voices[(size_t) v], v);
}

// Called before each block: rewinds a voice that would reach the sample's end within the block,
// so that all eight keep sounding however many blocks run. A few comparisons per block.
inline void keepVoicesSounding (KickVoices& voices, int sampleFrames, int framesAhead)
{
    for (int v = 0; v < numKickVoices; ++v)
    {
        auto& voice = voices[(size_t) v];
        if (! voice.active || voice.position + voice.increment * (framesAhead + 1) >= sampleFrames - 1)
            armVoice (voice, v);
    }
}

// The largest sample the loader takes: exactly 67,108,864 bytes (64 MiB) holding 10,000,000
// frames of 24-bit stereo at 384 kHz (26 s, under the 30 s limit). The audio is 60,000,000
// bytes; a JUNK chunk before it fills the file to the byte limit. Written directly because the
// framework's writer has no way to pad a file.
inline bool writeLargestSample (const juce::File& file)
{
    constexpr uint32_t fileBytes = 67108864;
    constexpr uint32_t frames = 10000000;
    constexpr uint32_t channels = 2;
    constexpr uint32_t bytesPerSample = 3;
    constexpr uint32_t rate = 384000;
    constexpr uint32_t dataBytes = frames * channels * bytesPerSample;
    constexpr uint32_t headerBytes = 12 + (8 + 16) + 8 + 8; // RIFF, fmt, JUNK header, data header
    constexpr uint32_t junkBytes = fileBytes - dataBytes - headerBytes;
    static_assert (junkBytes % 2 == 0, "chunks must stay word-aligned");

    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;

    const auto tag = [&out] (const char* t)
    { out.write (t, 4); };

    tag ("RIFF");
    out.writeInt ((int) (fileBytes - 8));
    tag ("WAVE");
    tag ("fmt ");
    out.writeInt (16);
    out.writeShort (1); // PCM
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) (rate * channels * bytesPerSample));
    out.writeShort ((short) (channels * bytesPerSample));
    out.writeShort ((short) (bytesPerSample * 8));
    tag ("JUNK");
    out.writeInt ((int) junkBytes);
    out.writeRepeatedByte (0, junkBytes);
    tag ("data");
    out.writeInt ((int) dataBytes);

    // A decaying 50 Hz tone, so that the decoded sample is plausible audio rather than silence.
    std::vector<char> chunk;
    constexpr uint32_t framesPerChunk = 65536;
    chunk.resize (framesPerChunk * channels * bytesPerSample);

    for (uint32_t first = 0; first < frames; first += framesPerChunk)
    {
        const auto count = juce::jmin (framesPerChunk, frames - first);
        auto* p = chunk.data();

        for (uint32_t i = 0; i < count; ++i)
        {
            const double t = (first + i) / (double) rate;
            const auto value = (int32_t) (std::sin (t * 314.159) * std::exp (-t * 0.2) * 6000000.0);

            for (uint32_t c = 0; c < channels; ++c)
            {
                *p++ = (char) (value & 0xff);
                *p++ = (char) ((value >> 8) & 0xff);
                *p++ = (char) ((value >> 16) & 0xff);
            }
        }

        out.write (chunk.data(), count * channels * bytesPerSample);
    }

    out.flush();
    return out.getStatus().wasOk() && file.getSize() == (juce::int64) fileBytes;
}

// Switches every stage on with settings away from neutral: EQ, transient shaper, stereo-to-mono
// partly (width 0.6) and bass-mono.
inline void setAllStagesOn (KickProcessor& processor)
{
    const auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set ("eqOn", 1.0f);
    set ("transientOn", 1.0f);
    set ("attack", 6.0f);
    set ("sustain", -4.0f);
    set ("lowDb", 4.0f);
    set ("midDb", -5.0f);
    set ("midQ", 2.0f);
    set ("highDb", 3.0f);
    set ("stereoMono", 40.0f);
    set ("bassMonoOn", 1.0f);
    set ("bassMonoHz", 150.0f);
    set ("gain", -3.0f);
}

// A processor as a host runs it at 48 kHz, with the 2 s kick loaded and the eight voices of the
// pattern sounding (set directly: note-ons would choke all but the newest). `allStages` switches
// every stage on; otherwise the parameters keep their defaults, with the tone and stereo stages
// off.
struct SoundingProcessor
{
    std::unique_ptr<KickProcessor> processor = std::make_unique<KickProcessor>();
    juce::AudioBuffer<float> kick = makeKick (96000, hostRate);
    int sampleFrames = 0;

    bool start (bool allStages, int maximumBlockFrames)
    {
        processor->setRateAndBufferSizeDetails (hostRate, maximumBlockFrames);
        processor->prepareToPlay (hostRate, maximumBlockFrames);
        if (! processor->loadSampleFromMemory (makeWavBytes (kick, hostRate, 32), "kick.wav", "/tmp/kick.wav"))
            return false;

        if (allStages)
            setAllStagesOn (*processor);

        processor->prepareToPlay (hostRate, maximumBlockFrames);
        sampleFrames = processor->getCurrentSample()->buffer.getNumSamples();
        armVoices (KickProcessorTestAccess::voices (*processor));
        return true;
    }

    // One host block, the editor taking every spectrum block.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        keepVoicesSounding (KickProcessorTestAccess::voices (*processor), sampleFrames, buffer.getNumSamples());
        processor->processBlock (buffer, midi);
        processor->spectrumFifo.readyFlag.store (false, std::memory_order_release);
    }
};
} // namespace bench
