#include "processor/SampleFileGuards.h"

#include "processor/FlacFrameCount.h"
#include "processor/Platform.h"
#include "processor/SampleChunkWalk.h"

#include <cstring>

namespace SampleFileGuards
{
FileReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    Platform::RegularFile source;
    switch (source.open (file))
    {
        case Platform::RegularFile::OpenResult::ok:
            break;
        case Platform::RegularFile::OpenResult::notARegularFile:
            return FileReadResult::missingOrTooLarge;
        case Platform::RegularFile::OpenResult::unreadable:
            return FileReadResult::unreadable;
    }

    if (source.getSize() > maxBytes)
        return FileReadResult::missingOrTooLarge;

    // The size on disk is only a first guess: a file that grew since, or one whose size
    // the system does not know in advance, is read on until its end or the limit.
    const auto limit = (size_t) maxBytes + 1;
    destination.setSize (juce::jmin ((size_t) source.getSize() + 1, limit), false);

    size_t total = 0;
    for (;;)
    {
        if (total == destination.getSize())
        {
            if (total >= limit)
                break;

            destination.setSize (juce::jmin (limit, juce::jmax (total * 2, (size_t) 65536)), false);
        }

        const auto got = source.read (static_cast<char*> (destination.getData()) + total, destination.getSize() - total);
        if (got < 0)
        {
            destination.reset();
            return FileReadResult::unreadable;
        }
        if (got == 0)
            break;
        total += (size_t) got;
    }

    if ((juce::int64) total > maxBytes)
    {
        destination.reset();
        return FileReadResult::missingOrTooLarge;
    }

    destination.setSize (total, false);
    return FileReadResult::ok;
}

namespace
{
    bool startsWith (const juce::MemoryBlock& bytes, const char* magic)
    {
        const auto length = std::strlen (magic);
        return bytes.getSize() >= length && std::memcmp (bytes.getData(), magic, length) == 0;
    }

    // The FLAC library looks for its stream marker past any bytes before it, ID3 tags or not,
    // and the framework's reader lets it: the count runs on whatever bytes the WAV and AIFF
    // readers leave to it, so that it finds the stream wherever the reader will.
    void inspectFlac (const juce::MemoryBlock& bytes, juce::int64 maxFrames, Inspection& result, SampleChunkWalk::ByteRepairs& repairs)
    {
        const auto count = FlacFrameCount::count (bytes.getData(), bytes.getSize(), (juce::uint64) maxFrames);
        if (! count.hasStreamInfo)
            return;

        result.formatName = juce::FlacAudioFormat().getFormatName();
        result.framesPresent = (juce::int64) count.frames;

        // A header without a length makes the reader decode the whole stream to find it,
        // however long that takes: it is given the length just counted instead. The reader
        // keeps the length's low 32 bits only, so a multiple of 2^32 is no length to it either.
        const auto fieldAt = (size_t) count.streamInfoAt + FlacFrameCount::lengthFieldOffset;
        if ((juce::uint32) count.headerFrames == 0 && count.frames > 0 && count.streamInfoAt >= 0
            && fieldAt + FlacFrameCount::lengthFieldBytes <= bytes.getSize())
        {
            juce::uint8 field[FlacFrameCount::lengthFieldBytes];
            std::memcpy (field, static_cast<const char*> (bytes.getData()) + fieldAt, sizeof (field));
            FlacFrameCount::writeHeaderFrames (field, count.frames);
            repairs.write (fieldAt, field, sizeof (field));
        }
    }
}

Inspection inspect (const juce::MemoryBlock& bytes, juce::int64 maxFrames)
{
    Inspection result;
    SampleChunkWalk::ByteRepairs repairs (bytes, result.repaired);
    SampleChunkWalk::MetadataBudget budget;

    if (startsWith (bytes, "RIFF") || startsWith (bytes, "RF64"))
        SampleChunkWalk::inspectWav (bytes, result, repairs, budget);
    else if (startsWith (bytes, "FORM"))
        SampleChunkWalk::inspectAiff (bytes, result, repairs, budget);
    else
        inspectFlac (bytes, maxFrames, result, repairs);

    if (result.refuse)
        result.repaired.reset();

    return result;
}

juce::int64 framesToRead (const Inspection& inspection, const juce::AudioFormatReader& reader)
{
    if (inspection.framesPresent >= 0 && reader.getFormatName() == inspection.formatName)
        return juce::jmin (reader.lengthInSamples, inspection.framesPresent);

    // A FLAC stream inside bytes that the WAV or AIFF reader turned down was never counted:
    // nothing bounds its header's length.
    if (reader.getFormatName() == juce::FlacAudioFormat().getFormatName())
        return 0;

    return reader.lengthInSamples;
}

bool readerFrameFitsItsBuffer (const juce::AudioFormatReader& reader)
{
    const auto bits = reader.bitsPerSample;
    return bits > 0 && bits <= 64 && (juce::int64) reader.numChannels * ((bits + 7) / 8) <= 5760;
}
}
