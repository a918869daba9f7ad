#pragma once

#include "host/PluginHost.h"

#include <gtest/gtest.h>

// What the host is given to load: the bundle that the build made (the module's folder is
// <bundle>/Contents/x86_64-linux) or, on Windows, the module itself in Contents/x86_64-win,
// since JUCE 7.0.5's Windows hosting loads the path it is given as the DLL.
inline juce::File builtBundle()
{
    const juce::File moduleFolder (THUDWELL_MODULE_DIR);
#if JUCE_WINDOWS
    return moduleFolder.getChildFile ("QZ Thudwell.vst3");
#else
    return moduleFolder.getParentDirectory().getParentDirectory();
#endif
}

inline thudwellhost::HostedPlugin loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512, int channels = 2)
{
    juce::String error;
    auto plugin = thudwellhost::loadPlugin (builtBundle(), sampleRate, blockSize, channels, error);
    EXPECT_NE (plugin.instance, nullptr) << error;
    return plugin;
}
