#pragma once

#include <juce_core/juce_core.h>

// Checks of a saved state's text before the framework's parsers see it (a sample file's
// XML metadata chunks go through them too): those parsers trust sizes and nesting that a
// damaged or hostile input can set to anything.
namespace InputGuards
{
// Far beyond what a saved state has (a root and 20 parameter children), yet shallow enough
// for the framework's recursive parser on any host thread.
struct XmlLimits
{
    int maxMarkup = 256; // "<" characters in the whole text: bounds the parser's recursion
    int maxDepth = 16;
    int maxElements = 120;
    int maxAttributesPerElement = 64;
    int maxReferences = 65536; // "&" characters: the parser grows a value by one character per reference
};

// Well-formed UTF-8 up to the length or the first NUL: no overlong forms, surrogates or code
// points past U+10FFFF. The framework's parser reads past the end of text that breaks off in
// a sequence, and its own check lets overlong forms through, which its writer then mangles.
bool isWellFormedUtf8 (const char* text, size_t length);

// Before parsing: at most maxMarkup "<" and maxReferences "&" characters (the parser's work
// grows with the square of the references in one value), no hexadecimal character reference
// cut off by the text's end, and no processing instruction, declaration, comment or CDATA
// section from the root's start on. The framework's parser
// recurses once per element and loops for ever on a processing instruction inside an element;
// the plug-in's own states hold none (its writer escapes every "<" in a value).
bool xmlTextWithinLimits (const char* text, size_t length, const XmlLimits& limits);

// After parsing, on the tree the parser actually built: its depth, the attributes of each
// element, no attribute repeated within an element (the framework keeps both copies but
// reads the first and writes the last, so such a state would not save as it restored), and
// every value well-formed UTF-8. The parser cuts a character reference to 32 bits and writes
// one past 21 bits as bytes that decode to a shorter character, and the framework's string
// copies, sized by what decodes but copying every byte, then write past their end.
bool xmlTreeWithinLimits (const juce::XmlElement& root, const XmlLimits& limits);

// Decodes the framework's memory-block text ("count.chars") only when the count is a plain
// number from 1 to maxBytes, the text has exactly the characters that count needs and every
// one of them is in the alphabet; otherwise leaves destination empty and returns false.
bool decodeBase64Block (const juce::String& text, size_t maxBytes, juce::MemoryBlock& destination);
bool decodeBase64Block (const char* text, size_t length, size_t maxBytes, juce::MemoryBlock& destination);
}
