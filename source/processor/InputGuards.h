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

// Well-formed UTF-8 up to the length or the first NUL: no overlong forms, surrogates or code
// points past U+10FFFF. The framework's parser reads past the end of text that breaks off in
// a sequence, and its own check lets overlong forms through, which its writer then mangles.
bool isWellFormedUtf8 (const char* text, size_t length);

// A shallow scan of XML text that stops early on nesting, element or attribute counts far
// beyond a saved state's, and on any processing instruction, declaration, comment or CDATA
// section after the root's start, so that the framework's parser never sees text that
// overflows its stack or hangs it.
bool xmlShapeWithinLimits (const char* text, size_t length, const XmlLimits& limits);

// Decodes the framework's memory-block text ("count.chars") only when the count is a plain
// number from 1 to maxBytes, the text has exactly the characters that count needs and every
// one of them is in the alphabet; otherwise leaves destination empty and returns false.
bool decodeBase64Block (const juce::String& text, size_t maxBytes, juce::MemoryBlock& destination);
bool decodeBase64Block (const char* text, size_t length, size_t maxBytes, juce::MemoryBlock& destination);
}
