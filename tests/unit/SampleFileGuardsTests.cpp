#include "processor/FlacFrameCount.h"
#include "processor/KickProcessor.h"
#include "processor/SampleFileGuards.h"
#include "support/HeapCounter.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#if ! JUCE_WINDOWS
    #include <unistd.h>
#endif

using namespace SampleFixtures;
using SampleFileGuards::FileReadResult;

TEST (SampleFileGuardsReadRegularFile, ReadsWholeFilesUpToTheLimit)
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
        EXPECT_EQ (SampleFileGuards::readRegularFile (file, c.maxBytes, block), c.expected);

        if (c.expected == FileReadResult::ok)
            EXPECT_EQ (block, juce::MemoryBlock ("0123456789", 10));
        else
            EXPECT_EQ (block.getSize(), (size_t) 0);
    }

#if ! JUCE_WINDOWS // symbolic links need a privilege on Windows; its devices: WindowsFileTests.cpp
    const auto link = folder.file ("link.bin");
    ASSERT_EQ (::symlink (file.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock viaLink;
    EXPECT_EQ (SampleFileGuards::readRegularFile (link, 64, viaLink), FileReadResult::ok);
    EXPECT_EQ (viaLink.getSize(), (size_t) 10);

    const auto deviceLink = folder.file ("zero.bin");
    ASSERT_EQ (::symlink ("/dev/zero", deviceLink.getFullPathName().toRawUTF8()), 0);
    juce::MemoryBlock device;
    EXPECT_EQ (SampleFileGuards::readRegularFile (deviceLink, 64, device), FileReadResult::missingOrTooLarge);
#endif
}

#if ! JUCE_WINDOWS // /proc files; the Windows read error: WindowsFileTests.cpp
TEST (SampleFileGuardsReadRegularFile, FileHoldingMoreThanItsSizeIsReadToItsEndOrRefused)
{
    // A /proc file reports size 0 yet holds text, as a file that grew after its size check does.
    const juce::File status ("/proc/self/status");
    ASSERT_EQ (status.getSize(), 0);

    juce::MemoryBlock block;
    ASSERT_EQ (SampleFileGuards::readRegularFile (status, 1 << 20, block), FileReadResult::ok);
    EXPECT_GT (block.getSize(), (size_t) 100);
    EXPECT_TRUE (block.toString().contains ("VmSize:"));

    EXPECT_EQ (SampleFileGuards::readRegularFile (status, 64, block), FileReadResult::missingOrTooLarge);
    EXPECT_EQ (block.getSize(), (size_t) 0);
}

TEST (SampleFileGuardsReadRegularFile, ReadErrorIsUnreadable)
{
    // A regular file whose read fails: offset 0 of the process's memory is never mapped.
    juce::MemoryBlock block;
    EXPECT_EQ (SampleFileGuards::readRegularFile (juce::File ("/proc/self/mem"), 1024, block), FileReadResult::unreadable);

    KickProcessor processor;
    EXPECT_FALSE (processor.loadSampleFile (juce::File ("/proc/self/mem")));
    EXPECT_EQ (processor.getStatusMessage(), "Unable to read file");
}
#endif

namespace
{
const juce::String invalidSample { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };

juce::MemoryBlock zeros (size_t count) { return juce::MemoryBlock (count, true); }

juce::MemoryBlock joined (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock result;
    for (const auto& part : parts)
        result.append (part.getData(), part.getSize());
    return result;
}

juce::MemoryBlock wavChunk (const char* id, const juce::MemoryBlock& body, juce::int64 announced = -1, bool padOdd = true)
{
    return chunk (id, body, Endian::little, padOdd, announced);
}

juce::MemoryBlock aiffChunk (const char* id, const juce::MemoryBlock& body, juce::int64 announced = -1)
{
    return chunk (id, body, Endian::big, true, announced);
}

// A small mono WAV's own chunks, then the given ones.
juce::MemoryBlock wavWith (const std::vector<juce::MemoryBlock>& extra, juce::int64 riffSize = -1)
{
    std::vector<juce::MemoryBlock> chunks;
    for (const auto& c : chunksOf (encode (constantChannels (1, 100), 44100.0), Endian::little))
        chunks.push_back (wavChunk (c.id.toRawUTF8(), c.body));

    chunks.insert (chunks.end(), extra.begin(), extra.end());
    return formFile ("RIFF", "WAVE", chunks, Endian::little, riffSize);
}

juce::MemoryBlock aiffWith (const std::vector<juce::MemoryBlock>& extra)
{
    std::vector<juce::MemoryBlock> chunks;
    for (const auto& c : chunksOf (encode (constantChannels (1, 100), 44100.0, 16, Format::aiff), Endian::big))
        chunks.push_back (aiffChunk (c.id.toRawUTF8(), c.body));

    chunks.insert (chunks.end(), extra.begin(), extra.end());
    return formFile ("FORM", "AIFF", chunks, Endian::big);
}

juce::MemoryBlock labels (const juce::MemoryBlock& entries) { return joined ({ textBytes ("adtl"), entries }); }

juce::MemoryBlock nested (int depth)
{
    juce::String xml;
    for (int i = 0; i < depth; ++i)
        xml << "<a>";
    return textBytes (xml.toRawUTF8());
}

// A list of cue points as the WAV reader expects it: a count, then 24 bytes per point.
juce::MemoryBlock cuePoints (int count)
{
    auto body = zeros (4 + 24 * (size_t) count);
    putInt32 (body, 0, (juce::uint32) count, Endian::little);
    return body;
}

// AIFF markers with empty names, or comments without text; the count says how many follow.
juce::MemoryBlock aiffList (int count, int present, size_t eachBytes)
{
    auto body = zeros (2 + eachBytes * (size_t) present);
    static_cast<juce::uint8*> (body.getData())[0] = (juce::uint8) (count >> 8);
    static_cast<juce::uint8*> (body.getData())[1] = (juce::uint8) count;
    return body;
}

// Where the repaired copy differs from the file: the starts of the four-byte names it replaced.
std::vector<size_t> renamedChunks (const juce::MemoryBlock& file, const SampleFileGuards::Inspection& inspection)
{
    std::vector<size_t> renamed;
    if (inspection.repaired.isEmpty())
        return renamed;

    EXPECT_EQ (inspection.repaired.getSize(), file.getSize());
    const auto* before = static_cast<const char*> (file.getData());
    const auto* after = static_cast<const char*> (inspection.repaired.getData());

    for (size_t i = 0; i < file.getSize(); ++i)
    {
        if (before[i] == after[i])
            continue;

        EXPECT_EQ (juce::String (after + i, 4), "JUNK") << "at " << i;
        renamed.push_back (i);
        i += 3;
    }

    return renamed;
}
} // namespace

// The readers copy, loop over or parse these chunks as far as their headers say; the repaired
// copy hides exactly the ones that say more than is there, and no chunk that the reader
// would skip or never reach.
TEST (SampleFileGuardsInspect, RenamesOnlyChunksThatWouldMisleadTheReader)
{
    struct Row
    {
        const char* label;
        juce::MemoryBlock file;
        const char* renamed; // the chunk renamed, or nullptr
    };

    const auto labelEntry = [] (const char* type, juce::uint32 length)
    { return wavChunk (type, zeros (length)); };

    const Row rows[] = {
        { "smpl that fits", wavWith ({ wavChunk ("smpl", zeros (60)) }), nullptr },
        { "smpl announcing 4 GB", wavWith ({ wavChunk ("smpl", zeros (60), 0xfffffff0) }), "smpl" },
        { "bext announcing one byte more than the file", wavWith ({ wavChunk ("bext", zeros (602), 603, false) }), "bext" },
        { "unknown chunk announcing 4 GB: skipped", wavWith ({ wavChunk ("XTRA", zeros (8), 0xfffffff0) }), nullptr },
        { "INFO list announcing 4 GB: read up to the end", wavWith ({ wavChunk ("LIST", joined ({ textBytes ("INFO"), wavChunk ("INAM", textBytes ("kick")) }), 0xfffffff0) }), nullptr },
        { "label list announcing more than the file", wavWith ({ wavChunk ("LIST", labels (labelEntry ("labl", 8)), 100) }), "LIST" },
        { "label list of odd length without its pad byte", wavWith ({ wavChunk ("LIST", joined ({ labels (labelEntry ("labl", 8)), textBytes ("!") }), -1, false) }), "LIST" },
        { "label shorter than its identifier", wavWith ({ wavChunk ("LIST", labels (labelEntry ("labl", 2))) }), "LIST" },
        { "text label shorter than its fields", wavWith ({ wavChunk ("LIST", labels (labelEntry ("ltxt", 12))) }), "LIST" },
        { "labels that fit", wavWith ({ wavChunk ("LIST", labels (joined ({ labelEntry ("labl", 8), labelEntry ("note", 5), labelEntry ("ltxt", 20) }))) }), nullptr },
        { "iXML with an instruction inside an element", wavWith ({ wavChunk ("iXML", textBytes ("<BWFXML><A/<?x?>b</BWFXML>")) }), "iXML" },
        { "axml nested deeper than the parser may go", wavWith ({ wavChunk ("axml", nested (300)) }), "axml" },
        { "iXML of plain elements", wavWith ({ wavChunk ("iXML", textBytes ("<BWFXML><PROJECT>kicks</PROJECT></BWFXML>")) }), nullptr },
        { "cue list longer than the metadata budget", wavWith ({ wavChunk ("cue ", cuePoints (SampleFileGuards::maxMetadataItems + 1)) }), "cue " },
        { "cue list within it", wavWith ({ wavChunk ("cue ", cuePoints (SampleFileGuards::maxMetadataItems)) }), nullptr },
        { "smpl announcing 4 GB after the RIFF's end: never read", wavWith ({ wavChunk ("smpl", zeros (60), 0xfffffff0) }, 4 + 200), nullptr },
        { "smpl announcing 4 GB behind an odd chunk without its pad byte: read one byte off, as an unknown chunk",
          wavWith ({ wavChunk ("XTRA", zeros (3), -1, false), wavChunk ("smpl", zeros (60), 0xfffffff0) }),
          nullptr },
        { "AIFF markers running past the file", aiffWith ({ aiffChunk ("MARK", aiffList (3, 2, 8)) }), "MARK" },
        { "AIFF markers that fit", aiffWith ({ aiffChunk ("MARK", aiffList (3, 3, 8)) }), nullptr },
        { "AIFF comments running past the file", aiffWith ({ aiffChunk ("COMT", aiffList (65535, 1, 8)) }), "COMT" },
        { "AIFF instrument chunk announcing 4 GB", aiffWith ({ aiffChunk ("INST", zeros (20), 0xfffffff0) }), "INST" },
        { "AIFF category cut inside a tag", aiffWith ({ aiffChunk ("cate", joined ({ zeros (4), textBytes ("Ki") })) }), "cate" },
        { "AIFF category of whole tags", aiffWith ({ aiffChunk ("cate", joined ({ zeros (4), textBytes ("Kick"), zeros (46) })) }), nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.label);
        const bool isAiff = std::memcmp (row.file.getData(), "FORM", 4) == 0;
        const auto inspection = SampleFileGuards::inspect (row.file, 10000000);

        EXPECT_FALSE (inspection.refuse);
        EXPECT_EQ (inspection.framesPresent, 100);

        const auto renamed = renamedChunks (row.file, inspection);
        if (row.renamed == nullptr)
            EXPECT_TRUE (renamed.empty());
        else
            EXPECT_EQ (renamed, std::vector<size_t> { chunkOffset (row.file, row.renamed, isAiff ? Endian::big : Endian::little) });
    }
}

// Bytes that are no WAV, AIFF or FLAC stream pass as they are, whatever their chunks say.
TEST (SampleFileGuardsInspect, LeavesOtherBytesAlone)
{
    const juce::MemoryBlock others[] = {
        {},
        textBytes ("RIFF"),
        formFile ("RIFF", "AVI ", { wavChunk ("LIST", zeros (8), 0xfffffff0) }, Endian::little),
        textBytes ("just some text, no audio"),
        textBytes ("OggS"),
    };

    for (const auto& bytes : others)
    {
        const auto inspection = SampleFileGuards::inspect (bytes, 10000000);
        EXPECT_FALSE (inspection.refuse);
        EXPECT_TRUE (inspection.repaired.isEmpty());
        EXPECT_EQ (inspection.framesPresent, -1);
    }
}

// One budget for the whole file: lists that each fit but together do not lose the later ones.
TEST (SampleFileGuardsInspect, MetadataBudgetSpansTheFile)
{
    const auto half = SampleFileGuards::maxMetadataItems / 2 + 1;
    const auto file = wavWith ({ wavChunk ("cue ", cuePoints (half)), wavChunk ("smpl", zeros (60)), wavChunk ("cue ", cuePoints (half)) });

    const auto inspection = SampleFileGuards::inspect (file, 10000000);
    const auto renamed = renamedChunks (file, inspection);
    ASSERT_EQ (renamed.size(), 1u);
    EXPECT_EQ (juce::String (static_cast<const char*> (file.getData()) + renamed.front(), 4), "cue ");
    EXPECT_GT (renamed.front(), chunkOffset (file, "smpl", Endian::little));
}

// Without the budget the reader turns each cue point into six dictionary entries: this file
// took about 72 times its size and a second to load.
TEST (SampleFileGuardsInspect, DroppedMetadataTakesNoMemory)
{
    if (! HeapCounter::isActive())
        GTEST_SKIP() << "a sanitizer's allocator is in place; allocations are not counted";

    const auto file = wavWith ({ wavChunk ("cue ", cuePoints (40000)) });
    KickProcessor processor;

    HeapCounter::start();
    const bool loaded = processor.loadSampleFromMemory (file, "cues.wav", "/samples/cues.wav");
    HeapCounter::stop();

    EXPECT_TRUE (loaded);
    EXPECT_LE (HeapCounter::peakBytes(), 3 * (juce::int64) file.getSize());
}

// Shapes on which the framework's readers crash: refused with the usual text, and the sample
// that was loaded stays.
TEST (SampleFileGuardsInspect, RefusesWhatWouldCrashTheReaders)
{
    // bits above 64 make the WAV reader divide the byte rate by the sample rate: INT_MIN / -1.
    auto trappingFormat = zeros (16);
    putInt32 (trappingFormat, 0, 0x00010001, Endian::little); // PCM, one channel
    putInt32 (trappingFormat, 4, 0xffffffff, Endian::little); // rate -1
    putInt32 (trappingFormat, 8, 0x80000000, Endian::little); // byte rate INT_MIN
    putInt32 (trappingFormat, 12, 0xffff0002, Endian::little); // bits: -1 as a short

    // Sound data before a 4-bit mono description: a frame of no whole byte to divide by.
    auto fourBits = zeros (18);
    const juce::uint8 description[] = { 0, 1, 0, 0, 0, 100, 0, 4, 0x40, 0x0e, 0xac, 0x44 };
    std::memcpy (fourBits.getData(), description, sizeof (description));

    const std::pair<const char*, juce::MemoryBlock> rows[] = {
        { "WAV format whose byte rate division overflows", formFile ("RIFF", "WAVE", { wavChunk ("fmt ", trappingFormat), wavChunk ("data", zeros (200)) }, Endian::little) },
        { "AIFF sound data before a frame narrower than a byte", formFile ("FORM", "AIFF", { aiffChunk ("SSND", zeros (108)), aiffChunk ("COMM", fourBits) }, Endian::big) },
    };

    for (const auto& [label, file] : rows)
    {
        SCOPED_TRACE (label);
        KickProcessor processor;
        ASSERT_TRUE (processor.loadSampleFromMemory (encode (constantChannels (1, 100), 44100.0), "kick.wav", "/samples/kick.wav"));
        const auto before = processor.getCurrentSample();

        EXPECT_FALSE (processor.loadSampleFromMemory (file, "crash.wav", "/samples/crash.wav"));
        EXPECT_EQ (processor.getStatusMessage(), invalidSample);
        EXPECT_EQ (processor.getCurrentSample(), before);
    }
}

// The FLAC reader's length comes from what decodes: counted only up to just past the limit,
// and written into a header that has none, so that the reader does not scan for it.
TEST (SampleFileGuardsInspect, FlacLengthIsWhatDecodes)
{
    const int frames = 3 * 4096 + 100;
    const auto flac = encode (constantChannels (2, frames), 44100.0, 16, Format::flac);

    const auto intact = SampleFileGuards::inspect (flac, 10000000);
    EXPECT_EQ (intact.framesPresent, frames);
    EXPECT_TRUE (intact.repaired.isEmpty());

    const auto limited = SampleFileGuards::inspect (flac, 5000);
    EXPECT_GT (limited.framesPresent, 5000);
    EXPECT_LE (limited.framesPresent, 5000 + 4096);

    // A header without a length makes the reader scan for one, and so does a length of 2^32,
    // of which the reader keeps the low 32 bits; behind other bytes too, where the library
    // finds the stream all the same.
    for (const auto announced : { (juce::uint64) 0, (juce::uint64) 1 << 32 })
    {
        auto noLength = flac;
        FlacFrameCount::writeHeaderFrames (static_cast<juce::uint8*> (noLength.getData()) + 8 + FlacFrameCount::lengthFieldOffset, announced);

        for (const auto& before : { juce::MemoryBlock(), textBytes ("junk") })
        {
            SCOPED_TRACE (juce::String ((juce::int64) announced) + " frames announced behind " + juce::String (before.getSize()) + " bytes");
            const auto counted = SampleFileGuards::inspect (joined ({ before, noLength }), 10000000);
            EXPECT_EQ (counted.framesPresent, frames);
            const auto expected = joined ({ before, flac });
            ASSERT_EQ (counted.repaired.getSize(), expected.getSize());
            EXPECT_EQ (counted.repaired, expected);
        }
    }
}
