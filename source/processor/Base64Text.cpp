/*
 * Converts between bytes and six-bit characters by packing three bytes into a 24-bit number and
 * splitting it into four characters, or the reverse. A tail of one or two bytes is handled
 * separately with the same bit order. Both directions share one alphabet, from which the decoding
 * table is derived, and neither checks buffer sizes: the caller provides them according to
 * encodedCharacters.
 */
#include "processor/Base64Text.h"

#include <array>

namespace Base64Text
{
namespace
{
    // A character's position is its value: "." is 0, "A" 1, "a" 27, "0" 53 and "+" 63.
    constexpr char alphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

    constexpr std::array<std::int8_t, 256> makeDecodingTable()
    {
        std::array<std::int8_t, 256> table {};
        for (auto& entry : table)
            entry = -1;
        // Stops before the string's terminator, so a NUL stays at -1 and is rejected like other
        // foreign characters.
        for (int i = 0; i < 64; ++i)
            table[(size_t) (unsigned char) alphabet[i]] = (std::int8_t) i;
        return table;
    }

    constexpr auto decodingTable = makeDecodingTable();
}

size_t encodedCharacters (size_t numBytes)
{
    // Rounds up to whole characters: 1 byte takes 2, 2 bytes take 3 and 3 bytes take 4.
    return (numBytes * 8 + 5) / 6;
}

void encode (const void* data, size_t numBytes, char* destination)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    const auto wholeGroups = numBytes / 3;

    for (size_t g = 0; g < wholeGroups; ++g)
    {
        // The first byte is the lowest: bytes 1, 2, 3 give 0x030201, whose six-bit parts 1, 8, 48,
        // 0 become "AHv.".
        const auto v = (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16);
        destination[0] = alphabet[v & 63];
        destination[1] = alphabet[(v >> 6) & 63];
        destination[2] = alphabet[(v >> 12) & 63];
        destination[3] = alphabet[(v >> 18) & 63];
        bytes += 3;
        destination += 4;
    }

    const auto rest = numBytes - wholeGroups * 3;
    if (rest == 0)
        return;

    std::uint32_t v = bytes[0];
    if (rest == 2)
        v |= (std::uint32_t) bytes[1] << 8;

    const auto characters = encodedCharacters (rest);
    for (size_t c = 0; c < characters; ++c)
        destination[c] = alphabet[(v >> (6 * c)) & 63];
}

// On failure the groups before the bad one have already been written, so the destination must then
// be discarded.
bool decode (const char* characters, size_t numBytes, void* destination)
{
    auto* bytes = static_cast<std::uint8_t*> (destination);
    const auto wholeGroups = numBytes / 3;

    for (size_t g = 0; g < wholeGroups; ++g)
    {
        const auto c0 = decodingTable[(unsigned char) characters[0]];
        const auto c1 = decodingTable[(unsigned char) characters[1]];
        const auto c2 = decodingTable[(unsigned char) characters[2]];
        const auto c3 = decodingTable[(unsigned char) characters[3]];

        // An invalid character is -1, and its sign bit survives the OR, so one test covers all
        // four.
        if ((c0 | c1 | c2 | c3) < 0)
            return false;

        const auto v = (std::uint32_t) c0 | ((std::uint32_t) c1 << 6) | ((std::uint32_t) c2 << 12) | ((std::uint32_t) c3 << 18);
        bytes[0] = (std::uint8_t) v;
        bytes[1] = (std::uint8_t) (v >> 8);
        bytes[2] = (std::uint8_t) (v >> 16);
        characters += 4;
        bytes += 3;
    }

    const auto rest = numBytes - wholeGroups * 3;
    std::uint32_t v = 0;

    for (size_t c = 0; c < encodedCharacters (rest); ++c)
    {
        const auto value = decodingTable[(unsigned char) characters[c]];
        if (value < 0)
            return false;
        v |= (std::uint32_t) value << (6 * c);
    }

    // Bits beyond the last whole byte are dropped: one byte comes from 12 bits, of which the upper
    // 4 are ignored.
    for (size_t b = 0; b < rest; ++b)
        bytes[b] = (std::uint8_t) (v >> (8 * b));

    return true;
}
}
