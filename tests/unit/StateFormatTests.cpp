/*
 * Compares the state that KickProcessor saves with what the framework's own XML writer makes of
 * the same tree, byte for byte, with and without a sample. A second test restores a block that
 * names one parameter several times and requires a finite gain.
 */
#include "processor/KickProcessor.h"
#include "support/AudioFileBytes.h"

#include <gtest/gtest.h>

namespace
{
    // What the framework's own writer makes of the same tree.
    juce::MemoryBlock frameworkBlock (KickProcessor& processor)
    {
        // Works on a copy, so the sample attributes never enter the live tree. They are set in the
        // order the save uses, since the comparison covers every byte.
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
    // No sample is loaded yet, so neither side may write sample attributes.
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
    // The sample name contains text that looks like this attribute; the real one must still come
    // third.
    EXPECT_EQ (xml->getAttributeName (2), "audioData");
}

TEST (StateFormat, RepeatedParameterChildrenCannotSmuggleInANumberThatIsNot)
{
    KickProcessor processor;
    juce::XmlElement root ("Thudwell");
    for (const char* value : { "-12", "nan", "inf" })
    {
        auto* child = root.createNewChildElement ("PARAM");
        child->setAttribute ("id", "gain");
        child->setAttribute ("value", value);
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto gain = processor.parameters.getRawParameterValue ("gain")->load();
    EXPECT_TRUE (std::isfinite (gain));
    // Either -12, from the one child holding a finite number, or -6, which no child holds, is
    // accepted.
    EXPECT_TRUE (gain == -12.0f || gain == -6.0f) << gain;
}
