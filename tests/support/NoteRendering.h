#pragma once

#include "processor/KickProcessor.h"

#include <cstring>

// A note played through a processor, from its current state, to compare two processors'
// output bit for bit.
inline juce::AudioBuffer<float> renderNote (KickProcessor& processor, int numBlocks, int blockSize)
{
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> out (2, numBlocks * blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);

        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, block * blockSize, buffer, c, 0, blockSize);
    }

    return out;
}

// Equal to the bit, NaNs included.
inline bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
