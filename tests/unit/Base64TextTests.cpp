/*
 * Checks Base64Text against the text that juce::MemoryBlock makes of the same bytes. Seeded random
 * blocks are encoded, compared character by character and decoded back, and text with one
 * character damaged must make decode return false. Both directions are given the byte count, not
 * the number of characters.
 */
#include "processor/Base64Text.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock randomBlock (size_t size, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::MemoryBlock block (size);
        for (size_t i = 0; i < size; ++i)
            block[i] = (char) random.nextInt (256);
        return block;
    }
}

// The framework's own encoder and decoder are the reference: saved states written by either
// must read back through the other.
TEST (Base64Text, MatchesTheFrameworksMemoryBlockText)
{
    for (size_t size : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 31u, 32u, 33u, 1000u, 65537u })
    {
        SCOPED_TRACE (size);
        const auto block = randomBlock (size, (juce::int64) size);
        const auto reference = block.toBase64Encoding();
        // The framework puts the byte count and a dot in front. The first dot is the separator;
        // later ones can be data, since the alphabet contains a dot.
        const auto dot = reference.indexOfChar ('.');

        std::string encoded (Base64Text::encodedCharacters (size), '\0');
        Base64Text::encode (block.getData(), size, encoded.data());
        EXPECT_EQ (reference.substring (dot + 1).toStdString(), encoded);

        juce::MemoryBlock decoded (size);
        ASSERT_TRUE (Base64Text::decode (encoded.data(), size, decoded.getData()));
        EXPECT_EQ (decoded, block);
    }
}

TEST (Base64Text, RefusesCharactersOutsideTheAlphabet)
{
    const auto block = randomBlock (10, 7);
    std::string encoded (Base64Text::encodedCharacters (10), '\0');
    Base64Text::encode (block.getData(), 10, encoded.data());

    // The first, a middle and the last character are damaged in turn. Where char is signed, '\xc3'
    // is negative, which a table lookup has to allow for.
    for (size_t at : { (size_t) 0, (size_t) 5, encoded.size() - 1 })
        for (char bad : { '/', '=', '-', ' ', '\0', '\xc3' })
        {
            auto damaged = encoded;
            damaged[at] = bad;
            juce::MemoryBlock decoded (10);
            EXPECT_FALSE (Base64Text::decode (damaged.data(), 10, decoded.getData())) << at << " " << (int) bad;
        }
}
