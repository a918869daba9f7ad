#pragma once

#include <cstddef>
#include <cstdint>

// The framework's memory-block text form ("count.chars": six bits a character, least
// significant bits first, from the alphabet ".A-Za-z0-9+"), encoded and decoded in whole
// groups of three bytes rather than bit by bit: a saved state carries up to 64 MiB of it.
namespace Base64Text
{
// Characters after the "." for a block of the given size.
size_t encodedCharacters (size_t numBytes);

// Writes exactly encodedCharacters (numBytes) characters, no count and no terminator.
void encode (const void* data, size_t numBytes, char* destination);

// Decodes exactly encodedCharacters (numBytes) characters into numBytes bytes; false when
// a character is outside the alphabet.
bool decode (const char* characters, size_t numBytes, void* destination);
}
