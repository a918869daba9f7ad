/*
 * Builds and opens the binary state block: a magic number and a text length, both little-endian,
 * then XML as UTF-8 and a closing zero byte. For an embedded sample, write has the XML made with
 * an empty attribute and splices the encoded bytes into that gap. textOf locates the text in such
 * a block, and isSavableText checks a string before it goes into one.
 */
#include "processor/StateBlock.h"

#include "processor/Base64Text.h"

#include <cstring>

namespace StateBlock
{
const juce::Identifier rootType { "Thudwell" };
const juce::Identifier sampleName { "sampleName" };
const juce::Identifier samplePath { "samplePath" };
const juce::Identifier audioData { "audioData" };

void write (const juce::ValueTree& parameters, const KickSample* sample, bool embedAudio, juce::MemoryBlock& destination)
{
    juce::XmlElement root (rootType);
    const bool embeds = sample != nullptr && embedAudio;

    if (sample != nullptr)
    {
        root.setAttribute (sampleName, sample->name);
        root.setAttribute (samplePath, sample->path);
        if (embeds)
            root.setAttribute (audioData, juce::String());
    }

    // release hands each new element to root, which deletes its children itself.
    for (const auto& child : parameters)
        root.addChildElement (child.createXml().release());

    const auto text = root.toString (juce::XmlElement::TextFormat().singleLine());
    const auto* utf8 = text.toRawUTF8();
    const auto textBytes = text.getNumBytesAsUTF8();

    // The empty "audioData" value stands where the bytes' text goes. Only the root's name and
    // the two other attributes come before it, and the writer escapes every quote in their
    // values, so the first such run in the text is that attribute.
    const char* placeholder = embeds ? std::strstr (utf8, "audioData=\"\"") : nullptr;
    jassert (embeds == (placeholder != nullptr));
    // The split falls between the attribute's two quotes, so the closing quote opens the second
    // part. With no placeholder the first copy takes the whole text and the last copies 0 bytes.
    const auto splitAt = placeholder != nullptr ? (size_t) (placeholder - utf8) + std::strlen ("audioData=\"") : textBytes;

    juce::String count;
    size_t characters = 0;
    if (placeholder != nullptr)
    {
        // The decimal byte count and a dot precede the encoded characters: a 3-byte file starts
        // with "3.".
        count = juce::String ((juce::uint64) sample->fileData.getSize()) + ".";
        characters = Base64Text::encodedCharacters (sample->fileData.getSize());
    }

    const auto countBytes = count.getNumBytesAsUTF8();
    const auto totalText = textBytes + countBytes + characters;

    // 8 header bytes, the text and its zero byte. The stored length leaves the zero out, so 100
    // bytes of text make a block of 109 that says 100.
    destination.setSize (8 + totalText + 1, false);
    auto* out = static_cast<char*> (destination.getData());

    const auto header = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x21324356);
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) totalText);
    std::memcpy (out, &header, 4);
    std::memcpy (out + 4, &length, 4);
    out += 8;

    std::memcpy (out, utf8, splitAt);
    out += splitAt;

    if (placeholder != nullptr)
    {
        std::memcpy (out, count.toRawUTF8(), countBytes);
        out += countBytes;
        Base64Text::encode (sample->fileData.getData(), sample->fileData.getSize(), out);
        out += characters;
    }

    std::memcpy (out, utf8 + splitAt, textBytes - splitAt);
    out[textBytes - splitAt] = 0;
}

bool textOf (const void* data, int sizeInBytes, const char*& text, size_t& length)
{
    if (data == nullptr || sizeInBytes <= 8)
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return false;

    // Read as signed, so a stored length of 0x80000000 or more turns negative and is refused with
    // 0.
    const auto count = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (count <= 0)
        return false;

    text = reinterpret_cast<const char*> (bytes + 8);
    // A block that was cut short yields what is there: a stored 500 in a block of 108 bytes gives
    // 100.
    length = (size_t) juce::jmin (count, sizeInBytes - 8);
    return true;
}

bool isSavableText (const juce::String& text)
{
    int characters = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // The unsigned cast turns a negative character into a huge value, so the single upper
        // bound refuses it too.
        const auto c = (juce::uint32) p.getAndAdvance();
        if (++characters > maxTextCharacters || c > 0x10ffff)
            return false;
    }

    return true;
}
}
