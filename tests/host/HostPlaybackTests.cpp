/*
 * Plays the built plug-in through the test host and compares its output with the known sample,
 * frame by frame. The tests write a synthetic kick to a temporary file, hand the plug-in a state
 * that names this file, and render a note. Between them they cover timing and level, a save and
 * restore after the file is gone, and the mix to a mono output. The state has to be set before
 * rendering, and the expected values rest on the default volume of -6 dB.
 */
#include "host/HostFixture.h"

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

// A one-second kick-like test sample: a decaying 60 Hz sine, left and right differing.
juce::AudioBuffer<float> testKick()
{
    juce::AudioBuffer<float> audio (2, 48000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const auto t = (double) i / rate;
        const auto value = (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t) * std::exp (-t * 6.0));
        audio.setSample (0, i, value);
        // The right channel is half the left, so swapped channels show up and the mean of both is
        // 0.75 of the left.
        audio.setSample (1, i, value * 0.5f);
    }
    return audio;
}

bool writeSampleFile (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    return thudwellhost::writeWav (file, audio, rate);
}

// The plug-in's own state block pointing at a sample file by its path only.
juce::MemoryBlock stateWithSamplePath (const juce::File& file)
{
    // Without an audioData attribute the path is the only way to the sample, so the file must
    // exist when the state is set.
    juce::XmlElement root ("Thudwell");
    root.setAttribute ("samplePath", file.getFullPathName());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return block;
}

std::vector<thudwellhost::TimedMidi> noteAt (int frame, int note = 60)
{
    return { { frame, juce::MidiMessage::noteOn (1, note, (juce::uint8) 127) } };
}
}

TEST (HostPlayback, SampleFromAStatePlaysSampleAccurately)
{
    juce::TemporaryFile sampleFile (".wav");
    const auto kick = testKick();
    ASSERT_TRUE (writeSampleFile (sampleFile.getFile(), kick));

    auto plugin = loadBuiltPlugin (rate, 256);
    ASSERT_NE (plugin.instance, nullptr);
    thudwellhost::setHostState (plugin, thudwellhost::makeHostState (stateWithSamplePath (sampleFile.getFile())));

    // The note falls inside the second host block.
    const int noteFrame = 300;
    // With blocks of 256 frames the second one covers 256 to 511, so the note sits at offset 44 in
    // it. A plug-in that started notes at block boundaries would fail here.
    const auto rendered = thudwellhost::render (plugin, noteAt (noteFrame), 4800);

    juce::TemporaryFile outputFile (".wav");
    ASSERT_TRUE (thudwellhost::writeWav (outputFile.getFile(), rendered, rate));
    juce::AudioBuffer<float> out;
    double outRate = 0.0;
    ASSERT_TRUE (thudwellhost::readWav (outputFile.getFile(), out, outRate));
    ASSERT_EQ (outRate, rate);
    ASSERT_EQ (out.getNumChannels(), 2);

    // The count of noteFrame + 1 includes the note's own frame, which is silent as well because
    // the sine starts at zero.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (out.getMagnitude (channel, 0, noteFrame + 1), 0.0f) << channel;
    EXPECT_NE (out.getSample (0, noteFrame + 2), 0.0f);

    // Past the 14-frame fade-in, a note 60 at the sample's rate is the sample times the default
    // -6 dB volume, frame for frame.
    const auto volume = juce::Decibels::decibelsToGain (-6.0f);
    // Output frame 320 is compared with sample frame 20, the first one checked after the fade-in.
    for (int i = noteFrame + 20; i < noteFrame + 2000; ++i)
    {
        ASSERT_NEAR (out.getSample (0, i), kick.getSample (0, i - noteFrame) * volume, 1.0e-6f) << i;
        ASSERT_NEAR (out.getSample (1, i), kick.getSample (1, i - noteFrame) * volume, 1.0e-6f) << i;
    }
}

TEST (HostPlayback, EmbeddedStateBringsTheKickBackWithItsFileGone)
{
    const auto kick = testKick();
    juce::MemoryBlock savedState;
    juce::AudioBuffer<float> before;

    {
        // The inner scope destroys the first plug-in before the second one is loaded, so nothing
        // but savedState and the rendered audio carries over.
        juce::TemporaryFile sampleFile (".wav");
        ASSERT_TRUE (writeSampleFile (sampleFile.getFile(), kick));

        auto plugin = loadBuiltPlugin();
        ASSERT_NE (plugin.instance, nullptr);
        thudwellhost::setHostState (plugin, thudwellhost::makeHostState (stateWithSamplePath (sampleFile.getFile())));

        // Index 3 is Pitch in the plug-in's parameter order. It runs from -24 to 24 semitones, so
        // +5 becomes 29 / 48, about 0.604.
        auto* pitch = plugin.instance->getParameters()[3];
        pitch->setValueNotifyingHost ((5.0f + 24.0f) / 48.0f); // +5 semitones

        before = thudwellhost::render (plugin, noteAt (100, 55), 9600);
        savedState = thudwellhost::getHostState (plugin);
        // The file goes after the state was saved and before it is restored, so the second
        // instance cannot fall back on the path.
        ASSERT_TRUE (sampleFile.getFile().deleteFile());
        ASSERT_FALSE (sampleFile.getFile().exists());
    }

    // Guards the comparison below, which two silent renders would also pass.
    ASSERT_GT (before.getMagnitude (0, 0, before.getNumSamples()), 0.1f);

    auto restored = loadBuiltPlugin();
    ASSERT_NE (restored.instance, nullptr);
    thudwellhost::setHostState (restored, savedState);
    EXPECT_NEAR (restored.instance->getParameters()[3]->getValue(), (5.0f + 24.0f) / 48.0f, 1.0e-4f);

    const auto after = thudwellhost::render (restored, noteAt (100, 55), 9600);
    ASSERT_EQ (after.getNumChannels(), before.getNumChannels());
    // The comparison is exact: the restored sample and parameters have to give the same floats,
    // not just close ones. Both renders therefore use the same note, length and block size.
    for (int channel = 0; channel < before.getNumChannels(); ++channel)
        for (int i = 0; i < before.getNumSamples(); ++i)
            ASSERT_EQ (after.getSample (channel, i), before.getSample (channel, i)) << channel << ":" << i;

    // The plug-in's own block embeds the file's bytes.
    const auto component = thudwellhost::componentStateOf (savedState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Thudwell"));
    EXPECT_TRUE (xml->getStringAttribute ("audioData").isNotEmpty());
}

TEST (HostPlayback, MonoOutputCarriesTheMeanOfBothChannels)
{
    juce::TemporaryFile sampleFile (".wav");
    const auto kick = testKick();
    ASSERT_TRUE (writeSampleFile (sampleFile.getFile(), kick));

    auto plugin = loadBuiltPlugin (rate, 512, 1);
    ASSERT_NE (plugin.instance, nullptr);
    // Makes sure that the mono layout was really taken before the mix is judged.
    ASSERT_EQ (plugin.instance->getTotalNumOutputChannels(), 1);
    thudwellhost::setHostState (plugin, thudwellhost::makeHostState (stateWithSamplePath (sampleFile.getFile())));

    const auto out = thudwellhost::render (plugin, noteAt (0), 2048);
    const auto volume = juce::Decibels::decibelsToGain (-6.0f);
    // The expected value is 0.75 of the left channel. Output made from the left alone would be at
    // 1.0 and from the right alone at 0.5, so both would fail. The first 20 frames are left out
    // for the fade-in.
    for (int i = 20; i < 2048; ++i)
        ASSERT_NEAR (out.getSample (0, i), (kick.getSample (0, i) + kick.getSample (1, i)) * 0.5f * volume, 1.0e-6f) << i;
}
