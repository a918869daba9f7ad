#include "processor/SampleChunkWalk.h"

#include "processor/InputGuards.h"

#include <climits>
#include <cstring>
#include <initializer_list>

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

namespace
{
    using juce::int64;
    using juce::uint32;
    using juce::uint64;
    using juce::uint8;

    // A chunk name as the readers compare it: four characters read as a little-endian number.
    constexpr uint32 tag (const char (&name)[5])
    {
        return (uint32) (uint8) name[0] | ((uint32) (uint8) name[1] << 8) | ((uint32) (uint8) name[2] << 16) | ((uint32) (uint8) name[3] << 24);
    }

    bool isOneOf (uint32 type, std::initializer_list<uint32> tags)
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
            : data (static_cast<const uint8*> (bytes.getData())), size (bytes.getSize()) {}

        const uint8* data;
        size_t size;
        size_t position = 0;

        bool isExhausted() const { return position >= size; }
        size_t remaining() const { return size - position; }
        uint8 byteAt (uint64 at) const { return at < size ? data[at] : 0; }

        void setPosition (int64 at) { position = (size_t) juce::jlimit ((int64) 0, (int64) size, at); }
        void skip (int64 count) { setPosition ((int64) position + juce::jlimit ((int64) 0, (int64) size, count)); }

        uint64 little (int count) { return read (count, false); }
        uint64 big (int count) { return read (count, true); }

    private:
        uint64 read (int count, bool bigEndian)
        {
            if (remaining() < (size_t) count)
            {
                position = size;
                return 0;
            }

            uint64 value = 0;
            for (int i = 0; i < count; ++i)
                value |= (uint64) data[position + (size_t) i] << (8 * (bigEndian ? count - 1 - i : i));

            position += (size_t) count;
            return value;
        }
    };

    // Whole frames from the sound data's start to the end of its chunk or of the file,
    // whichever comes first; the readers seek a start before the file to its first byte.
    int64 framesHeld (const Cursor& in, int64 start, int64 end, int64 bytesPerFrame)
    {
        if (bytesPerFrame <= 0)
            return 0;

        start = juce::jmax (start, (int64) 0);
        end = juce::jmin (end, (int64) in.size);
        return end > start ? (end - start) / bytesPerFrame : 0;
    }

    //==============================================================================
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

    //==============================================================================
    // The AIFF reader takes as many markers or comments as the chunk's count says, reading on
    // past the chunk and the file if they are not there.
    bool markersAreSafe (Cursor in, MetadataBudget& budget)
    {
        const auto count = (int) in.big (2);
        auto at = (uint64) in.position;

        for (int i = 0; i < count; ++i)
        {
            at += 6; // identifier and position
            if (at >= in.size)
                return false;

            const auto textLength = (uint64) in.data[at];
            at += 1 + textLength + ((textLength & 1) == 0 ? 1 : 0);
        }

        return at <= in.size && budget.take (count);
    }

    bool commentsAreSafe (Cursor in, MetadataBudget& budget)
    {
        const auto count = (int) in.big (2);
        auto at = (uint64) in.position;

        for (int i = 0; i < count; ++i)
        {
            at += 6; // time stamp and marker
            if (at + 2 > in.size)
                return false;

            const auto textLength = ((uint64) in.data[at] << 8) | in.data[at + 1];
            at += 2 + textLength + (textLength & 1);
        }

        return at <= in.size && budget.take (count);
    }

    // The reader takes a category chunk as fields of 50 bytes (118 after a genre) and keeps
    // each tag as the text from its start to the next zero byte. A field cut off within its
    // first three bytes makes it read past its copy of the chunk, and text without zeros makes
    // every tag hold the rest of the chunk.
    bool categoriesAreSafe (Cursor in, uint32 length)
    {
        static const char* const genres[] = { "Rock/Blues", "Electronic/Dance", "Jazz", "Urban", "World/Ethnic", "Cinematic/New Age", "Orchestral", "Country/Folk", "Experimental", "Other Genre" };

        in.skip (4);
        const auto* text = in.data + in.position;
        const auto size = length < 4 ? in.remaining() : juce::jmin ((size_t) length - 4, in.remaining());

        // An upper-case letter and two lower-case ones, read as far as the reader reads them.
        bool overRead = false;
        const auto isTag = [&] (size_t at)
        {
            const auto isUpper = [] (uint8 c)
            { return c >= 'A' && c <= 'Z'; };
            const auto isLower = [] (uint8 c)
            { return c >= 'a' && c <= 'z'; };

            for (size_t i = 0; i < 3; ++i)
            {
                if (at + i >= size)
                {
                    overRead = true;
                    return false;
                }

                if (! (i == 0 ? isUpper (text[at]) : isLower (text[at + i])))
                    return false;
            }

            return true;
        };

        size_t kept = 0;
        size_t at = 0;

        while (at < size)
        {
            bool isGenre = false;

            if (isTag (at))
            {
                // Never searches further than the text that may still be kept.
                const auto searched = juce::jmin (size - at, size - kept + 1);
                const auto* zero = static_cast<const uint8*> (std::memchr (text + at, 0, searched));
                const auto tagLength = zero != nullptr ? (size_t) (zero - (text + at)) : searched;

                kept += tagLength;
                if (kept > size)
                    return false;

                for (const auto* genre : genres)
                    isGenre = isGenre || (std::strlen (genre) == tagLength && std::memcmp (genre, text + at, tagLength) == 0);
            }
            else if (overRead)
            {
                return false;
            }

            at += isGenre ? 118 : 50;

            if (at < size && text[at] == 0)
            {
                if (at + 52 < size && isTag (at + 50))
                    at += 50;
                else if (at + 120 < size && isTag (at + 118))
                    at += 118;
                else if (at + 170 < size && isTag (at + 168))
                    at += 168;
            }
        }

        return true;
    }
}

//==============================================================================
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

void inspectAiff (const juce::MemoryBlock& bytes, SampleFileGuards::Inspection& result, ByteRepairs& repairs, MetadataBudget& budget)
{
    Cursor in (bytes);
    if (in.little (4) != tag ("FORM"))
        return;

    const auto formLength = (juce::int32) in.big (4);
    const auto end = (int64) in.position + formLength;
    const auto formType = (uint32) in.little (4);

    if (formType != tag ("AIFF") && formType != tag ("AIFC"))
        return;

    result.formatName = juce::AiffAudioFormat().getFormatName();
    bool hasVersion = false, hasData = false, hasType = false;
    int64 bytesPerFrame = 0, dataStart = 0, dataEnd = 0;

    while ((int64) in.position < end)
    {
        const auto chunkStart = in.position;
        const auto type = (uint32) in.little (4);
        const auto length = (uint32) in.big (4);
        const auto body = in.position;
        const auto chunkEnd = (int64) body + length;
        bool known = true, damaged = false;

        if (type == tag ("FVER"))
        {
            hasVersion = true;
            const auto version = (uint32) in.big (4);
            if (version != 0 && version != 0xa2805140)
                break;
        }
        else if (type == tag ("COMM"))
        {
            hasType = true;
            const auto channels = (uint32) (juce::int16) in.big (2);
            in.skip (4); // the frame count, which the sound data's length caps
            const auto bits = (uint32) (juce::int16) in.big (2);
            bytesPerFrame = (juce::int32) ((channels * bits) >> 3);

            // Where the reader finds no rate it can read, or no encoding it knows, it stops.
            const auto exponent = in.byteAt (in.position), mantissa = in.byteAt (in.position + 1);
            in.skip (10);
            if ((exponent & 0x80) != 0 || exponent != 0x40 || mantissa > 0x1c)
                break;

            if (length > 18 && ! isOneOf ((uint32) in.little (4), { tag ("NONE"), tag ("twos"), tag ("sowt"), tag ("fl32"), tag ("FL32") }))
                break;
        }
        else if (type == tag ("SSND"))
        {
            hasData = true;
            const auto offset = (juce::int32) in.big (4);
            dataStart = (int64) in.position + 4 + offset;
            dataEnd = chunkEnd;
        }
        else if (type == tag ("MARK"))
        {
            damaged = ! markersAreSafe (in, budget);
        }
        else if (type == tag ("COMT"))
        {
            damaged = ! commentsAreSafe (in, budget);
        }
        else if (type == tag ("INST"))
        {
            damaged = length > in.size - body; // the reader allocates what it announces
        }
        else if (type == tag ("cate"))
        {
            damaged = ! categoriesAreSafe (in, length);
        }
        else
        {
            known = type == tag ("basc");
        }

        if (damaged)
            repairs.renameChunk (chunkStart);

        // At a chunk that it does not know the reader stops once it has what it needs, or at
        // the end of the file.
        if ((! known || damaged) && ((hasVersion && hasData && hasType) || in.isExhausted()))
            break;

        in.setPosition (chunkEnd + (chunkEnd & 1));
    }

    // A frame narrower than a byte has no width to divide by: nothing of it can be read.
    result.framesPresent = hasData ? framesHeld (in, dataStart, dataEnd, bytesPerFrame) : 0;
}
}
