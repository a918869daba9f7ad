#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <utility>

// One decoded kick sample. Built whole by the loader and never changed once published, so
// every holder reads it without a lock.
struct KickSample
{
    static constexpr int overviewColumns = 600;

    // (minimum, maximum) per drawing column.
    using Overview = std::array<std::pair<float, float>, overviewColumns>;

    juce::AudioBuffer<float> buffer;
    double sampleRate = 0.0;
    juce::String name;
    juce::String path;
    juce::MemoryBlock fileData;
    Overview overview {};
};

// The waveform view's drawing table: each column spans its share of the frames, and its pair
// starts at (0, 0) so that minimum <= 0 <= maximum. Both channels share one pair.
KickSample::Overview buildOverview (const juce::AudioBuffer<float>& buffer);
