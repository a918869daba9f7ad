/*
 * Replays stored inputs against a processor that already holds a good sample, and checks that each
 * one is refused without a trace. One test feeds the files to the sample loader, the other to the
 * state restore. Both compare sample, status and generation with what LoadedProcessor set up.
 */
#include "processor/KickProcessor.h"
#include "support/SampleFixtures.h"
#include "support/AudioFileBytes.h"

#include <gtest/gtest.h>

// Inputs that the fuzzers once found crashing, hanging, loading at a length that only a header
// claimed, or breaking the save/restore round trip (kept in tests/fuzz/corpus so that every
// fuzz run starts from them too).
namespace
{
juce::Array<juce::File> findingsIn (const char* kind)
{
    const auto folder = juce::File (THUDWELL_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (kind);
    auto files = folder.findChildFiles (juce::File::findFiles, false);
    // Sorted because the order of a folder listing is up to the file system.
    files.sort();
    return files;
}

struct LoadedProcessor
{
    KickProcessor processor;

    LoadedProcessor()
    {
        // This load brings the generation to 1, the value both tests expect to find unchanged. It
        // is an EXPECT because a constructor cannot hold a fatal assertion.
        EXPECT_TRUE (processor.loadSampleFromMemory (makeWavBytes (constantAudio (1, 480, 0.5f), 48000.0), "kick.wav", "/samples/kick.wav"));
    }
};
}

TEST (FuzzFindings, SampleFilesAreRefusedWithoutCrashingOrHanging)
{
    const auto files = findingsIn ("sample");
    // With an empty or misplaced folder the loop would run zero times and the test would pass
    // having checked nothing.
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        LoadedProcessor p;
        const auto before = p.processor.getCurrentSample();

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        // Created before the load and alive to the end of the pass, so its ten seconds cover the
        // whole call.
        const SampleFixtures::Watchdog watchdog (10.0, "loading " + file.getFileName());
        EXPECT_FALSE (p.processor.loadSampleFromMemory (std::move (bytes), file.getFileName(), file.getFullPathName()));
        EXPECT_EQ (p.processor.getStatusMessage(), "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds");
        EXPECT_EQ (p.processor.getCurrentSample(), before);
        EXPECT_EQ (p.processor.sampleGeneration.load(), 1);
    }
}

TEST (FuzzFindings, MalformedStatesChangeNothing)
{
    const auto files = findingsIn ("state");
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        LoadedProcessor p;
        const auto before = p.processor.getCurrentSample();
        // The parameters are compared as XML text, so a state applied in part shows up as well.
        const auto parametersBefore = p.processor.parameters.copyState().toXmlString();

        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        p.processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (p.processor.getCurrentSample(), before);
        EXPECT_EQ (p.processor.sampleGeneration.load(), 1);
        EXPECT_EQ (p.processor.getStatusMessage(), "Loaded: kick.wav");
        EXPECT_EQ (p.processor.parameters.copyState().toXmlString(), parametersBefore);
    }
}
