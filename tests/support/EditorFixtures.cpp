/*
 * Asks JUCE for a primary display and writes sample files through SampleFixtures, returning the
 * file it was given.
 */
#include "support/EditorFixtures.h"

namespace EditorFixtures
{
bool hasDesktop()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::File writeKick (const juce::File& file, double sampleRate, int channels)
{
    SampleFixtures::writeBytes (file, SampleFixtures::encode (SampleFixtures::constantChannels (channels, 2400), sampleRate));
    return file;
}
}
