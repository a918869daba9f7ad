#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The bytes of a 32-bit float WAV file holding the given audio, written by the framework's own
// writer, as a sample file on disk would hold them.
inline juce::MemoryBlock makeWavBytes (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream, sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}

// A buffer whose every channel holds the same constant value.
inline juce::AudioBuffer<float> constantAudio (int channels, int frames, float value)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), value, frames);
    return audio;
}
