#include "processor/KickProcessor.h"

namespace
{
const juce::String initialStatus { "Open a folder or drag in a WAV / AIFF / FLAC" };

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& identifier,
                        const juce::String& name,
                        float minimum,
                        float maximum,
                        float defaultValue,
                        float skew)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, 1 },
                                                             name,
                                                             juce::NormalisableRange<float> { minimum, maximum, 0.01f, skew },
                                                             defaultValue));
}

void addSwitch (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                const juce::String& identifier,
                const juce::String& name)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { identifier, 1 }, name, false));
}
}

KickProcessor::KickProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Thudwell", createParameterLayout())
{
    formatManager.registerBasicFormats();
}

KickProcessor::~KickProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout KickProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    addFloatParameter (layout, "start", "Start", 0.0f, 2000.0f, 0.0f, 0.5f);
    addFloatParameter (layout, "length", "Length", 10.0f, 3000.0f, 500.0f, 0.45f);
    addFloatParameter (layout, "fade", "Fade Out", 1.0f, 1000.0f, 20.0f, 0.45f);
    addFloatParameter (layout, "pitch", "Pitch", -24.0f, 24.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "gain", "Volume", -60.0f, 0.0f, -6.0f, 1.0f);
    addSwitch (layout, "velocity", "Velocity");
    addSwitch (layout, "eqOn", "EQ On");
    addSwitch (layout, "transientOn", "Transient On");
    addFloatParameter (layout, "attack", "Attack", -12.0f, 12.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "sustain", "Sustain", -12.0f, 12.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "lowHz", "Low Frequency", 20.0f, 250.0f, 80.0f, 0.4f);
    addFloatParameter (layout, "lowDb", "Low Gain", -18.0f, 18.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "midHz", "Mid Frequency", 60.0f, 6000.0f, 350.0f, 0.3f);
    addFloatParameter (layout, "midDb", "Mid Gain", -18.0f, 18.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "midQ", "Mid Q", 0.2f, 8.0f, 1.0f, 0.5f);
    addFloatParameter (layout, "highHz", "High Frequency", 2000.0f, 16000.0f, 5000.0f, 0.5f);
    addFloatParameter (layout, "highDb", "High Gain", -18.0f, 18.0f, 0.0f, 1.0f);
    addFloatParameter (layout, "stereoMono", "Stereo to Mono", 0.0f, 100.0f, 0.0f, 1.0f);
    addSwitch (layout, "bassMonoOn", "Mono Below");
    addFloatParameter (layout, "bassMonoHz", "Mono Frequency", 20.0f, 500.0f, 120.0f, 0.5f);

    return layout;
}

const juce::String KickProcessor::getName() const { return "QZ Thudwell"; }

void KickProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);
}

void KickProcessor::releaseResources() {}

void KickProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    midi.clear();
}

double KickProcessor::getTailLengthSeconds() const { return 4.0; }
bool KickProcessor::acceptsMidi() const { return true; }
bool KickProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KickProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool KickProcessor::hasEditor() const { return true; }

int KickProcessor::getNumPrograms() { return 1; }
int KickProcessor::getCurrentProgram() { return 0; }
void KickProcessor::setCurrentProgram (int) {}
const juce::String KickProcessor::getProgramName (int) { return {}; }
void KickProcessor::changeProgramName (int, const juce::String&) {}

void KickProcessor::getStateInformation (juce::MemoryBlock&) {}
void KickProcessor::setStateInformation (const void*, int) {}

bool KickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KickProcessor();
}
