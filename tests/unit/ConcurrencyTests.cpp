/*
 * Runs one processor from two threads at once and keeps its own count of what each change should
 * do. SampleFolder writes three encoded kicks to disk and holds their bytes, so loads can come
 * from files, from memory or from saved state. A second thread stays in runAudioThread, feeding
 * MIDI and reporting through atomics, while the test body cycles through good and bad loads and
 * restores. Each good one raises the expected generation, which is checked against the processor's
 * sampleGeneration. The thread is joined before the final sample is examined.
 */
#include "processor/KickProcessor.h"
#include "support/AudioFileBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>

// The message thread loads and restores samples while the audio thread keeps processing. In a
// ThreadSanitizer build this is the test that shows the two threads share nothing unguarded;
// in every build it checks that each load and restore keeps its outcome under that load.
namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;

// A short decaying 55 Hz tone, a kick's shape.
juce::AudioBuffer<float> kickAudio (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / rate;
        const auto value = (float) (0.8 * std::exp (-t * 12.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t));
        // The second channel is the first one inverted, so a stereo sample never has two equal
        // channels by accident.
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, c == 0 ? value : -value);
    }
    return audio;
}

juce::MemoryBlock stateBlock (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    // copyXmlToBinary puts a magic number and a length ahead of the XML text. The rejected blocks
    // further down are made by damaging or cutting that header.
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

struct SampleFolder
{
    SampleFolder()
    {
        // The random suffix keeps test processes that run side by side out of each other's folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("thudwell-concurrency-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();

        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;

        // The three samples differ in format, channel count, length and rate, so one cannot pass
        // for another. The FLAC's 7000 frames at 96000 Hz are what the end of the test looks for.
        wavBytes = encodeAudio (wav, kickAudio (2, 9000, 44100.0), 44100.0, 24);
        aiffBytes = encodeAudio (aiff, kickAudio (1, 12000, 48000.0), 48000.0, 16);
        flacBytes = encodeAudio (flac, kickAudio (2, 7000, 96000.0), 96000.0, 16);

        wavFile = folder.getChildFile ("kick.wav");
        aiffFile = folder.getChildFile ("kick.aiff");
        flacFile = folder.getChildFile ("kick.flac");
        wavFile.replaceWithData (wavBytes.getData(), wavBytes.getSize());
        aiffFile.replaceWithData (aiffBytes.getData(), aiffBytes.getSize());
        flacFile.replaceWithData (flacBytes.getData(), flacBytes.getSize());
    }

    ~SampleFolder() { folder.deleteRecursively(); }

    juce::File folder, wavFile, aiffFile, flacFile;
    juce::MemoryBlock wavBytes, aiffBytes, flacBytes;
};

// What the audio thread saw.
struct AudioThreadReport
{
    // Atomic because the test body polls the counts while the audio thread is still adding to
    // them.
    std::atomic<int> blocks { 0 };
    std::atomic<int> audibleBlocks { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };
};

void runAudioThread (KickProcessor& processor, const std::atomic<bool>& stop, AudioThreadReport& report)
{
    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const juce::uint8 sysEx[] = { 0x7e, 0x7f, 0x06, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70 };

    for (int block = 0; ! stop.load(); ++block)
    {
        midi.clear();
        // Note, velocity and position step at different paces within their legal ranges: 48 to 72,
        // 1 to 127 and 0 to 511. Block 3, for example, plays note 51 at velocity 40 on frame 111.
        // Velocity never reaches 0, which MIDI reads as a note-off.
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 25, (juce::uint8) (1 + (block * 13) % 127)), (block * 37) % blockSize);
        if (block % 5 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 20);
        // createSysExMessage adds the F0 and F7 framing itself, so the array holds just the bytes
        // between them. The events need not be added in time order, since MidiBuffer sorts by
        // sample position.
        if (block % 11 == 0)
            midi.addEvent (juce::MidiMessage::createSysExMessage (sysEx, (int) sizeof (sysEx)), 5);
        // The periods 5, 11, 29 and 31 are primes, so the events keep meeting in new combinations.
        // Block 0 carries all of them.
        if (block % 29 == 0)
            midi.addEvent (juce::MidiMessage::allSoundOff (1), 300);
        if (block % 31 == 0)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 400);

        processor.processBlock (buffer, midi);

        bool finite = true;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));

        // A block with a bad value is counted here and kept out of the audible count, because a
        // magnitude taken over NaN means nothing.
        if (! finite)
            ++report.nonFiniteBlocks;
        else if (buffer.getMagnitude (0, blockSize) > 0.0f)
            ++report.audibleBlocks;

        // Counted last, so whoever sees a count of 1 knows that a whole block has been processed
        // and judged.
        ++report.blocks;
    }
}
}

TEST (Concurrency, MessageThreadLoadsAndRestoresWhileAudioThreadPlays)
{
    // Declared before the processor and so destroyed after it: the files stay on disk for as long
    // as the processor exists.
    SampleFolder samples;
    KickProcessor processor;
    processor.setRateAndBufferSizeDetails (hostRate, blockSize);
    processor.prepareToPlay (hostRate, blockSize);

    // The blocks to restore, made before the audio thread starts.
    juce::MemoryBlock withoutSample;
    // Taken before any load, so this state has no sample. Restoring it later must clear the
    // current one.
    processor.getStateInformation (withoutSample);

    ASSERT_TRUE (processor.loadSampleFromMemory (samples.flacBytes, "kick.flac", samples.flacFile.getFullPathName()));
    juce::MemoryBlock withEmbeddedFlac;
    processor.getStateInformation (withEmbeddedFlac);

    // Embedded bytes that announce far more than they hold, so the restore falls back on the path.
    auto pathXml = juce::AudioProcessor::getXmlFromBinary (withEmbeddedFlac.getData(), (int) withEmbeddedFlac.getSize());
    ASSERT_NE (pathXml, nullptr);
    // The number before the dot is the announced size, and four characters are all that follow.
    // The path is pointed at the AIFF so that the status text can tell the fallback from the
    // embedded kick.flac.
    pathXml->setAttribute ("audioData", "99999999999.AAAA");
    pathXml->setAttribute ("samplePath", samples.aiffFile.getFullPathName());
    const auto pathOnly = stateBlock (*pathXml);

    auto wrongMagic = withEmbeddedFlac;
    // Flipping one bit of the first byte breaks the magic number and leaves the rest of the block
    // intact.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x01;
    const auto otherRoot = stateBlock (juce::XmlElement ("SomethingElse"));
    // Eight bytes are the header alone, magic number and length, with no XML behind it.
    const juce::MemoryBlock tooShort (withEmbeddedFlac.getData(), 8);
    const std::array<const juce::MemoryBlock*, 3> rejectedBlocks { &wrongMagic, &otherRoot, &tooShort };

    const char garbageBytes[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    // sizeof counts past the zero bytes inside the literal, where strlen would stop at the first.
    // Taking off one drops the terminator and leaves 24 bytes.
    const juce::MemoryBlock garbage (garbageBytes, sizeof (garbageBytes) - 1);
    const auto missingFile = samples.folder.getChildFile ("gone.wav");

    std::atomic<bool> stop { false };
    AudioThreadReport report;
    // From here to the join the checks are EXPECTs. An ASSERT would return from the test with the
    // thread still joinable, and its destructor would then end the program.
    std::thread audioThread ([&]
                             { runAudioThread (processor, stop, report); });

    // Waits for the first finished block, so the loads below really overlap with processing.
    while (report.blocks.load() == 0)
        std::this_thread::yield();

    int expectedGeneration = processor.sampleGeneration.load();
    int cycles = 0;
    SpectrumFifo::Block spectrum;
    double spectrumRate = 0.0;
    int spectrumBlocks = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&]
    { return std::chrono::steady_clock::now() - start; };

    auto expectLoad = [&] (bool result, bool expected, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (result, expected);
        // A refused load must leave the counter alone, so the expectation moves on success and the
        // comparison runs either way.
        if (result)
            ++expectedGeneration;
        EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration);
    };

    auto restore = [&] (const juce::MemoryBlock& block)
    { processor.setStateInformation (block.getData(), (int) block.getSize()); };

    // Bounded by cycles and by time, so that a slow sanitizer build still ends within seconds.
    while (cycles < 3 || (cycles < 40 && elapsed() < std::chrono::seconds (3)))
    {
        // Seven steps of a cycle replace or clear the sample, so three cycles raise the generation
        // by 21.
        ++cycles;

        expectLoad (processor.loadSampleFile (samples.wavFile), true, "wav file");
        processor.previewRequested = true;

        // The empty path matters later: the state saved next has no file to fall back on and must
        // bring its sample back from the embedded bytes.
        expectLoad (processor.loadSampleFromMemory (samples.flacBytes, "memory.flac", {}), true, "flac from memory");
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: memory.flac");

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_GT (saved.getSize(), samples.flacBytes.getSize());

        expectLoad (processor.loadSampleFile (missingFile), false, "missing file");
        expectLoad (processor.loadSampleFromMemory (garbage, "garbage.wav", {}), false, "garbage bytes");
        EXPECT_EQ (processor.getCurrentSample()->name, "memory.flac"); // a failed load keeps the sample

        auto* gain = processor.parameters.getParameter ("gain");
        // Cycle 5 sets -5 and cycle 24 sets 0. convertTo0to1 is needed because the setter takes a
        // normalised value.
        gain->setValueNotifyingHost (gain->convertTo0to1 ((float) -(cycles % 24)));
        processor.stopRequested = true;
        processor.resetMeterRequested = true;

        restore (withEmbeddedFlac);
        ++expectedGeneration;
        EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration);
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: kick.flac");

        const auto statusBefore = processor.getStatusMessage();
        for (const auto* block : rejectedBlocks)
            restore (*block);
        EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration) << "a rejected block changed the sample";
        EXPECT_EQ (processor.getStatusMessage(), statusBefore);

        restore (withoutSample);
        ++expectedGeneration;
        EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration);
        EXPECT_EQ (processor.getCurrentSample(), nullptr);
        processor.previewRequested = true; // stays pending without a sample

        restore (pathOnly);
        ++expectedGeneration;
        EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration);
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: kick.aiff");

        restore (saved); // the state saved while the audio thread played
        // The counter is not compared here, but a missed or doubled step would show in the next
        // expectLoad, which checks the running total.
        ++expectedGeneration;
        EXPECT_EQ (processor.getStatusMessage(), "Loaded: memory.flac");

        // The cycle ends on this load, so the sample left after the loop is the same however many
        // cycles ran.
        expectLoad (processor.loadSampleFile (samples.flacFile), true, "flac file");

        // The editor's side of the meters and the spectrum.
        EXPECT_TRUE (std::isfinite (processor.meterPeakLeft.load()));
        EXPECT_TRUE (std::isfinite (processor.meterRmsRight.load()));
        // Whether a block is waiting depends on timing, so an empty pull is no failure. The number
        // taken is just printed.
        if (processor.spectrumFifo.pull (spectrum, spectrumRate))
        {
            ++spectrumBlocks;
            EXPECT_EQ (spectrumRate, hostRate);
        }
    }

    // Read before stop is set, so blocks finished during the shutdown don't count. More than 1
    // means that audio went on after the first block the test waited for.
    const int blocksDuringRun = report.blocks.load();
    stop = true;
    audioThread.join();

    EXPECT_GE (cycles, 3);
    EXPECT_LT (elapsed(), std::chrono::seconds (20));
    EXPECT_GT (blocksDuringRun, 1);
    EXPECT_GT (report.audibleBlocks.load(), 0) << "no block played the sample";
    EXPECT_EQ (report.nonFiniteBlocks.load(), 0);
    EXPECT_EQ (processor.sampleGeneration.load(), expectedGeneration);

    const auto current = processor.getCurrentSample();
    // An ASSERT can be used again now that the thread is joined. It guards the dereferences below.
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->name, "kick.flac");
    EXPECT_EQ (current->path, samples.flacFile.getFullPathName());
    EXPECT_EQ (current->sampleRate, 96000.0);
    EXPECT_EQ (current->buffer.getNumSamples(), 7000);

    std::cout << "[          ] " << cycles << " load and restore cycles, " << report.blocks.load() << " blocks ("
              << report.audibleBlocks.load() << " audible), " << spectrumBlocks << " spectrum blocks taken" << std::endl;
}
