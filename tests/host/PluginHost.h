#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// A minimal VST 3 host on JUCE's own VST 3 hosting: it loads a bundle from its path, plays MIDI
// through it in host-sized blocks, and moves state in and out through the VST 3 interfaces.
namespace thudwellhost
{
// The factory's descriptions of the plug-ins in a bundle (empty when it does not load).
std::vector<juce::PluginDescription> describeBundle (const juce::File& bundle);

struct HostedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    double sampleRate = 48000.0;
    int blockSize = 512;
    int outputChannels = 2;
};

// Creates the first plug-in of the bundle with the given output channel count (1 or 2) and
// prepares it. On failure the result has no instance and error says why.
HostedPlugin loadPlugin (const juce::File& bundle,
                         double sampleRate,
                         int blockSize,
                         int outputChannels,
                         juce::String& error);

// One MIDI event at an absolute frame of the rendered output.
struct TimedMidi
{
    int frame = 0;
    juce::MidiMessage message;
};

// Renders frameCount frames, splitting them into host blocks of the plug-in's block size
// and giving each block the events that fall into it.
juce::AudioBuffer<float> render (HostedPlugin& plugin, const std::vector<TimedMidi>& events, int frameCount);

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate);

// The host's own state block, as a host stores it in a project.
juce::MemoryBlock getHostState (HostedPlugin& plugin);
void setHostState (HostedPlugin& plugin, const juce::MemoryBlock& hostState);

// Wraps a block of the plug-in's own state into the host format, so that a test can hand
// the plug-in any component state through IComponent::setState.
juce::MemoryBlock makeHostState (const juce::MemoryBlock& componentState);

// The plug-in's own block out of a host state (empty when it holds none).
juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

// The program lists as a VST 3 host reads them through the plug-in's unit interface: each
// list's name and its programs' names, and the list that the root unit names as its own.
struct ProgramList
{
    int id = -1;
    juce::String name;
    std::vector<juce::String> programNames;
};

struct ProgramLists
{
    bool hasUnitInfo = false;
    int rootUnitListId = -1;
    std::vector<ProgramList> lists;
};

ProgramLists readProgramLists (HostedPlugin& plugin);
}
