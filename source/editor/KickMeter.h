#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KickProcessor;

// Stand-in until the real view lands; removed before merging it.
class KickMeter : public juce::Component
{
public:
    explicit KickMeter (KickProcessor&) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0d1721)); }
};
