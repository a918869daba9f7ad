#include "processor/SpectrumFifo.h"

void SpectrumFifo::push (float left, float right, double sampleRate)
{
    fifo[(std::size_t) writeIndex] = { left, right };

    if (writeIndex++ != blockFrames - 1)
        return;

    writeIndex = 0;

    if (readyFlag.load (std::memory_order_acquire))
        return;

    readyBlock = fifo;
    readySampleRate = sampleRate;
    readyFlag.store (true, std::memory_order_release);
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
