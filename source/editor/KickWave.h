#pragma once

#include "processor/KickSample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KickProcessor;

// The loaded sample's overview with the part a note plays, its fade-out, start and end
// markers, the playhead and time labels. Each paint reads the parameters and the playhead
// afresh; the only state is the sample the editor handed over.
class KickWave : public juce::Component
{
public:
    explicit KickWave (KickProcessor& processorToShow);
    ~KickWave() override;

    void paint (juce::Graphics& g) override;

    // The editor's own reference: a sample the engine replaces stays drawable until the
    // editor hands over the new one.
    std::shared_ptr<KickSample> sample;

private:
    KickProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickWave)
};
