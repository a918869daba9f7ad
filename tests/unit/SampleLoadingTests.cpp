/*
 * Loads audio files and blocks of bytes into a KickProcessor and checks what each load publishes.
 * The main test walks a table: every row gets a processor that is already sounding, builds its
 * file and loads it. Success must replace the sample record, raise the generation by one and stop
 * the voices; failure may change the status text but must leave the old record playing. The
 * remaining tests cover how long a replaced record lives and loading straight from memory.
 */
#include "processor/KickProcessor.h"
#include "support/KickProcessorTestAccess.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#if ! JUCE_WINDOWS
    #include <sys/stat.h>
#endif

using namespace SampleFixtures;

namespace
{
// Expected when the file itself is refused: missing, over the size limit, a folder, a device or a
// pipe.
const juce::String missingOrTooLarge { "File missing or too large (max 64 MB)" };
// Expected when the content is refused: empty, not audio, a single frame, or too long. The frame
// limit reports it too, although 10,000,001 frames at 384 kHz last only about 26 seconds.
const juce::String invalidSample { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };

// 64 * 1024 * 1024. The limit is inclusive: a file of exactly this size loads, and one more byte
// is refused.
constexpr size_t sixtyFourMiB = 67108864;

bool anyVoiceActive (KickProcessor& processor)
{
    for (const auto& voice : KickProcessorTestAccess::voices (processor))
        if (voice.active)
            return true;

    return false;
}

// Renders 512 frames and returns the peak of the first channel. Each call also moves playback on,
// so it serves both to start a note and to listen to one that is already running.
float peakOfNextBlock (KickProcessor& processor, bool withNote)
{
    juce::AudioBuffer<float> out (2, 512);
    juce::MidiBuffer midi;

    if (withNote)
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

    processor.processBlock (out, midi);
    return out.getMagnitude (0, 0, out.getNumSamples());
}

// A processor that is playing a long, steady sample, so that a failed load can show whether
// it kept playing.
struct PlayingProcessor
{
    explicit PlayingProcessor (const TempFolder& folder)
    {
        const auto previous = folder.file ("previous.wav");
        // One second of constant level at the rate the processor is prepared for. A failing row
        // takes just two blocks of 512 frames from it, so the sample does not run out before the
        // last check.
        writeBytes (previous, encode (constantChannels (1, 48000), 48000.0));
        EXPECT_TRUE (processor.loadSampleFile (previous));

        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        // Called for its side effect: the note starts the voice that a later load must either stop
        // or leave alone. The peak is not needed here.
        peakOfNextBlock (processor, true);
        EXPECT_TRUE (anyVoiceActive (processor));
    }

    KickProcessor processor;
};

// One case of the table. The file is built only when the test calls makeFile with that row's own
// folder. The channel, frame and rate fields are compared only for rows that load, so failing rows
// leave them at zero.
struct LoadRow
{
    const char* label;
    std::function<juce::File (const TempFolder&)> makeFile;
    bool loads;
    juce::String failureStatus; // for rows that do not load
    int channels = 0;
    int frames = 0;
    double sampleRate = 0.0;
    // Optional check of the decoded values, for rows where the counts and the rate alone would not
    // prove the result.
    std::function<void (const KickSample&)> checkData = {};
};

juce::File writeFile (const TempFolder& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.file (name);
    writeBytes (file, bytes);
    return file;
}

// Gives each channel its own constant; the table relies on 0.125 in the first and 0.25 in the
// second, so swapped or mixed channels show up.
juce::File writeWav (const TempFolder& folder, const juce::String& name, int channels, int frames, double rate)
{
    return writeFile (folder, name, encode (constantChannels (channels, frames), rate));
}

// The length is asserted first because getSample must not be asked for frames beyond the buffer.
// Values are compared exactly, which works because the rows use fractions that survive encoding:
// 0.125 is 4096/32768, a whole step in 16 bits.
void expectValues (const KickSample& sample, int channel, const std::vector<float>& expected)
{
    ASSERT_GE (sample.buffer.getNumSamples(), (int) expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (sample.buffer.getSample (channel, (int) i), expected[i]) << "channel " << channel << " frame " << i;
}

std::vector<LoadRow> loadTable()
{
    // Captured by value further down, since the row's lambda runs after this function has
    // returned.
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    return {
        { "exactly 64 MiB", [] (const TempFolder& f)
          { return writeFile (f, "big.wav", padWavTo (encode (constantChannels (1, 100), 44100.0), sixtyFourMiB)); },
          true,
          {},
          1,
          100,
          44100.0 },
        { "64 MiB and one byte", [] (const TempFolder& f)
          {
        // The same 100 frames as in the row before, with the file grown to 67,108,865 bytes, so
        // size alone decides the refusal.
        auto bytes = padWavTo (encode (constantChannels (1, 100), 44100.0), sixtyFourMiB);
        bytes.append ("", 1);
        return writeFile (f, "toobig.wav", bytes);
         },
          false,
          missingOrTooLarge },
        { "1 frame", [] (const TempFolder& f)
          { return writeWav (f, "one.wav", 1, 1, 44100.0); },
          false,
          invalidSample },
        { "2 frames", [] (const TempFolder& f)
          { return writeFile (f, "two.wav", encode (monoFrom ({ 0.5f, -0.25f }), 44100.0)); },
          true,
          {},
          1,
          2,
          44100.0,
          [] (const KickSample& s)
          { expectValues (s, 0, { 0.5f, -0.25f }); } },
        { "30 s at 44.1 kHz", [] (const TempFolder& f)
          { return writeWav (f, "30s.wav", 1, 1323000, 44100.0); },
          true,
          {},
          1,
          1323000,
          44100.0 },
        { "30 s and one frame at 44.1 kHz", [] (const TempFolder& f)
          { return writeWav (f, "30s1.wav", 1, 1323001, 44100.0); },
          false,
          invalidSample },
        { "10,000,000 frames at 384 kHz", [] (const TempFolder& f)
          { return writeWav (f, "10M.wav", 1, 10000000, 384000.0); },
          true,
          {},
          1,
          10000000,
          384000.0 },
        { "10,000,001 frames at 384 kHz", [] (const TempFolder& f)
          { return writeWav (f, "10M1.wav", 1, 10000001, 384000.0); },
          false,
          invalidSample },
        { "6 channels keep the first two", [] (const TempFolder& f)
          { return writeWav (f, "six.wav", 6, 64, 48000.0); },
          true,
          {},
          2,
          64,
          48000.0,
          [] (const KickSample& s)
          {
        // Exact values show that the first two channels are kept as they are, not mixed with the
        // other four.
        expectValues (s, 0, std::vector<float> (64, 0.125f));
        expectValues (s, 1, std::vector<float> (64, 0.25f));
         } },
        { "mono stays mono", [] (const TempFolder& f)
          { return writeWav (f, "mono.wav", 1, 64, 48000.0); },
          true,
          {},
          1,
          64,
          48000.0,
          [] (const KickSample& s)
          { expectValues (s, 0, std::vector<float> (64, 0.125f)); } },
        { "24-bit AIFF", [] (const TempFolder& f)
          { return writeFile (f, "kick.aiff", encode (constantChannels (2, 300), 96000.0, 24, Format::aiff)); },
          true,
          {},
          2,
          300,
          96000.0,
          [] (const KickSample& s)
          { expectValues (s, 1, std::vector<float> (300, 0.25f)); } },
        { "FLAC", [] (const TempFolder& f)
          { return writeFile (f, "kick.flac", encode (constantChannels (2, 300), 44100.0, 16, Format::flac)); },
          true,
          {},
          2,
          300,
          44100.0,
          [] (const KickSample& s)
          { expectValues (s, 0, std::vector<float> (300, 0.125f)); } },
        { "WAV named .flac", [] (const TempFolder& f)
          { return writeFile (f, "really-a-wav.flac", encode (monoFrom ({ 0.5f, -0.25f, 0.125f }), 22050.0)); },
          true,
          {},
          1,
          3,
          22050.0,
          [] (const KickSample& s)
          { expectValues (s, 0, { 0.5f, -0.25f, 0.125f }); } },
        { "float WAV with infinities and NaN", [inf, nan] (const TempFolder& f)
          { return writeFile (f, "float.wav", encode (monoFrom ({ 0.5f, inf, -inf, nan, -0.75f }), 48000.0, 32)); },
          true,
          {},
          1,
          5,
          48000.0,
          [] (const KickSample& s)
          { expectValues (s, 0, { 0.5f, 0.0f, 0.0f, 0.0f, -0.75f }); } },
        { "a folder", [] (const TempFolder& f)
          {
        // The name ends in .wav, so the refusal has to come from what the path is, not from its
        // extension.
        const auto folder = f.file ("folder.wav");
        folder.createDirectory();
        return folder;
         },
          false,
          missingOrTooLarge },
        { "a missing file", [] (const TempFolder& f)
          { return f.file ("missing.wav"); },
          false,
          missingOrTooLarge },
        { "an empty file", [] (const TempFolder& f)
          { return writeFile (f, "empty.wav", {}); },
          false,
          invalidSample },
        { "not audio", [] (const TempFolder& f)
          { return writeFile (f, "notes.wav", juce::MemoryBlock ("just some text", 14)); },
          false,
          invalidSample },
#if ! JUCE_WINDOWS // Windows devices and pipes: WindowsFileTests.cpp
        { "a device", [] (const TempFolder&)
          { return juce::File ("/dev/zero"); },
          false,
          missingOrTooLarge },
        { "a named pipe", [] (const TempFolder& f)
          {
        // Nothing writes to this pipe, and a plain open for reading would wait for a writer
        // forever. Like the device in the row before, it has to be refused for its kind.
        const auto pipe = f.file ("pipe.wav");
        EXPECT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
        return pipe;
         },
          false,
          missingOrTooLarge },
#endif
        { "bytes after the RIFF end that read as a huge chunk", [] (const TempFolder& f)
          {
              // Some taggers append data after the RIFF; the reader never looks past its end.
              auto wav = encode (monoFrom ({ 0.5f, -0.25f }), 44100.0);
              // Read as a RIFF chunk, the first four bytes are the id and the next four a
              // little-endian size of 0x7f000000, nearly 2 GiB. A loader that reserved that much
              // would go beyond the test's 1 GiB cap.
              const juce::uint8 trailer[] = { 'I', 'D', '3', 3, 0, 0, 0, 0x7f, 0x7f, 0x7f };
              wav.append (trailer, sizeof (trailer));
              return writeFile (f, "tagged.wav", wav); },
          true,
          {},
          1,
          2,
          44100.0,
          [] (const KickSample& s)
          { expectValues (s, 0, { 0.5f, -0.25f }); } },
        };
}
} // namespace

TEST (SampleLoading, LimitsAndFailuresTable)
{
    for (const auto& row : loadTable())
    {
        SCOPED_TRACE (row.label);

        // Each row gets a new folder and processor, so no voice, status or generation carries over
        // from the row before.
        TempFolder folder;
        PlayingProcessor playing (folder);
        auto& processor = playing.processor;

        // Built before the cap and the watchdog exist, so the cost of making a large file is not
        // charged to the load.
        const auto file = row.makeFile (folder);
        // Holding this pointer keeps the old record alive, so a new record cannot reuse its
        // address and pass for the same one.
        const auto before = processor.getCurrentSample();
        const auto generationBefore = processor.sampleGeneration.load();

        // Declared outside the block so that the cap and the watchdog end before the checks begin.
        bool result = false;
        {
            // A load that asked for gigabytes fails here instead of quietly reserving them.
            const ScopedAddressSpaceCap cap (1024ll * 1024 * 1024);
            const Watchdog watchdog (30.0, juce::String ("loading ") + row.label);
            result = processor.loadSampleFile (file);
        }

        EXPECT_EQ (result, row.loads);

        if (row.loads)
        {
            EXPECT_EQ (processor.getStatusMessage(), "Loaded: " + file.getFileName());
            EXPECT_EQ (processor.sampleGeneration.load(), generationBefore + 1);
            EXPECT_FALSE (anyVoiceActive (processor));

            const auto sample = processor.getCurrentSample();
            ASSERT_NE (sample, nullptr);
            EXPECT_NE (sample, before);
            EXPECT_EQ (sample->name, file.getFileName());
            EXPECT_EQ (sample->path, file.getFullPathName());
            EXPECT_EQ (sample->sampleRate, row.sampleRate);
            EXPECT_EQ (sample->buffer.getNumChannels(), row.channels);
            EXPECT_EQ (sample->buffer.getNumSamples(), row.frames);
            // The whole file is kept, not just its audio: 67,108,864 bytes for the 100 frames of
            // the padded row, and the trailer is included in the tagged one.
            EXPECT_EQ ((juce::int64) sample->fileData.getSize(), file.getSize());

            if (row.checkData)
                row.checkData (*sample);
        }
        else
        {
            EXPECT_EQ (processor.getStatusMessage(), row.failureStatus);
            EXPECT_EQ (processor.sampleGeneration.load(), generationBefore);
            EXPECT_EQ (processor.getCurrentSample(), before);
            EXPECT_TRUE (anyVoiceActive (processor));
            // An active flag alone would not prove sound. No note is sent here, so the level must
            // come from the note that was started before the failed load.
            EXPECT_GT (peakOfNextBlock (processor, false), 0.01f) << "the previous sample stopped playing";
        }
    }
}

TEST (SampleLoading, SameFileTwicePublishesTwoRecords)
{
    TempFolder folder;
    PlayingProcessor playing (folder);
    auto& processor = playing.processor;

    const auto file = writeWav (folder, "kick.wav", 2, 4410, 44100.0);
    const auto generation = processor.sampleGeneration.load();

    ASSERT_TRUE (processor.loadSampleFile (file));
    EXPECT_EQ (processor.getStatusMessage(), "Loaded: kick.wav");

    // The editor's copy of the first record outlives its replacement.
    auto editorCopy = processor.getCurrentSample();
    // Watches the first record without owning it, so the end of the test can tell when its last
    // owner lets go.
    std::weak_ptr<KickSample> first = editorCopy;

    // The load just made has stopped the fixture's voice, so a new note is needed to give the
    // second load something to stop.
    peakOfNextBlock (processor, true);
    ASSERT_TRUE (anyVoiceActive (processor));

    // Overwrites the status, so the "Loaded" text checked next can only come from the second load.
    processor.setStatusMessage ("3 samples in folder kicks");
    ASSERT_TRUE (processor.loadSampleFile (file));
    EXPECT_EQ (processor.getStatusMessage(), "Loaded: kick.wav");
    // Loading the same path again is not skipped: each of the two loads counts.
    EXPECT_EQ (processor.sampleGeneration.load(), generation + 2);
    EXPECT_FALSE (anyVoiceActive (processor));

    const auto second = processor.getCurrentSample();
    EXPECT_NE (second, editorCopy);
    EXPECT_EQ (second->buffer.getNumSamples(), 4410);

    ASSERT_FALSE (first.expired());
    EXPECT_EQ (editorCopy->buffer.getNumChannels(), 2);
    // Last frame of the second channel, to show that the old buffer is still whole after the
    // replacement.
    EXPECT_EQ (editorCopy->buffer.getSample (1, 4409), 0.25f);
    EXPECT_EQ (editorCopy->name, "kick.wav");

    // This was the last expected owner. A reference left behind in the processor, in a voice for
    // instance, would keep the record alive and fail the check.
    editorCopy.reset();
    EXPECT_TRUE (first.expired());
}

TEST (SampleLoading, FromMemoryKeepsNameAndPathAsGiven)
{
    KickProcessor processor;
    const auto bytes = encode (monoFrom ({ 0.5f, -0.5f, 0.25f }), 32000.0);

    // The path is plain text here: no such file has to exist, and the backslashes must survive on
    // systems that do not use them as separators.
    ASSERT_TRUE (processor.loadSampleFromMemory (bytes, "Kick 01.WAV", "C:\\Samples\\Kick 01.WAV"));
    EXPECT_EQ (processor.getStatusMessage(), "Loaded: Kick 01.WAV");
    EXPECT_EQ (processor.sampleGeneration.load(), 1);

    const auto sample = processor.getCurrentSample();
    ASSERT_NE (sample, nullptr);
    EXPECT_EQ (sample->name, "Kick 01.WAV");
    EXPECT_EQ (sample->path, "C:\\Samples\\Kick 01.WAV");
    EXPECT_EQ (sample->fileData, bytes);
    EXPECT_EQ (sample->sampleRate, 32000.0);

    // Failures from memory leave the published record alone as well.
    EXPECT_FALSE (processor.loadSampleFromMemory ({}, "empty.wav", "/nowhere/empty.wav"));
    // An empty block gives the same message as an empty file does in the table, and only the
    // status changes.
    EXPECT_EQ (processor.getStatusMessage(), invalidSample);
    EXPECT_EQ (processor.getCurrentSample(), sample);
    EXPECT_EQ (processor.sampleGeneration.load(), 1);
}
