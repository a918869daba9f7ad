#include "processor/SampleChunkWalk.h"

#include "processor/InputGuards.h"

#include <climits>

namespace SampleChunkWalk
{
using juce::int64;
using juce::uint32;
using juce::uint64;
using juce::uint8;

namespace
{
    // The WAV reader's fmt arithmetic: the frame width in bytes by which it divides the data.
    // False where that arithmetic traps: its one division that can overflow.
    bool readWavFrameWidth (Cursor& in, int64& bytesPerFrame, bool& isOggVorbis)
    {
        const auto format = (juce::uint16) in.little (2);
        const auto channels = (uint32) (juce::int16) in.little (2); // widened as a signed short
        const auto rate = (juce::int32) in.little (4);
        const auto bytesPerSecond = (juce::int32) in.little (4);
        in.skip (2);
        const auto bits = (uint32) (juce::int16) in.little (2);

        if (bits > 64 && rate != 0)
        {
            if (rate == -1 && bytesPerSecond == INT_MIN)
                return false;

            bytesPerFrame = bytesPerSecond / rate;
        }
        else
        {
            bytesPerFrame = (juce::int32) (channels * bits / 8);
        }

        // The reader hands these to the Ogg Vorbis reader. (Any other format it cannot read
        // leaves it without a frame width, and then it refuses the file whatever this says.)
        isOggVorbis = isOneOf (format, { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 });
        return true;
    }

    // A field of a chunk that the reader has copied into a zeroed block of the chunk's length.
    uint32 fieldOf (const Cursor& in, size_t body, uint32 length, uint32 offset)
    {
        uint32 value = 0;
        for (uint32 i = 0; i < 4 && offset + i < length; ++i)
            value |= (uint32) in.byteAt (body + offset + i) << (8 * i);

        return value;
    }

    // The entries that the reader makes of a cue or smpl chunk: as many as its count says, as
    // far as the chunk holds them (24 bytes each after a header).
    int64 listedItems (const Cursor& in, size_t body, uint32 length, uint32 countAt, uint32 firstAt)
    {
        const auto count = (juce::int32) fieldOf (in, body, length, countAt);
        const auto held = length >= firstAt ? (int64) ((length - firstAt) / 24) : 0;
        return count > 0 ? juce::jmin ((int64) count, held) : 0;
    }

    // The reader walks a list of labels until the list's end, wherever its entries say they
    // end: a list claiming more than the file holds never ends, and an entry too short for its
    // own fields makes the reader take the rest of the file as its text.
    bool labelsAreSafe (Cursor in, int64 listEnd, MetadataBudget& budget)
    {
        if (listEnd > (int64) in.size)
            return false;

        int64 items = 0;
        while ((int64) in.position < listEnd)
        {
            const auto type = (uint32) in.little (4);
            const auto length = (uint32) in.little (4);
            const auto entryEnd = (int64) in.position + (uint32) (length + (length & 1));

            if (type == tag ("labl") || type == tag ("note"))
            {
                if (length < 4 || length > (uint32) INT_MAX)
                    return false;
                ++items;
            }
            else if (type == tag ("ltxt"))
            {
                if (length < 20 || length - 20 > (uint32) INT_MAX)
                    return false;
                ++items;
            }

            in.setPosition (entryEnd);
        }

        return budget.take (items);
    }

    // The framework's XML parser loops for ever on some instructions inside an element and
    // recurses once per element: the limits that a saved state's text is held to.
    bool xmlIsSafe (const Cursor& in, size_t body, uint32 length)
    {
        const auto count = juce::jmin ((size_t) length, in.size - body);
        const auto* text = reinterpret_cast<const char*> (in.data + body);
        return InputGuards::isWellFormedUtf8 (text, count) && InputGuards::xmlTextWithinLimits (text, count, {});
    }
} // namespace

void inspectWav (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget)
{
    Cursor in (bytes);
    const auto first = (uint32) in.little (4);
    const bool isRf64 = first == tag ("RF64");
    uint64 end = 0;

    if (isRf64)
    {
        in.skip (4);
    }
    else if (first == tag ("RIFF"))
    {
        const auto riffLength = in.little (4);
        end = riffLength + in.position;
    }
    else
    {
        return;
    }

    const auto riffStart = in.position;
    if (in.little (4) != tag ("WAVE"))
        return;

    int64 rf64DataLength = 0;
    size_t rf64DataLengthAt = 0;

    // Without a leading ds64 the reader reads no chunk of an RF64 file.
    if (isRf64 && in.little (4) == tag ("ds64"))
    {
        const auto length = (uint32) in.little (4);
        if (length < 28)
            return;

        const auto chunkEnd = (int64) in.position + length + (length & 1);
        end = in.little (8) + riffStart;
        rf64DataLengthAt = in.position;
        rf64DataLength = (int64) in.little (8);
        in.setPosition (chunkEnd);
    }

    result.formatName = juce::WavAudioFormat().getFormatName();
    int64 bytesPerFrame = 0, dataStart = 0, dataEnd = 0;

    while (in.position < end && ! in.isExhausted())
    {
        const auto chunkStart = in.position;
        const auto type = (uint32) in.little (4);
        const auto length = (uint32) in.little (4);
        const auto body = in.position;
        const bool fits = length <= in.size - body;
        auto chunkEnd = (int64) body + length + (length & 1);
        bool known = true, damaged = false;

        if (type == tag ("fmt "))
        {
            bool isOggVorbis = false;
            if (! readWavFrameWidth (in, bytesPerFrame, isOggVorbis))
            {
                result.refuse = true;
                return;
            }

            if (isOggVorbis)
            {
                result.formatName = {};
                return;
            }
        }
        else if (type == tag ("data"))
        {
            auto dataLength = (int64) length;

            if (isRf64)
            {
                dataLength = rf64DataLength;

                // The reader adds this length to its position in 64 bits and counts its frames
                // from it: it is cut to what the file holds.
                if (dataLength > (int64) (in.size - body))
                {
                    dataLength = rf64DataLength = (int64) (in.size - body);
                    uint8 field[8];
                    for (int i = 0; i < 8; ++i)
                        field[i] = (uint8) ((uint64) dataLength >> (8 * i));
                    repairs.write (rf64DataLengthAt, field, sizeof (field));
                }

                if (dataLength > 0)
                    chunkEnd = (int64) body + dataLength + (dataLength & 1);
            }

            dataStart = (int64) body;
            dataEnd = dataStart + juce::jmax ((int64) 0, dataLength);
        }
        else if (isOneOf (type, { tag ("bext"), tag ("smpl"), tag ("inst"), tag ("INST"), tag ("cue ") }))
        {
            // The reader allocates what the chunk announces, then lists its loops or cues.
            const auto items = type == tag ("smpl")   ? listedItems (in, body, length, 28, 36)
                               : type == tag ("cue ") ? listedItems (in, body, length, 0, 4)
                                                      : 0;
            damaged = ! fits || ! budget.take (items);
        }
        else if (type == tag ("axml") || type == tag ("iXML"))
        {
            damaged = ! xmlIsSafe (in, body, length);
        }
        else if (type == tag ("LIST"))
        {
            damaged = in.little (4) == tag ("adtl") && ! labelsAreSafe (in, chunkEnd, budget);
        }
        else
        {
            known = isOneOf (type, { tag ("acid"), tag ("Trkn") });
        }

        if (damaged)
            repairs.renameChunk (chunkStart);

        // A chunk that the reader does not know stops its walk when it is empty.
        if ((! known || damaged) && chunkEnd <= (int64) body)
            break;

        in.setPosition (chunkEnd);
    }

    result.framesPresent = framesHeld (in, dataStart, dataEnd, bytesPerFrame);
}
}
