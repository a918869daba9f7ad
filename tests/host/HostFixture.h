#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

// The bundle that the build made: the module's folder is <bundle>/Contents/x86_64-linux.
inline juce::File builtBundle()
{
    return juce::File (THUDWELL_MODULE_DIR).getParentDirectory().getParentDirectory();
}

inline thudwellhost::HostedPlugin loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
{
    juce::String error;
    auto plugin = thudwellhost::loadPlugin (builtBundle(), sampleRate, blockSize, channels, error);
    EXPECT_NE (plugin.instance, nullptr) << error;
    return plugin;
}
