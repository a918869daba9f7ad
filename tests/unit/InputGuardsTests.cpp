#include "processor/InputGuards.h"
#include "processor/KickProcessor.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
    #include <unistd.h>
#endif

using namespace SampleFixtures;
using InputGuards::FileReadResult;

namespace
{
void putLittle (juce::MemoryBlock& block, size_t offset, juce::uint64 value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
        static_cast<juce::uint8*> (block.getData())[offset + (size_t) i] = (juce::uint8) (value >> (8 * i));
}

juce::MemoryBlock bytesOf (std::initializer_list<const char*> parts)
{
    juce::MemoryBlock block;

    for (const auto* part : parts)
        block.append (part, std::strlen (part));

    return block;
}

bool fits (const juce::MemoryBlock& block)
{
    return InputGuards::wavChunksFitData (block.getData(), block.getSize());
}
} // namespace

TEST (InputGuardsReadRegularFile, ReadsWholeFilesUpToTheLimit)
{
    TempFolder folder;
    const auto file = folder.file ("ten.bin");
    writeBytes (file, "0123456789", 10);

    struct Case
    {
        juce::int64 maxBytes;
        FileReadResult expected;
    };

    for (const auto& c : { Case { 10, FileReadResult::ok }, Case { 11, FileReadResult::ok }, Case { 9, FileReadResult::missingOrTooLarge } })
    {
        SCOPED_TRACE (c.maxBytes);
        juce::MemoryBlock block ("stale", 5);
        EXPECT_EQ (InputGuards::readRegularFile (file, c.maxBytes, block), c.expected);

        if (c.expected == FileReadResult::ok)
            EXPECT_EQ (block, juce::MemoryBlock ("0123456789", 10));
        else
            EXPECT_EQ (block.getSize(), (size_t) 0);
    }

#if ! JUCE_WINDOWS // symbolic links need a privilege on Windows; its devices: WindowsFileTests.cpp
    const auto link = folder.file ("link.bin");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock viaLink;
    EXPECT_EQ (InputGuards::readRegularFile (link, 64, viaLink), FileReadResult::ok);
    EXPECT_EQ (viaLink.getSize(), (size_t) 10);

    const auto deviceLink = folder.file ("zero.bin");
    ASSERT_EQ (::symlink ("/dev/zero", deviceLink.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock device;
    EXPECT_EQ (InputGuards::readRegularFile (deviceLink, 64, device), FileReadResult::missingOrTooLarge);
#endif
}

#if ! JUCE_WINDOWS // /proc files; the Windows read error: WindowsFileTests.cpp
TEST (InputGuardsReadRegularFile, FileHoldingMoreThanItsSizeIsReadToItsEndOrRefused)
{
    // A /proc file reports size 0 yet holds text, as a file that grew after its size check does.
    const juce::File status ("/proc/self/status");
    ASSERT_EQ (status.getSize(), 0);

    juce::MemoryBlock block;
    ASSERT_EQ (InputGuards::readRegularFile (status, 1 << 20, block), FileReadResult::ok);
    EXPECT_GT (block.getSize(), (size_t) 100);
    EXPECT_TRUE (block.toString().contains ("VmSize:"));

    EXPECT_EQ (InputGuards::readRegularFile (status, 64, block), FileReadResult::missingOrTooLarge);
    EXPECT_EQ (block.getSize(), (size_t) 0);
}

TEST (InputGuardsReadRegularFile, ReadErrorIsUnreadable)
{
    // A regular file whose read fails: offset 0 of the process's memory is never mapped.
    juce::MemoryBlock block;
    EXPECT_EQ (InputGuards::readRegularFile (juce::File ("/proc/self/mem"), 1024, block), FileReadResult::unreadable);

    KickProcessor processor;
    EXPECT_FALSE (processor.loadSampleFile (juce::File ("/proc/self/mem")));
    EXPECT_EQ (processor.getStatusMessage(), "Unable to read file");
}
#endif

TEST (InputGuardsWavChunks, OnlyChunksInsideTheRiffMustFit)
{
    const auto wav = encode (monoFrom ({ 0.5f, -0.5f }), 44100.0);
    ASSERT_TRUE (fits (wav));

    // The same oversized chunk is harmless after the RIFF's end and refused inside it.
    auto trailing = wav;
    trailing.append ("LIST\xff\xff\xff\x7f", 8);
    EXPECT_TRUE (fits (trailing));
    EXPECT_FALSE (fits (appendChunk (wav, "LIST", 0x7fffffffu, {})));

    // A chunk that exactly reaches the end fits; one byte more does not.
    EXPECT_TRUE (fits (appendChunk (wav, "smpl", 6, juce::MemoryBlock (6, true))));
    EXPECT_FALSE (fits (appendChunk (wav, "smpl", 7, juce::MemoryBlock (6, true))));

    // An odd-sized last chunk may lack its pad byte.
    EXPECT_TRUE (fits (appendChunk (wav, "note", 5, juce::MemoryBlock (5, true))));

    // A RIFF size beyond the data bounds nothing: every chunk in the data is checked.
    auto overstated = appendChunk (wav, "cue ", 0xffffff00u, {});
    putLittle (overstated, 4, 0xffffffffu, 4);
    EXPECT_FALSE (fits (overstated));

    // Less than a chunk header left over is padding.
    auto padded = appendChunk (wav, "JUNK", 0, bytesOf ({ "abc" }));
    EXPECT_TRUE (fits (padded));
}

TEST (InputGuardsWavChunks, OtherDataPasses)
{
    EXPECT_TRUE (InputGuards::wavChunksFitData (nullptr, 0));
    EXPECT_TRUE (fits (bytesOf ({ "RIFF" })));
    EXPECT_TRUE (fits (bytesOf ({ "RIFF\xff\xff\xff\xff", "AVI ", "LIST\xff\xff\xff\xff" })));
    EXPECT_TRUE (fits (encode (monoFrom ({ 0.5f, -0.5f }), 44100.0, 16, Format::aiff)));
}

TEST (InputGuardsWavChunks, Rf64UsesItsDs64Sizes)
{
    // RF64 header, ds64 (riff size, data size, sample count, table length), fmt, data.
    const auto make = [] (juce::uint64 riffSize, juce::uint64 dataSize, size_t dataBytesPresent)
    {
        juce::MemoryBlock block;
        block.append ("RF64\xff\xff\xff\xffWAVEds64\x1c\0\0\0", 20);
        juce::MemoryBlock ds64 (28, true);
        putLittle (ds64, 0, riffSize, 8);
        putLittle (ds64, 8, dataSize, 8);
        block.append (ds64.getData(), ds64.getSize());
        block.append ("data\xff\xff\xff\xff", 8);
        block.append (juce::MemoryBlock (dataBytesPresent, true).getData(), dataBytesPresent);
        return block;
    };

    EXPECT_TRUE (fits (make (64 + 100 - 8, 100, 100)));
    EXPECT_FALSE (fits (make (64 + 100 - 8, 101, 100)));
    EXPECT_FALSE (fits (make (0xffffffffffffffffull, 0x100000000ull, 100)));

    // Without a leading ds64 the reader reads no chunk, so nothing can overrun.
    auto noDs64 = make (0, 0, 0);
    std::memcpy (static_cast<char*> (noDs64.getData()) + 12, "JUNK", 4);
    EXPECT_TRUE (fits (noDs64));
}

TEST (InputGuardsXmlShape, TextLimitsBoundTheMarkupAndRefuseInstructionsInTheTree)
{
    const InputGuards::XmlLimits limits { 6, 3, 5, 2, 3 };
    const auto textOk = [&limits] (const juce::String& text)
    {
        return InputGuards::xmlTextWithinLimits (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
    };

    // Every "<" counts, wherever it stands: it bounds what the parser could make of the text.
    EXPECT_TRUE (textOk ("<a><b/><c/></a>x<y<"));
    EXPECT_FALSE (textOk ("<a><b/><c/></a>x<y<<"));
    EXPECT_FALSE (textOk ("<a x=\"<<<<<<\"/>"));

    // So does every "&", in a value or in text.
    EXPECT_TRUE (textOk ("<a x=\"&amp;&lt;\">&#1;</a>"));
    EXPECT_FALSE (textOk ("<a x=\"&amp;&lt;\">&#1;&amp;</a>"));

    // A hexadecimal reference whose digits run to the end of the text, wherever it ends.
    EXPECT_TRUE (textOk ("<a x=\"&#x41;\"/>"));
    EXPECT_TRUE (textOk ("<a/>&#12"));
    EXPECT_TRUE (textOk ("<a/>&#xZ"));
    for (const char* cutOff : { "<a/>&#x", "<a/>&#X4", "<a>&#x41;</a>&#xfF" })
        EXPECT_FALSE (textOk (cutOff)) << cutOff;
    EXPECT_FALSE (InputGuards::xmlTextWithinLimits ("<a/>&#x4\0;", 10, limits)) << "the parser's text ends at a NUL";

    // Declarations and comments before the root are fine; from the root on, none may stand,
    // however the parser would read the text around them.
    EXPECT_TRUE (textOk ("<?xml version=\"1.0\"?><!-- <b> --><a/>"));
    EXPECT_TRUE (textOk ("<?xml version=\"1.0\"?><!DOCTYPE a><a/>"));
    EXPECT_FALSE (textOk ("<a><?pi?>text</a>"));
    EXPECT_FALSE (textOk ("<a><b x=\"1\"/<?x?>c/></a>"));
    EXPECT_FALSE (textOk ("<a x=\"<?\"/>"));
    EXPECT_FALSE (textOk ("<a><!DOCTYPE a></a>"));
    EXPECT_FALSE (textOk ("<a><!-- note --></a>"));
    EXPECT_FALSE (textOk ("<a><![CDATA[x]]></a>"));
}

TEST (InputGuardsXmlShape, TreeLimitsAreInclusive)
{
    const InputGuards::XmlLimits limits { 256, 3, 5, 2 };
    const auto treeOk = [&limits] (const char* text)
    {
        auto xml = juce::parseXML (juce::String (text));
        return xml != nullptr && InputGuards::xmlTreeWithinLimits (*xml, limits);
    };

    EXPECT_TRUE (treeOk ("<a><b><c/></b></a>"));
    EXPECT_FALSE (treeOk ("<a><b><c><d/></c></b></a>"));
    EXPECT_TRUE (treeOk ("<a><b><c/></b><b><c/></b></a>")) << "siblings do not add up";

    EXPECT_TRUE (treeOk ("<a x=\"1\" y=\"2\"/>"));
    EXPECT_FALSE (treeOk ("<a x=\"1\" y=\"2\" z=\"3\"/>"));
    EXPECT_FALSE (treeOk ("<a><b x=\"1\" x=\"2\"/></a>")) << "a repeated attribute";
}

TEST (InputGuardsXmlShape, SavedStatePassesTheDefaultLimits)
{
    KickProcessor processor;
    processor.loadSampleFromMemory (encode (monoFrom ({ 0.5f, -0.5f }), 44100.0), "kick.wav", "/samples/kick.wav");

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto* text = static_cast<const char*> (block.getData()) + 8;
    EXPECT_TRUE (InputGuards::xmlTextWithinLimits (text, block.getSize() - 9, {}));
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (InputGuards::xmlTreeWithinLimits (*xml, {}));
}

TEST (InputGuardsBase64, DecodesExactlyWhatTheEncoderWrites)
{
    juce::Random random (42);

    for (size_t size = 1; size <= 10; ++size)
    {
        SCOPED_TRACE (size);
        juce::MemoryBlock original (size);

        for (size_t i = 0; i < size; ++i)
            original[i] = (char) random.nextInt (256);

        juce::MemoryBlock decoded;
        ASSERT_TRUE (InputGuards::decodeBase64Block (original.toBase64Encoding(), 100, decoded));
        EXPECT_EQ (decoded, original);
    }
}

TEST (InputGuardsBase64, RefusesMalformedTexts)
{
    const juce::MemoryBlock fourBytes ("\x01\x02\x03\x04", 4);
    const auto good = fourBytes.toBase64Encoding();
    const auto chars = good.fromFirstOccurrenceOf (".", false, false);
    ASSERT_EQ (good, "4." + chars);

    juce::MemoryBlock decoded;
    EXPECT_TRUE (InputGuards::decodeBase64Block (good, 4, decoded));
    EXPECT_FALSE (InputGuards::decodeBase64Block (good, 3, decoded)) << "count above the limit";
    EXPECT_EQ (decoded.getSize(), (size_t) 0);

    for (const auto& text : { juce::String(),
                              juce::String ("."),
                              juce::String ("4"),
                              juce::String ("4."),
                              "+4." + chars,
                              " 4." + chars,
                              "04x." + chars,
                              "4." + chars + "A",
                              "4." + chars.dropLastCharacters (1),
                              "4." + chars.replaceSection (1, 1, "="),
                              "4." + chars.replaceSection (1, 1, "/"),
                              "18446744073709551620." + chars })
    {
        SCOPED_TRACE (text);
        decoded = juce::MemoryBlock ("stale", 5);
        EXPECT_FALSE (InputGuards::decodeBase64Block (text, 1000, decoded));
        EXPECT_EQ (decoded.getSize(), (size_t) 0);
    }

    // A leading zero is still the same number.
    EXPECT_TRUE (InputGuards::decodeBase64Block ("04." + chars, 4, decoded));
    EXPECT_EQ (decoded, fourBytes);
}

TEST (InputGuardsUtf8, AcceptsWellFormedTextOnly)
{
    const struct
    {
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        { "plain ascii", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\xa5\x81", true }, // 2, 3 and 4 bytes
        { "\xed\x9f\xbf \xef\xbf\xbf \xf4\x8f\xbf\xbf", true }, // highest below the surrogates, U+FFFF, U+10FFFF
        { "PAR\xc1\xb2", false }, // overlong 'r'
        { "\xc0\x80", false }, // overlong NUL
        { "\xe0\x80\xaf", false }, // overlong three bytes
        { "\xf0\x8f\xbf\xbf", false }, // overlong four bytes
        { "\xed\xa0\x80", false }, // a surrogate
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "\xf5\x80\x80\x80", false },
        { "\x80", false }, // a lone continuation byte
        { "ab\xc3", false }, // ends inside a sequence
        { "\xe2\x82", false },
        { "\xc3\x28", false }, // continuation out of range
    };

    for (const auto& c : cases)
        EXPECT_EQ (InputGuards::isWellFormedUtf8 (c.bytes, std::strlen (c.bytes)), c.wellFormed) << c.bytes;

    // Only the given length counts, and the text ends at a NUL as the parser's does.
    EXPECT_FALSE (InputGuards::isWellFormedUtf8 ("ab\xc3\xa9", 3));
    EXPECT_TRUE (InputGuards::isWellFormedUtf8 ("ab\0\xff", 4));
}
