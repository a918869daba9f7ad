#include "processor/InputGuards.h"

#include "processor/Base64Text.h"
#include "processor/Platform.h"

#include <cstring>
#include <string_view>

namespace InputGuards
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
    juce::uint32 readLittle32 (const juce::uint8* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    juce::uint64 readLittle64 (const juce::uint8* p)
    {
        return (juce::uint64) readLittle32 (p) | ((juce::uint64) readLittle32 (p + 4) << 32);
    }

    bool hasTag (const juce::uint8* p, const char* tag)
    {
        return std::memcmp (p, tag, 4) == 0;
    }
}

bool wavChunksFitData (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size < 12 || ! hasTag (bytes + 8, "WAVE"))
        return true;

    const bool isRf64 = hasTag (bytes, "RF64") || hasTag (bytes, "BW64");
    if (! isRf64 && ! hasTag (bytes, "RIFF"))
        return true;

    // Only chunks that start inside the RIFF's announced size are ever parsed, as the
    // framework's reader does; whatever trails it is not a chunk.
    juce::uint64 end = 8 + (juce::uint64) readLittle32 (bytes + 4);
    juce::uint64 rf64DataSize = 0;
    size_t position = 12;

    if (isRf64)
    {
        // The reader finds the real sizes in a leading "ds64" chunk or reads no chunk at all.
        if (size - position < 8 + 28 || ! hasTag (bytes + position, "ds64"))
            return true;

        const auto length = (juce::uint64) readLittle32 (bytes + position + 4);
        if (length < 28)
            return true;
        if (length > (juce::uint64) (size - position - 8))
            return false;

        const auto riffSize = readLittle64 (bytes + position + 8);
        end = riffSize > ~(juce::uint64) 0 - 8 ? ~(juce::uint64) 0 : riffSize + 8;
        rf64DataSize = readLittle64 (bytes + position + 16);
        position += 8 + (size_t) length + (size_t) (length & 1);
    }

    // A trailing run shorter than a chunk header is padding, not a chunk.
    while (position < end && position < size && size - position >= 8)
    {
        const auto* header = bytes + position;
        juce::uint64 length = readLittle32 (header + 4);

        if (isRf64 && hasTag (header, "data") && rf64DataSize > 0)
            length = rf64DataSize;

        const auto available = (juce::uint64) (size - position - 8);
        if (length > available)
            return false;

        position += 8 + (size_t) length;
        if ((length & 1) != 0 && position < size)
            ++position;
    }

    return true;
}

bool isWellFormedUtf8 (const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    size_t i = 0;

    while (i < length && bytes[i] != 0)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int continuation = 0;
        juce::uint8 low = 0x80, high = 0xbf; // allowed range of the first continuation byte

        if (lead >= 0xc2 && lead <= 0xdf)
            continuation = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuation = 2;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            else if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuation = 3;
            if (lead == 0xf0)
                low = 0x90; // overlong
            else if (lead == 0xf4)
                high = 0x8f; // past U+10FFFF
        }
        else
            return false;

        if (length - i <= (size_t) continuation)
            return false;

        for (int k = 1; k <= continuation; ++k)
        {
            const auto b = bytes[i + (size_t) k];
            const auto lo = k == 1 ? low : (juce::uint8) 0x80;
            const auto hi = k == 1 ? high : (juce::uint8) 0xbf;
            if (b < lo || b > hi)
                return false;
        }

        i += (size_t) continuation + 1;
    }

    return true;
}

bool xmlTextWithinLimits (const char* text, size_t length, const XmlLimits& limits)
{
    const std::string_view all (text, length);

    size_t markup = 0;
    for (auto at = all.find ('<'); at != std::string_view::npos; at = all.find ('<', at + 1))
        if (++markup > (size_t) limits.maxMarkup)
            return false;

    size_t references = 0;
    for (auto at = all.find ('&'); at != std::string_view::npos; at = all.find ('&', at + 1))
    {
        if (++references > (size_t) limits.maxReferences)
            return false;

        // The parser reads hexadecimal digits after "&#x" up to the first other character and
        // then steps over it: when the digits run to the end of its text, it reads on past it.
        const auto kind = all.substr (at + 1, 2);
        if (kind == "#x" || kind == "#X")
        {
            const auto end = all.find_first_not_of ("0123456789abcdefABCDEF", at + 3);
            if (end == std::string_view::npos || all[end] == '\0')
                return false;
        }
    }

    // The root starts at the first "<" that opens neither a declaration nor a comment. Where
    // this reads a prolog differently from the parser, it finds the root earlier, never later.
    size_t i = 0;
    while ((i = all.find ('<', i)) != std::string_view::npos)
    {
        const auto rest = all.substr (i);
        if (rest.rfind ("<!--", 0) == 0)
        {
            const auto end = all.find ("-->", i + 4);
            i = end == std::string_view::npos ? length : end + 3;
        }
        else if (rest.rfind ("<?", 0) == 0 || rest.rfind ("<!", 0) == 0)
        {
            const auto end = all.find ('>', i + 2);
            i = end == std::string_view::npos ? length : end + 1;
        }
        else
        {
            return rest.find ("<?") == std::string_view::npos && rest.find ("<!") == std::string_view::npos;
        }
    }

    return true;
}

namespace
{
    bool elementWithinLimits (const juce::XmlElement& element, int depth, const XmlLimits& limits)
    {
        if (depth > limits.maxDepth)
            return false;

        const auto count = element.getNumAttributes();
        if (count > limits.maxAttributesPerElement)
            return false;

        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j)
                if (element.getAttributeName (i) == element.getAttributeName (j))
                    return false;

        for (auto* child : element.getChildIterator())
            if (! elementWithinLimits (*child, depth + 1, limits))
                return false;

        return true;
    }
}

bool xmlTreeWithinLimits (const juce::XmlElement& root, const XmlLimits& limits)
{
    return elementWithinLimits (root, 1, limits);
}

bool decodeBase64Block (const char* chars, size_t length, size_t maxBytes, juce::MemoryBlock& destination)
{
    destination.reset();

    size_t digits = 0;
    juce::uint64 count = 0;
    while (digits < length && chars[digits] >= '0' && chars[digits] <= '9')
    {
        count = count * 10 + (juce::uint64) (chars[digits] - '0');
        if (count > maxBytes)
            return false;
        ++digits;
    }

    if (digits == 0 || digits >= length || chars[digits] != '.' || count == 0)
        return false;

    if (length - digits - 1 != Base64Text::encodedCharacters ((size_t) count))
        return false;

    destination.setSize ((size_t) count, false);
    if (! Base64Text::decode (chars + digits + 1, (size_t) count, destination.getData()))
    {
        destination.reset();
        return false;
    }

    return true;
}

bool decodeBase64Block (const juce::String& text, size_t maxBytes, juce::MemoryBlock& destination)
{
    return decodeBase64Block (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxBytes, destination);
}
}
