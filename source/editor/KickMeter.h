#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KickProcessor;

// The output meter: a dBFS scale, a segmented bar per channel lit to the RMS level and dimly
// to the peak, peak markers, PEAK / RMS / MAX readouts and the clip box. No state of its own:
// each paint reads the engine's meter atomics.
class KickMeter : public juce::Component
{
public:
    explicit KickMeter (KickProcessor& processorToShow);
    ~KickMeter() override;

    void paint (juce::Graphics& g) override;

private:
    void drawReadout (juce::Graphics& g, float barBottom, int index, const juce::String& label, const juce::String& valueText, juce::Colour colour) const;

    KickProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickMeter)
};
