#pragma once

#include "processor/KickSample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KickProcessor;

// Stand-in until the real view lands; removed before merging it.
class KickWave : public juce::Component
{
public:
    explicit KickWave (KickProcessor&) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0d1721)); }
    std::shared_ptr<KickSample> sample;
};
