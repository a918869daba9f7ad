/*
 * Scans the sample column by column and channel by channel, keeping the lowest and highest value
 * found in each column's stretch of frames.
 */
#include "processor/KickSample.h"

KickSample::Overview buildOverview (const juce::AudioBuffer<float>& buffer)
{
    KickSample::Overview overview {};

    // 64-bit products: column x frames reaches 6e9 for the longest samples.
    const auto numFrames = (juce::int64) buffer.getNumSamples();
    const auto numColumns = (juce::int64) KickSample::overviewColumns;
    const auto numChannels = buffer.getNumChannels();

    for (int column = 0; column < KickSample::overviewColumns; ++column)
    {
        // From 600 frames up, each column ends where the next begins: 1000 frames give column 1
        // frames 1 and 2, column 2 frames 3 and 4.
        const auto first = (juce::int64) column * numFrames / numColumns;
        const auto next = (juce::int64) (column + 1) * numFrames / numColumns;

        // Short samples give every column at least its first frame.
        auto end = next < first + 1 ? first + 1 : next;
        // Matters for an empty buffer: first 0 and end 1 fall back to end 0, so nothing is read.
        end = end > numFrames ? numFrames : end;

        auto minimum = 0.0f;
        auto maximum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* data = buffer.getReadPointer (channel);

            for (auto i = first; i < end; ++i)
            {
                const auto value = data[i];

                if (value < minimum)
                    minimum = value;

                if (value > maximum)
                    maximum = value;
            }
        }

        overview[(size_t) column] = { minimum, maximum };
    }

    return overview;
}
