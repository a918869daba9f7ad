#pragma once

#include "processor/KickSample.h"

#include <juce_data_structures/juce_data_structures.h>

// The block that the host keeps for the plug-in: the framework's binary XML wrapper around
// the tree "Thudwell", which holds one PARAM child per parameter and, when a sample is
// loaded, its name, path and file bytes as the root's only attributes.
namespace StateBlock
{
extern const juce::Identifier rootType;
extern const juce::Identifier sampleName;
extern const juce::Identifier samplePath;
extern const juce::Identifier audioData;

// The longest path that Windows allows, and longer than other systems' paths. Held to it, a
// name and a path keep every saved block within what the restore reads, however many of
// their characters the writer escapes (one reference of up to six characters each).
constexpr int maxTextCharacters = 32767;

// Writes what copyXmlToBinary would write for a root "Thudwell" holding the children of
// `parameters` and, with a sample, the attributes "sampleName", "samplePath" and (when
// embedAudio) "audioData", in that order. The root's own type and properties play no part.
// The bytes' text is encoded straight into place: the framework's XML writer would escape
// its tens of millions of characters one by one, though none of them needs it.
void write (const juce::ValueTree& parameters, const KickSample* sample, bool embedAudio, juce::MemoryBlock& destination);

// The wrapper's text, exactly as the framework's reader would take it; false when the
// reader would yield no XML before parsing anything.
bool textOf (const void* data, int sizeInBytes, const char*& text, size_t& length);

// True when a restored name or path can go back into a saved block unchanged: no longer than
// maxTextCharacters, and no code point past U+10FFFF. Such a code point arrives only as a
// character reference (the raw text is checked), and the writer would put it out as bytes
// that no restore accepts.
bool isSavableText (const juce::String& text);
}
