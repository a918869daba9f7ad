/*
 * Finds a plug-in in a VST 3 bundle, prepares it, renders MIDI through it offline, and exchanges
 * state and WAV files with tests. Loading fills a HostedPlugin, and rendering later reads the
 * block size from it, so that field has to stay the one the instance was prepared with. The
 * functions that take a HostedPlugin use its instance directly, so a caller checks that loading
 * gave one first. State passes through two layers: the host's XML block, and the plug-in's own
 * bytes encoded inside it.
 */
#include "host/PluginHost.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace thudwellhost
{
std::vector<juce::PluginDescription> describeBundle (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // Appends its finds to the owned array, whose entries die with it on return; the loop below
    // therefore copies each description by value.
    format.findAllTypesForFile (found, bundle.getFullPathName());

    std::vector<juce::PluginDescription> result;
    for (auto* description : found)
        result.push_back (*description);
    return result;
}

HostedPlugin loadPlugin (const juce::File& bundle,
                         double sampleRate,
                         int blockSize,
                         int outputChannels,
                         juce::String& error)
{
    HostedPlugin plugin;
    plugin.sampleRate = sampleRate;
    plugin.blockSize = blockSize;
    plugin.outputChannels = outputChannels;

    const auto descriptions = describeBundle (bundle);
    if (descriptions.empty())
    {
        error = "no plug-in found in " + bundle.getFullPathName();
        return plugin;
    }

    // Set before the instance is created, so a result whose creation failed still tells which
    // plug-in was tried.
    plugin.description = descriptions.front();

    juce::VST3PluginFormat format;
    plugin.instance = format.createInstanceFromDescription (plugin.description, sampleRate, blockSize, error);
    if (plugin.instance == nullptr)
        return plugin;

    juce::AudioProcessor::BusesLayout layout;
    // A count of 1 asks for mono and other values for stereo. The layout lists no input buses, so
    // a plug-in that insists on an input refuses it.
    layout.outputBuses.add (outputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    if (! plugin.instance->setBusesLayout (layout))
    {
        error = "the plug-in refused a " + juce::String (outputChannels) + "-channel output";
        // Dropping the instance keeps a null instance as the one sign of failure that callers need
        // to test.
        plugin.instance.reset();
        return plugin;
    }

    plugin.instance->enableAllBuses();
    plugin.instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    // Comes last, because the bus layout has to be settled before the plug-in allocates for
    // playback.
    plugin.instance->prepareToPlay (sampleRate, blockSize);
    return plugin;
}

juce::AudioBuffer<float> render (HostedPlugin& plugin, const std::vector<TimedMidi>& events, int frameCount)
{
    auto& instance = *plugin.instance;
    // processBlock reads input from and writes output to the same buffer, so it needs as many
    // channels as the larger side.
    const auto channels = juce::jmax (instance.getTotalNumOutputChannels(), instance.getTotalNumInputChannels());

    juce::AudioBuffer<float> output (instance.getTotalNumOutputChannels(), frameCount);
    output.clear();

    juce::AudioBuffer<float> block (channels, plugin.blockSize);
    juce::MidiBuffer midi;

    // The last block may be short: 1200 frames at a block size of 512 give blocks of 512, 512 and
    // 176. The block size has to be positive for start to advance.
    for (int start = 0; start < frameCount; start += plugin.blockSize)
    {
        const auto length = juce::jmin (plugin.blockSize, frameCount - start);
        // The final true keeps the memory already allocated when the block shrinks.
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();

        // Event times become relative to the block: with blocks of 512, frame 600 falls into the
        // second one at offset 88. The events need no sorting, and one before frame 0 or at
        // frameCount or later is never sent.
        for (const auto& event : events)
            if (event.frame >= start && event.frame < start + length)
                midi.addEvent (event.message, event.frame - start);

        instance.processBlock (block, midi);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    // FileOutputStream appends to a file that exists, so an old one has to go first.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    if (static_cast<juce::FileOutputStream*> (stream.get())->failedToOpen())
        return false;

    juce::WavAudioFormat wav;
    // The writer takes the stream over only when it is created; until then the unique_ptr still
    // frees it. At 32 bits JUCE writes floating-point samples, so peaks beyond 1.0 are kept.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return false;

    // Reshapes the caller's buffer to the file's channels and length, so its earlier contents are
    // lost. When no reader could be made, both outputs keep their old values.
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    return reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
}

juce::MemoryBlock getHostState (HostedPlugin& plugin)
{
    juce::MemoryBlock state;
    plugin.instance->getStateInformation (state);
    return state;
}

void setHostState (HostedPlugin& plugin, const juce::MemoryBlock& hostState)
{
    plugin.instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock makeHostState (const juce::MemoryBlock& componentState)
{
    // The tag names have to match those that JUCE's VST 3 host looks for when it restores a state;
    // componentStateOf reads the same child back. No controller state is added.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (state, result);
    return result;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock result;
    // Bytes that copyXmlToBinary did not frame give no XML, and XML without the child gives no
    // component; both leave the result empty.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            result.fromBase64Encoding (component->getAllSubText());
    return result;
}

namespace
{
    juce::String fromString128 (const Steinberg::Vst::String128 text)
    {
        // The cast bridges two 16-bit character types, and the String copies the text up to its
        // terminator, so the SDK's array may go away afterwards.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
    }

    // The framework's host hands out the plug-in's component, which answers the unit
    // interface as its edit controller does (the framework's host asks the component first).
    struct UnitInfoVisitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            if (auto* component = client.getIComponentPtr())
                component->queryInterface (Steinberg::Vst::IUnitInfo_iid, reinterpret_cast<void**> (&unitInfo));
        }

        // Holds a counted reference once queryInterface succeeds; readProgramLists gives it back
        // with release.
        Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    };
}

ProgramLists readProgramLists (HostedPlugin& plugin)
{
    ProgramLists result;
    UnitInfoVisitor visitor;
    plugin.instance->getExtensions (visitor);

    auto* unitInfo = visitor.unitInfo;
    if (unitInfo == nullptr)
        return result;

    // Tells a plug-in with no unit interface from one that has it but offers no lists.
    result.hasUnitInfo = true;

    Steinberg::Vst::UnitInfo root {};
    // Unit 0 is taken as the root. If it cannot be read, the id stays at -1.
    if (unitInfo->getUnitCount() > 0 && unitInfo->getUnitInfo (0, root) == Steinberg::kResultTrue)
        result.rootUnitListId = root.programListId;

    for (Steinberg::int32 i = 0; i < unitInfo->getProgramListCount(); ++i)
    {
        Steinberg::Vst::ProgramListInfo info {};
        // A list that cannot be read is left out, so positions in the result can differ from the
        // plug-in's list indices; match lists by id.
        if (unitInfo->getProgramListInfo (i, info) != Steinberg::kResultTrue)
            continue;

        ProgramList list { info.id, fromString128 (info.name), {} };

        for (Steinberg::int32 program = 0; program < info.programCount; ++program)
        {
            Steinberg::Vst::String128 name {};
            // A name that cannot be read becomes an empty string, so positions still equal program
            // numbers: if the second of three fails, the third stays at index 2.
            list.programNames.push_back (unitInfo->getProgramName (info.id, program, name) == Steinberg::kResultTrue ? fromString128 (name) : juce::String());
        }

        result.lists.push_back (list);
    }

    unitInfo->release();
    return result;
}
}
