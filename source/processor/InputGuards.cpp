#include "processor/InputGuards.h"

#include "processor/Base64Text.h"

#include <cstring>
#include <string_view>

namespace InputGuards
{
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
            // Surrogates pass: a file name may hold one (a Linux name is any bytes, a Windows
            // one any 16-bit units), the framework keeps it, and the saved name and path must
            // read back as they were written.
            if (lead == 0xe0)
                low = 0xa0; // overlong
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

namespace
{
    constexpr auto none = std::string_view::npos;

    // The parser's skipping of space between elements: ASCII white space, comments up to the
    // first "-->" and instructions (the XML declaration among them) up to the first "?>".
    // None when the text ends inside one, where the parser finds no element.
    size_t skipSpace (std::string_view text, size_t at)
    {
        for (;;)
        {
            while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
                ++at;

            const auto rest = text.substr (at);
            const bool comment = rest.rfind ("<!--", 0) == 0;
            if (! comment && rest.rfind ("<?", 0) != 0)
                return at;

            const std::string_view closing = comment ? "-->" : "?>";
            const auto end = text.find (closing, at + (comment ? 4 : 2));
            if (end == none)
                return none;

            at = end + closing.size();
        }
    }

    // Where the parser reads the root element: after its prolog of space, then a document type
    // whose brackets it counts until they balance, then space again. None where the text
    // ends before, and the parser builds nothing.
    size_t rootStart (std::string_view text)
    {
        auto at = skipSpace (text, 0);
        if (at == none || text.substr (at).rfind ("<!DOCTYPE", 0) != 0)
            return at;

        at += 9;
        for (int depth = 1; depth > 0; ++at)
        {
            if (at >= text.size())
                return none;

            if (text[at] == '<')
                ++depth;
            else if (text[at] == '>')
                --depth;
        }

        return skipSpace (text, at);
    }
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

    // From the root's start on, where the parser's prolog ends in the text that it reads (up
    // to the first NUL), nothing may open an instruction, declaration, comment or CDATA section.
    const auto parsed = all.substr (0, all.find ('\0'));
    const auto root = rootStart (parsed);
    if (root == none)
        return true;

    const auto tree = parsed.substr (root);
    return tree.find ("<?") == none && tree.find ("<!") == none;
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

        // The bytes as they stand: the framework's own length reads as far as they decode.
        for (int i = 0; i < count; ++i)
        {
            const auto* value = element.getAttributeValue (i).toRawUTF8();
            if (! isWellFormedUtf8 (value, std::strlen (value)))
                return false;
        }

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
