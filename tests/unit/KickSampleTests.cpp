#include "processor/KickSample.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
juce::AudioBuffer<float> makeMono (const std::vector<float>& values)
{
    juce::AudioBuffer<float> buffer (1, (int) values.size());

    for (int i = 0; i < (int) values.size(); ++i)
        buffer.setSample (0, i, values[(size_t) i]);

    return buffer;
}

void expectColumn (const KickSample::Overview& overview, int column, float minimum, float maximum)
{
    SCOPED_TRACE (testing::Message() << "column " << column);
    EXPECT_EQ (overview[(size_t) column].first, minimum);
    EXPECT_EQ (overview[(size_t) column].second, maximum);
}
} // namespace

TEST (KickSampleOverview, TwoFramesSplitTheColumnsInHalves)
{
    const auto overview = buildOverview (makeMono ({ 0.25f, -0.5f }));

    for (int column = 0; column < 300; ++column)
        expectColumn (overview, column, 0.0f, 0.25f);

    for (int column = 300; column < 600; ++column)
        expectColumn (overview, column, -0.5f, 0.0f);
}

TEST (KickSampleOverview, ShortSampleColumnsEachHoldOneFrame)
{
    // N = 7: column b holds frame floor(7b / 600), so frame 1 starts at column 86 and frame 6
    // at column 515; frames alternate in sign to show which one a column read.
    const std::vector<float> values { 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f, 0.7f };
    const auto overview = buildOverview (makeMono (values));

    expectColumn (overview, 0, 0.0f, 0.1f);
    expectColumn (overview, 85, 0.0f, 0.1f);
    expectColumn (overview, 86, -0.2f, 0.0f);
    expectColumn (overview, 514, -0.6f, 0.0f);
    expectColumn (overview, 515, 0.0f, 0.7f);
    expectColumn (overview, 599, 0.0f, 0.7f);
}

TEST (KickSampleOverview, ColumnsCoverTheirOwnFramesOnly)
{
    // Every frame gets a value unique to it, so a column reading a neighbour's frame shows.
    struct Case
    {
        int numFrames;
        int framesPerColumn;
    };

    for (const auto& c : { Case { 600, 1 }, Case { 1200, 2 }, Case { 1800, 3 } })
    {
        SCOPED_TRACE (testing::Message() << "N = " << c.numFrames);

        std::vector<float> values ((size_t) c.numFrames);

        // Within a column: first frame positive, later frames negative and smaller in size.
        for (int i = 0; i < c.numFrames; ++i)
        {
            const auto column = i / c.framesPerColumn;
            const auto within = i % c.framesPerColumn;
            values[(size_t) i] = within == 0 ? (float) (column + 1) / 1024.0f
                                             : -(float) (column + 1) / (2048.0f * (float) within);
        }

        const auto overview = buildOverview (makeMono (values));

        for (int column = 0; column < 600; ++column)
        {
            const auto top = (float) (column + 1) / 1024.0f;
            const auto bottom = c.framesPerColumn == 1 ? 0.0f : -(float) (column + 1) / 2048.0f;
            expectColumn (overview, column, bottom, top);
        }
    }
}

TEST (KickSampleOverview, PairsAlwaysIncludeZero)
{
    // 1,000 frames: columns of one or two frames.
    std::vector<float> positive (1000);
    std::vector<float> negative (1000);

    for (size_t i = 0; i < positive.size(); ++i)
    {
        positive[i] = 0.1f + 0.0005f * (float) i;
        negative[i] = -positive[i];
    }

    const auto up = buildOverview (makeMono (positive));
    const auto down = buildOverview (makeMono (negative));

    for (size_t column = 0; column < 600; ++column)
    {
        SCOPED_TRACE (testing::Message() << "column " << column);
        EXPECT_EQ (up[column].first, 0.0f);
        EXPECT_GE (up[column].second, 0.1f);
        EXPECT_EQ (down[column].second, 0.0f);
        EXPECT_LE (down[column].first, -0.1f);
    }

    // Column 599 spans frames 998 and 999: the larger one wins.
    EXPECT_EQ (up[599].second, positive[999]);
    EXPECT_EQ (down[599].first, negative[999]);
}

TEST (KickSampleOverview, StereoChannelsShareOnePair)
{
    // Left carries only the positive excursions, right only the negative ones, with different
    // sizes, so each pair must take its minimum from one channel and its maximum from the other.
    juce::AudioBuffer<float> buffer (2, 1200);

    for (int i = 0; i < 1200; ++i)
    {
        buffer.setSample (0, i, i % 2 == 0 ? 0.5f : 0.25f);
        buffer.setSample (1, i, i % 2 == 0 ? -0.125f : -0.75f);
    }

    const auto overview = buildOverview (buffer);

    for (int column = 0; column < 600; ++column)
        expectColumn (overview, column, -0.75f, 0.5f);
}

TEST (KickSampleOverview, LongestSampleBoundsAreExact)
{
    // 10,000,000 frames: column x N overflows 32 bits from column 215 on. Markers on the frames
    // either side of the hand-computed bounds s(1) = 16,666, s(599) = 9,983,333 and e(599) = N.
    constexpr int numFrames = 10'000'000;
    juce::AudioBuffer<float> buffer (1, numFrames);
    buffer.clear();

    auto* data = buffer.getWritePointer (0);
    data[16'665] = -0.125f; // last frame of column 0
    data[16'666] = 0.125f; // first frame of column 1
    data[9'983'332] = -0.5f; // last frame of column 598
    data[9'983'333] = 0.75f; // first frame of column 599
    data[9'999'999] = -0.25f; // last frame of the sample, still column 599

    const auto overview = buildOverview (buffer);

    expectColumn (overview, 0, -0.125f, 0.0f);
    expectColumn (overview, 1, 0.0f, 0.125f);
    expectColumn (overview, 300, 0.0f, 0.0f);
    expectColumn (overview, 598, -0.5f, 0.0f);
    expectColumn (overview, 599, -0.25f, 0.75f);
}
