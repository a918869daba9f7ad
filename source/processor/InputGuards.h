#pragma once

#include <juce_core/juce_core.h>

// Checks for what comes from outside the plug-in (sample files, saved states) before the
// framework's parsers see it: those parsers trust sizes and nesting that a damaged or hostile
// input can set to anything.
namespace InputGuards
{
enum class FileReadResult
{
    ok,
    missingOrTooLarge, // not a regular file, or more than the limit
    unreadable
};

// Reads a regular file whole, never more than maxBytes + 1 bytes (a file that grows after
// its size check is caught by the extra byte), and never opens a device or a pipe.
FileReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);

// For RIFF/RF64 WAVE data: true unless a chunk that starts inside the RIFF's announced size
// announces more bytes than the data holds. Anything that is not a WAVE file passes.
bool wavChunksFitData (const void* data, size_t size);

struct XmlLimits
{
    int maxDepth = 16;
    int maxElements = 4096;
    int maxAttributesPerElement = 64;
};

// A shallow scan of XML text that stops early on nesting, element or attribute counts far
// beyond a saved state's, so that the recursive parser never sees such text.
bool xmlShapeWithinLimits (const char* text, size_t length, const XmlLimits& limits);

// Decodes the framework's memory-block text ("count.chars") only when the count is a plain
// number from 1 to maxBytes, the text has exactly the characters that count needs and every
// one of them is in the alphabet; otherwise leaves destination empty and returns false.
bool decodeBase64Block (const juce::String& text, size_t maxBytes, juce::MemoryBlock& destination);
bool decodeBase64Block (const char* text, size_t length, size_t maxBytes, juce::MemoryBlock& destination);
}
