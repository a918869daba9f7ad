/*
 * Gathers stereo frames into a block and passes each full one to a reader through a single slot.
 * The writing side fills the slot only while readyFlag is false and pull empties it only while the
 * flag is true, so neither touches it during the other's turn.
 */
#include "processor/SpectrumFifo.h"

#include <algorithm>
#include <cstring>

void SpectrumFifo::push (float left, float right, double sampleRate)
{
    fifo[(std::size_t) writeIndex] = { left, right };

    if (writeIndex++ != blockFrames - 1)
        return;

    writeIndex = 0;
    publish (sampleRate);
}

void SpectrumFifo::publish (double sampleRate)
{
    if (readyFlag.load (std::memory_order_acquire))
        return;

    readyBlock = fifo;
    readySampleRate = sampleRate;
    // The release store comes last, so a reader that sees true also sees the block and its rate.
    readyFlag.store (true, std::memory_order_release);
}

void SpectrumFifo::pushBlock (const float* frames, int numFrames, double sampleRate)
{
    while (numFrames > 0)
    {
        // At writeIndex 4000, 200 frames split into a run of 96 that completes the block and one
        // of 104 at its start.
        const auto run = std::min (numFrames, blockFrames - writeIndex);
        std::memcpy (fifo[(std::size_t) writeIndex].data(), frames, sizeof (float) * 2 * (std::size_t) run);
        frames += 2 * run;
        numFrames -= run;
        writeIndex += run;

        if (writeIndex < blockFrames)
            return;

        writeIndex = 0;
        publish (sampleRate);
    }
}

bool SpectrumFifo::pull (Block& destination, double& sampleRate)
{
    if (! readyFlag.load (std::memory_order_acquire))
        return false;

    destination = readyBlock;
    sampleRate = readySampleRate;
    readyFlag.store (false, std::memory_order_release);
    return true;
}
