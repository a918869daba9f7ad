#include "support/EditorFixtures.h"

namespace EditorFixtures
{
juce::File writeKick (const juce::File& file, double sampleRate, int channels)
{
    SampleFixtures::writeBytes (file, SampleFixtures::encode (SampleFixtures::constantChannels (channels, 2400), sampleRate));
    return file;
}

juce::File artefactFolder()
{
    const juce::File folder (THUDWELL_ARTEFACT_DIR);
    folder.createDirectory();
    return folder;
}

juce::Image saveSnapshot (juce::Component& component, const juce::String& name)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

    const auto file = artefactFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return image;
}
}
