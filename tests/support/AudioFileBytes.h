#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The bytes of an audio file holding the given audio, written by the framework's own writer
// for that format, as a sample file on disk would hold them. Empty when the writer refuses
// the combination of rate, channels and bits.
inline juce::MemoryBlock encodeAudio (juce::AudioFormat& format,
                                      const juce::AudioBuffer<float>& audio,
                                      double sampleRate,
                                      int bitsPerSample,
                                      int quality = 0)
{
    juce::MemoryBlock bytes;
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, quality));
    if (writer == nullptr)
        return {};

    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    writer.reset(); // completes the header
    return bytes;
}

// A 32-bit float WAV by default.
inline juce::MemoryBlock makeWavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32)
{
    juce::WavAudioFormat wav;
    return encodeAudio (wav, audio, sampleRate, bitsPerSample);
}

// A buffer whose every channel holds the same constant value.
inline juce::AudioBuffer<float> constantAudio (int channels, int frames, float value)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), value, frames);
    return audio;
}
