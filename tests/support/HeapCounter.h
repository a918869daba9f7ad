#pragma once

#include <juce_core/juce_core.h>

// The test binary's replacements of the global operators new and delete and of malloc and its
// relatives (forwarded to glibc's implementation) count, on the thread that switched counting
// on and only while it is on, every heap call and the bytes that thread's blocks hold.
//
// Sanitizer runtimes bring their own allocator and intercept the same functions, so under
// AddressSanitizer or ThreadSanitizer nothing is replaced and nothing is counted.
namespace HeapCounter
{
struct Counts
{
    long news = 0;
    long deletes = 0;
    long mallocs = 0; // malloc, calloc, realloc, aligned_alloc, posix_memalign
    long frees = 0;

    long total() const { return news + deletes + mallocs + frees; }
};

bool isActive();

// Starts counting from zero on the calling thread.
void start();

// Stops counting and returns what it counted.
Counts stop();

// What the calling thread's counting has seen so far; it changes only while counting is on.
Counts counts();

// The most bytes that the calling thread's heap blocks held at once while counting was on,
// above what they held when it started (a block made before and freed during counting
// lowers the level below that start).
juce::int64 peakBytes();

// Runs the operation with counting on; everything it needs is set up before.
template <typename Operation>
Counts count (Operation&& operation)
{
    start();
    operation();
    return stop();
}
}
