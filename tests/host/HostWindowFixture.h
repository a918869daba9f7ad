#pragma once

#include "host/HostFixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// What the tests that open the plug-in's window through the test host share: the message
// loop, a host window for the view, and a host's audio thread playing meanwhile.
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline juce::File artefactFolder()
{
    const juce::File folder (THUDWELL_ARTEFACT_DIR);
    folder.createDirectory();
    return folder;
}

// A host's top-level window holding the plug-in's view, sized to it.
struct HostWindow : juce::Component
{
    HostWindow()
    {
        setOpaque (true);
        setSize (400, 300);
        addToDesktop (0);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void show (juce::Component& view)
    {
        addAndMakeVisible (view);
        setSize (view.getWidth(), view.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    void childBoundsChanged (juce::Component* child) override { setSize (child->getWidth(), child->getHeight()); }
};

// The plug-in playing a kick four times a second on its own thread, as a host's audio does;
// it counts the renders and keeps the loudest sample it heard.
struct AudioThread
{
    explicit AudioThread (thudwellhost::HostedPlugin& p) : plugin (p), thread ([this]
                                                                               { run(); }) {}

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        while (running)
        {
            const std::vector<thudwellhost::TimedMidi> note { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110) } };
            const auto audio = thudwellhost::render (plugin, note, 12000);
            peak = juce::jmax (peak.load(), audio.getMagnitude (0, 0, audio.getNumSamples()));
            ++renders;
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    thudwellhost::HostedPlugin& plugin;
    std::atomic<bool> running { true };
    std::atomic<float> peak { 0.0f };
    std::atomic<int> renders { 0 };
    std::thread thread;
};

// The host's state block of a plug-in state that names a sample file by its path only.
inline juce::MemoryBlock stateWithSamplePath (const juce::File& file)
{
    juce::XmlElement root ("Thudwell");
    root.setAttribute ("samplePath", file.getFullPathName());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    return thudwellhost::makeHostState (block);
}
