#pragma once

#include "processor/SampleFileGuards.h"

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

void inspectWav (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget);
void inspectAiff (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget);
}
