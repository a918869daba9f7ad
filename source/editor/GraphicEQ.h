#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KickProcessor;

// Stand-in until the real view lands; removed before merging it.
class GraphicEQ : public juce::Component
{
public:
    explicit GraphicEQ (KickProcessor&) {}
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff0d1721)); }
    void updateSpectrum() { repaint(); }
    bool showSpectrum = true;
    std::function<void()> onBandSelected;
    int selectedBand = 1;
};
