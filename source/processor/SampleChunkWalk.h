#pragma once

#include "processor/SampleFileGuards.h"

#include <initializer_list>

// The walks of SampleFileGuards::inspect through WAV and AIFF chunks, step for step as the
// framework's readers take them: the same padding rule, the same reads past a chunk's end and
// the same places where they stop, so that they judge exactly the chunks a reader will meet.
namespace SampleChunkWalk
{
// Writes into a copy of the file's bytes, made at the first write; the original stays as read.
class ByteRepairs
{
public:
    ByteRepairs (const juce::MemoryBlock& originalBytes, juce::MemoryBlock& repairedCopy)
        : original (originalBytes), copy (repairedCopy) {}

    void write (size_t offset, const void* bytes, size_t count);

    // Every reader skips a chunk of this name without reading it.
    void renameChunk (size_t chunkStart) { write (chunkStart, "JUNK", 4); }

private:
    const juce::MemoryBlock& original;
    juce::MemoryBlock& copy;
};

// Counts the metadata list items that the readers will keep, across all chunks of a file.
class MetadataBudget
{
public:
    // True when the items still fit; a list that does not fit takes nothing.
    bool take (juce::int64 items);

private:
    juce::int64 left = SampleFileGuards::maxMetadataItems;
};

// A chunk name as the readers compare it: four characters read as a little-endian number.
constexpr juce::uint32 tag (const char (&name)[5])
{
    return (juce::uint32) (juce::uint8) name[0] | ((juce::uint32) (juce::uint8) name[1] << 8) | ((juce::uint32) (juce::uint8) name[2] << 16) | ((juce::uint32) (juce::uint8) name[3] << 24);
}

inline bool isOneOf (juce::uint32 type, std::initializer_list<juce::uint32> tags)
{
    for (auto t : tags)
        if (type == t)
            return true;

    return false;
}

// Reads as the framework's memory stream does: a read that finds fewer bytes than it wants
// yields 0 and leaves the position at the end, and every position is clamped to the data.
struct Cursor
{
    explicit Cursor (const juce::MemoryBlock& bytes)
        : data (static_cast<const juce::uint8*> (bytes.getData())), size (bytes.getSize()) {}

    const juce::uint8* data;
    size_t size;
    size_t position = 0;

    bool isExhausted() const { return position >= size; }
    size_t remaining() const { return size - position; }
    juce::uint8 byteAt (juce::uint64 at) const { return at < size ? data[at] : 0; }

    void setPosition (juce::int64 at) { position = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) size, at); }
    void skip (juce::int64 count) { setPosition ((juce::int64) position + juce::jlimit ((juce::int64) 0, (juce::int64) size, count)); }

    juce::uint64 little (int count) { return read (count, false); }
    juce::uint64 big (int count) { return read (count, true); }

private:
    juce::uint64 read (int count, bool bigEndian)
    {
        if (remaining() < (size_t) count)
        {
            position = size;
            return 0;
        }

        juce::uint64 value = 0;
        for (int i = 0; i < count; ++i)
            value |= (juce::uint64) data[position + (size_t) i] << (8 * (bigEndian ? count - 1 - i : i));

        position += (size_t) count;
        return value;
    }
};

// Whole frames from the sound data's start to the end of its chunk or of the file,
// whichever comes first; the readers seek a start before the file to its first byte.
juce::int64 framesHeld (const Cursor& in, juce::int64 start, juce::int64 end, juce::int64 bytesPerFrame);

void inspectWav (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget);
void inspectAiff (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget);
}
