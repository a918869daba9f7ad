#include "processor/KickProcessor.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

namespace
{
    // What the framework's own writer makes of the same tree.
    juce::MemoryBlock frameworkBlock (KickProcessor& processor)
    {
        auto state = processor.parameters.copyState();
        if (auto sample = processor.getCurrentSample())
        {
            state.setProperty ("sampleName", sample->name, nullptr);
            state.setProperty ("samplePath", sample->path, nullptr);
            state.setProperty ("audioData", sample->fileData.toBase64Encoding(), nullptr);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
        return block;
    }
}

TEST (StateFormat, SavedBlockIsTheFrameworksBinaryXml)
{
    KickProcessor processor;
    auto* gain = processor.parameters.getParameter ("gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (-17.25f));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (saved, frameworkBlock (processor));

    // Names whose text needs escaping, including the attribute's own spelling.
    auto audio = constantAudio (2, 1001, 0.25f);
    audio.setSample (1, 500, -0.75f);
    ASSERT_TRUE (processor.loadSampleFromMemory (makeWavBytes (audio, 44100.0),
                                                 "a \"kick\" & <audioData=\"\">.wav",
                                                 "/tmp/x's/\xc3\xa9t\xc3\xa9/kick.wav"));

    processor.getStateInformation (saved);
    const auto reference = frameworkBlock (processor);
    ASSERT_EQ (saved.getSize(), reference.getSize());
    EXPECT_EQ (saved, reference);

    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("sampleName"), "a \"kick\" & <audioData=\"\">.wav");
    EXPECT_EQ (xml->getAttributeName (2), "audioData");
}
