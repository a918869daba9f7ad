#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Stand-in until the real look and feel lands; removed before merging it.
class TarvexLook : public juce::LookAndFeel_V4
{
public:
    TarvexLook() = default;
};
