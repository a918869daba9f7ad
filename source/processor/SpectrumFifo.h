#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Hands 4096-frame blocks of the output from the audio thread to the editor's spectrum without
// a lock: the ready flag alone says which side owns the published block.
struct SpectrumFifo
{
    static constexpr int blockFrames = 4096;
    using Block = std::array<std::array<float, 2>, blockFrames>;

    int writeIndex = 0;
    Block fifo {};
    Block readyBlock {};
    double readySampleRate = 48000.0;
    std::atomic<bool> readyFlag { false };

    // Audio thread: appends one frame. A block completed while the reader still holds the
    // previous one is dropped whole.
    void push (float left, float right, double sampleRate);

    // The same as push on each of numFrames interleaved left/right frames, copying runs.
    void pushBlock (const float* frames, int numFrames, double sampleRate);

    // Reader (message thread): copies the waiting block and its rate and gives the slot back.
    // Returns false when no new block is waiting.
    bool pull (Block& destination, double& sampleRate);

private:
    // A block just completed: copied out with its rate unless the reader still holds the last.
    void publish (double sampleRate);
};
