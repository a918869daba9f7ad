// Sample files as they come from real tools, cut short or tagged carelessly: each loads the
// whole frames that it holds, exactly as the framework's reader decodes them from an intact
// copy, and the load takes memory in proportion to the file, never to what its headers claim.
#include "processor/FlacFrameCount.h"
#include "processor/KickProcessor.h"
#include "support/HeapCounter.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace SampleFixtures;

namespace
{
const juce::String invalidSample { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };

// Values that differ from frame to frame and channel to channel, exact at 16 and 24 bits, so
// that a frame read from the wrong offset shows.
juce::AudioBuffer<float> distinctFrames (int channels, int frames)
{
    juce::AudioBuffer<float> audio (channels, frames);
    juce::Random random (7);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (random.nextInt (256) - 128) / 128.0f);

    return audio;
}

juce::MemoryBlock wavChunk (const char* id, const juce::MemoryBlock& body, bool padOdd = true, juce::int64 announced = -1)
{
    return chunk (id, body, Endian::little, padOdd, announced);
}

juce::MemoryBlock riff (const std::vector<juce::MemoryBlock>& chunks, juce::int64 riffSize = -1)
{
    return formFile ("RIFF", "WAVE", chunks, Endian::little, riffSize);
}

juce::MemoryBlock cut (const juce::MemoryBlock& file, size_t size)
{
    return juce::MemoryBlock (file.getData(), juce::jmin (size, file.getSize()));
}

const Chunk& chunkNamed (const std::vector<Chunk>& chunks, const char* id)
{
    for (const auto& c : chunks)
        if (c.id == id)
            return c;

    ADD_FAILURE() << "no " << id << " chunk";
    return chunks.front();
}

// A list of text tags as taggers write it after the audio.
juce::MemoryBlock infoList()
{
    auto body = textBytes ("INFO");
    const auto name = wavChunk ("INAM", textBytes ("Kick 09"));
    const auto software = wavChunk ("ISFT", textBytes ("Recorder 2.1"));
    body.append (name.getData(), name.getSize());
    body.append (software.getData(), software.getSize());
    return body;
}

// A list of cue labels, whose reader walks it entry by entry up to its announced end.
juce::MemoryBlock labelList (int labels)
{
    auto body = textBytes ("adtl");

    for (int i = 0; i < labels; ++i)
    {
        juce::MemoryBlock entry (8, true);
        putInt32 (entry, 0, (juce::uint32) i + 1, Endian::little);
        std::memcpy (static_cast<char*> (entry.getData()) + 4, "hit", 4);
        const auto label = wavChunk ("labl", entry);
        body.append (label.getData(), label.getSize());
    }

    return body;
}

// A sampler chunk with one loop.
juce::MemoryBlock samplerChunkBody()
{
    juce::MemoryBlock body (36 + 24, true);
    putInt32 (body, 12, 60, Endian::little); // unity note
    putInt32 (body, 28, 1, Endian::little); // one loop
    return body;
}

//==============================================================================
struct Source
{
    const char* name;
    SampleFixtures::Format format;
    int channels;
    int frames;
    int bits;
    juce::MemoryBlock bytes;
};

// The intact files that the rows damage, each written by the framework's own writer.
struct Sources
{
    Sources()
    {
        wav = make ("stereo 16-bit WAV", SampleFixtures::Format::wav, 2, 700, 16); // about 3 KB
        oddWav = make ("mono 24-bit WAV", SampleFixtures::Format::wav, 1, 701, 24); // 2103 data bytes
        aiff = make ("stereo 16-bit AIFF", SampleFixtures::Format::aiff, 2, 700, 16);
        flac = make ("stereo 16-bit FLAC", SampleFixtures::Format::flac, 2, 4 * 4096 + 1000, 16);
    }

    static Source make (const char* name, SampleFixtures::Format format, int channels, int frames, int bits)
    {
        return { name, format, channels, frames, bits, encode (distinctFrames (channels, frames), 44100.0, bits, format) };
    }

    Source wav, oddWav, aiff, flac;
};

const Sources& sources()
{
    static const Sources s;
    return s;
}

// The size of the FLAC file that holds only its first n blocks: the encoder writes the same
// header and the same first blocks whatever follows, so this is where block n + 1 starts.
size_t flacBytesOfBlocks (int blocks)
{
    const auto& flac = sources().flac;
    auto audio = distinctFrames (flac.channels, flac.frames);
    audio.setSize (flac.channels, blocks * 4096, true);
    return encode (audio, 44100.0, flac.bits, flac.format).getSize();
}

// The FLAC file with its header's length set to frames, behind the given bytes.
juce::MemoryBlock flacAnnouncing (juce::uint64 frames, const juce::MemoryBlock& flac, const juce::MemoryBlock& before = {})
{
    auto bytes = before;
    bytes.append (flac.getData(), flac.getSize());
    auto* streamInfo = static_cast<juce::uint8*> (bytes.getData()) + before.getSize() + 8;
    FlacFrameCount::writeHeaderFrames (streamInfo + FlacFrameCount::lengthFieldOffset, frames);
    return bytes;
}

// The framework's reader on the intact file: the frames every row is compared with.
juce::AudioBuffer<float> decodeIntact (const Source& source)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (source.bytes, false)));
    EXPECT_NE (reader, nullptr);

    juce::AudioBuffer<float> audio (source.channels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The first frame at which the loaded audio differs from the intact file's, or -1.
int firstDifference (const juce::AudioBuffer<float>& loaded, const juce::AudioBuffer<float>& intact)
{
    for (int i = 0; i < loaded.getNumSamples(); ++i)
        for (int c = 0; c < loaded.getNumChannels(); ++c)
            if (loaded.getSample (c, i) != intact.getSample (c, i))
                return i;

    return -1;
}

struct ShapeRow
{
    const char* label;
    const Source& source;
    std::function<juce::MemoryBlock (const Source&)> damage;
    int frames; // 0: the file is refused
    juce::int64 maxHeap; // bytes the load may hold at once, all it allocates included
};

constexpr juce::int64 kiB = 1024;

std::vector<ShapeRow> shapeTable()
{
    const auto& s = sources();
    const auto wavParts = [] (const Source& source)
    { return chunksOf (source.bytes, Endian::little); };
    const auto fmtOf = [wavParts] (const Source& source)
    { return wavChunk ("fmt ", chunkNamed (wavParts (source), "fmt ").body); };
    const auto dataOf = [wavParts] (const Source& source)
    { return chunkNamed (wavParts (source), "data").body; };
    const auto plain = [fmtOf, dataOf] (const Source& source)
    { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)) }); };
    const auto dataStart = [plain] (const Source& source)
    { return chunkOffset (plain (source), "data", Endian::little) + 8; };

    return {
        { "intact", s.wav, [] (const Source& source)
          { return source.bytes; },
          700,
          64 * kiB },

        // A recording cut short: the data chunk (and the RIFF) announce the full length.
        { "cut on a frame boundary", s.wav, [plain, dataStart] (const Source& source)
          { return cut (plain (source), dataStart (source) + 4 * 350); },
          350,
          64 * kiB },
        { "cut one byte into a frame", s.wav, [plain, dataStart] (const Source& source)
          { return cut (plain (source), dataStart (source) + 4 * 500 + 1); },
          500,
          64 * kiB },
        { "cut three bytes into a frame", s.wav, [plain, dataStart] (const Source& source)
          { return cut (plain (source), dataStart (source) + 4 * 2 + 3); },
          2,
          64 * kiB },
        { "cut inside the first frame", s.wav, [plain, dataStart] (const Source& source)
          { return cut (plain (source), dataStart (source) + 3); },
          0,
          64 * kiB },
        { "cut inside the fmt chunk", s.wav, [plain] (const Source& source)
          { return cut (plain (source), 24); },
          0,
          64 * kiB },
        { "data chunk left at the streaming writer's 0xFFFFFFFF", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source), true, 0xffffffff) }, 0xffffffff); },
          700,
          64 * kiB },
        { "RF64 cut inside the data", s.wav, [fmtOf, dataOf] (const Source& source)
          {
              juce::MemoryBlock ds64 (28, true);
              putInt32 (ds64, 0, 0xffff0000u, Endian::little); // RIFF size, low half
              putInt32 (ds64, 8, 0x10000000u, Endian::little); // data size, low half: far more than is here
              auto file = formFile ("RF64", "WAVE", { wavChunk ("ds64", ds64), fmtOf (source), wavChunk ("data", dataOf (source), true, 0xffffffff) }, Endian::little, 0xffffffff);
              return cut (file, chunkOffset (file, "data", Endian::little) + 8 + 4 * 600 + 2); },
          600,
          64 * kiB },

        // The RIFF's own size gets out of step with the chunks.
        { "RIFF size larger than the file", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)) }, 0x7fff0000); },
          700,
          64 * kiB },
        { "RIFF size ending inside the data", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)) }, 100); },
          700,
          64 * kiB },

        // After the audio: junk, tags and chunks that lie about their size.
        { "junk bytes after the data", s.wav, [fmtOf, dataOf] (const Source& source)
          {
              auto file = riff ({ fmtOf (source), wavChunk ("data", dataOf (source)) });
              const char junk[] = "\x12\x34garbage that is no chunk at all\xff\xfe";
              file.append (junk, sizeof (junk) - 1);
              return file; },
          700,
          64 * kiB },
        { "unknown chunk announcing 2 GB after the data", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)), wavChunk ("XTRA", textBytes ("some"), true, 0x7ffffff0) }); },
          700,
          64 * kiB },
        { "smpl chunk announcing 0xFFFFFF00 bytes in a 3 KB file", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)), wavChunk ("smpl", juce::MemoryBlock (64, true), true, 0xffffff00) }); },
          700,
          64 * kiB },
        { "bext chunk announcing 4 GB before the data ends the reader's walk", s.wav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("bext", juce::MemoryBlock (64, true), true, 0xfffffff0), wavChunk ("data", dataOf (source)) }); },
          0,
          64 * kiB },
        { "odd data chunk with its pad byte, then LIST and smpl", s.oddWav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)), wavChunk ("LIST", infoList()), wavChunk ("smpl", samplerChunkBody()) }); },
          701,
          64 * kiB },
        { "odd data chunk without its pad byte, then LIST and smpl", s.oddWav, [fmtOf, dataOf] (const Source& source)
          { return riff ({ fmtOf (source), wavChunk ("data", dataOf (source), false), wavChunk ("LIST", infoList()), wavChunk ("smpl", samplerChunkBody()) }); },
          701,
          64 * kiB },
        { "cut inside a trailing list of cue labels", s.wav, [fmtOf, dataOf] (const Source& source)
          {
              const auto file = riff ({ fmtOf (source), wavChunk ("data", dataOf (source)), wavChunk ("LIST", labelList (4)) });
              return cut (file, file.getSize() - 10); },
          700,
          64 * kiB },
        { "odd-sized list of cue labels at the end without its pad byte", s.wav, [fmtOf, dataOf] (const Source& source)
          {
              auto labels = labelList (1);
              labels.append ("!", 1);
              return riff ({ fmtOf (source), wavChunk ("data", dataOf (source)), wavChunk ("LIST", labels, false) }); },
          700,
          64 * kiB },

        // AIFF: the sound data's chunk and the marker list run past the end.
        { "AIFF cut one byte into a frame", s.aiff, [] (const Source& source)
          {
              const auto soundStart = chunkOffset (source.bytes, "SSND", Endian::big) + 16;
              return cut (source.bytes, soundStart + 4 * 400 + 1); },
          400,
          64 * kiB },
        { "AIFF cut inside a marker list after the sound data", s.aiff, [] (const Source& source)
          {
              juce::MemoryBlock markers (2 + 8 * 3, true);
              static_cast<juce::uint8*> (markers.getData())[1] = 3; // three markers, names empty
              std::vector<juce::MemoryBlock> parts;
              for (const auto& c : chunksOf (source.bytes, Endian::big))
                  parts.push_back (chunk (c.id.toRawUTF8(), c.body, Endian::big));
              parts.push_back (chunk ("MARK", markers, Endian::big));
              const auto file = formFile ("FORM", "AIFF", parts, Endian::big);
              return cut (file, file.getSize() - 12); },
          700,
          64 * kiB },

        // FLAC: a stream cut short decodes its whole blocks; one with no length in its header
        // is counted, not scanned by the reader.
        { "FLAC cut inside its last block", s.flac, [] (const Source& source)
          { return cut (source.bytes, source.bytes.getSize() - 10); },
          4 * 4096,
          512 * kiB },
        { "FLAC cut inside its second block", s.flac, [] (const Source& source)
          { return cut (source.bytes, flacBytesOfBlocks (1) + 100); },
          4096,
          512 * kiB },
        { "FLAC cut at a block's end", s.flac, [] (const Source& source)
          { return cut (source.bytes, flacBytesOfBlocks (2)); },
          2 * 4096,
          512 * kiB },
        { "FLAC header with no length", s.flac, [] (const Source& source)
          {
              auto bytes = source.bytes;
              auto* streamInfo = static_cast<juce::uint8*> (bytes.getData()) + 8;
              streamInfo[13] &= 0xf0;
              std::memset (streamInfo + 14, 0, 4);
              return bytes; },
          4 * 4096 + 1000,
          512 * kiB },

        // The library finds a stream's marker behind any bytes: a header there that announces
        // far more than the stream holds still loads only what decodes, and where the WAV reader
        // turned the bytes down first, nothing counted the stream.
        { "FLAC behind a few junk bytes, cut inside its second block, announcing a million frames", s.flac, [] (const Source& source)
          { return flacAnnouncing (1000000, cut (source.bytes, flacBytesOfBlocks (1) + 100), textBytes ("\x12\x34junk")); },
          4096,
          512 * kiB },
        { "FLAC inside a RIFF with no format chunk, announcing a million frames", s.flac, [] (const Source& source)
          { return riff ({ wavChunk ("FLAC", flacAnnouncing (1000000, source.bytes)) }); },
          0,
          512 * kiB },
    };
}
} // namespace

namespace
{
void checkShape (const ShapeRow& row)
{
    KickProcessor processor;
    ASSERT_TRUE (processor.loadSampleFromMemory (sources().wav.bytes, "previous.wav", "/samples/previous.wav"));
    const auto before = processor.getCurrentSample();

    const auto bytes = row.damage (row.source);

    bool loaded = false;
    {
        const Watchdog watchdog (10.0, juce::String ("loading ") + row.label);
        HeapCounter::start();
        loaded = processor.loadSampleFromMemory (bytes, "shape.wav", "/samples/shape.wav");
        HeapCounter::stop();
    }

    if (HeapCounter::isActive())
    {
        EXPECT_LE (HeapCounter::peakBytes(), row.maxHeap) << "for a file of " << bytes.getSize() << " bytes";
    }

    ASSERT_EQ (loaded, row.frames > 0) << processor.getStatusMessage();

    if (row.frames == 0)
    {
        EXPECT_EQ (processor.getStatusMessage(), invalidSample);
        EXPECT_EQ (processor.getCurrentSample(), before);
        return;
    }

    const auto sample = processor.getCurrentSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->fileData, bytes) << "the record keeps the bytes as read, not a repaired copy";
    ASSERT_EQ (sample->buffer.getNumChannels(), row.source.channels);
    ASSERT_EQ (sample->buffer.getNumSamples(), row.frames);

    const auto intact = decodeIntact (row.source);
    ASSERT_LE (row.frames, intact.getNumSamples());
    EXPECT_EQ (firstDifference (sample->buffer, intact), -1);
}
} // namespace

TEST (SampleFileShapes, LoadTheWholeFramesTheyHold)
{
    for (const auto& row : shapeTable())
    {
        SCOPED_TRACE (row.label);
        checkShape (row);
    }
}
