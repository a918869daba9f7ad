/*
 * Checks that SpectrumFifo hands over frames in whole blocks of 4096, each taken once, and drops a
 * block that completes while an earlier one still waits.
 */
#include "processor/SpectrumFifo.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The channels carry the frame's index and its negative, so a lost, shifted or swapped frame shows
// up in the values.
void pushRun (SpectrumFifo& fifo, int from, int count, double rate)
{
    for (int i = from; i < from + count; ++i)
        fifo.push ((float) i, (float) -i, rate);
}
}

TEST (SpectrumFifo, PublishesWholeBlocksOfConsecutiveFramesWhateverTheHostBlocks)
{
    auto fifo = std::make_unique<SpectrumFifo>();
    SpectrumFifo::Block block;
    double rate = 0.0;

    pushRun (*fifo, 0, 512, 44100.0);
    EXPECT_FALSE (fifo->pull (block, rate));
    // 512 + 3583 = 4095 frames, one short of a block, so nothing may be ready yet.
    pushRun (*fifo, 512, 3583, 44100.0);
    EXPECT_FALSE (fifo->readyFlag.load());
    pushRun (*fifo, 4095, 1, 96000.0); // the block's last frame brings its rate

    ASSERT_TRUE (fifo->pull (block, rate));
    EXPECT_EQ (rate, 96000.0);
    for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
    {
        ASSERT_EQ (block[(size_t) i][0], (float) i);
        ASSERT_EQ (block[(size_t) i][1], (float) -i);
    }
    EXPECT_FALSE (fifo->pull (block, rate));
}

TEST (SpectrumFifo, BlocksCompletedWhileOneWaitsAreDroppedWhole)
{
    auto fifo = std::make_unique<SpectrumFifo>();
    SpectrumFifo::Block block;
    double rate = 0.0;

    pushRun (*fifo, 0, 4096, 48000.0); // published, not taken
    pushRun (*fifo, 4096, 4096, 44100.0); // dropped
    // The dropped block still used up its 4096 frames, so the next block starts cleanly at index
    // 0.
    EXPECT_EQ (fifo->writeIndex, 0);
    EXPECT_EQ (fifo->readyBlock[0][0], 0.0f);
    EXPECT_EQ (fifo->readySampleRate, 48000.0);

    ASSERT_TRUE (fifo->pull (block, rate));
    EXPECT_EQ (block[4095][0], 4095.0f);

    pushRun (*fifo, 8192, 100, 48000.0); // a reader that comes mid-block waits for the next whole one
    EXPECT_FALSE (fifo->pull (block, rate));
    // 100 + 3996 completes frames 8192 to 12287.
    pushRun (*fifo, 8292, 3996, 48000.0);
    ASSERT_TRUE (fifo->pull (block, rate));
    EXPECT_EQ (block[0][0], 8192.0f);
}
