#include "processor/SampleChunkWalk.h"

#include <cstring>

namespace SampleChunkWalk
{
using juce::int64;
using juce::uint32;
using juce::uint64;
using juce::uint8;

namespace
{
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
} // namespace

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
