#include "processor/SampleChunkWalk.h"

#include <cstring>

namespace SampleChunkWalk
{
void ByteRepairs::write (size_t offset, const void* bytes, size_t count)
{
    jassert (offset + count <= original.getSize());

    if (copy.isEmpty())
        copy = original;

    std::memcpy (static_cast<char*> (copy.getData()) + offset, bytes, count);
}

bool MetadataBudget::take (juce::int64 items)
{
    if (items > left)
        return false;

    left -= items;
    return true;
}

// Whole frames from the sound data's start to the end of its chunk or of the file,
// whichever comes first; the readers seek a start before the file to its first byte.
juce::int64 framesHeld (const Cursor& in, juce::int64 start, juce::int64 end, juce::int64 bytesPerFrame)
{
    if (bytesPerFrame <= 0)
        return 0;

    start = juce::jmax (start, (juce::int64) 0);
    end = juce::jmin (end, (juce::int64) in.size);
    return end > start ? (end - start) / bytesPerFrame : 0;
}
}
