/*
 * Defines the plug-in's parameters and turns their live values into the settings that the audio
 * code uses. createParameterLayout describes each one, the constructor builds the value tree from
 * that and then caches a pointer and a default per parameter, and the settings readers copy the
 * cached values into plain structs. The string identifiers tie these steps together: a new
 * parameter needs an entry in the layout, one in the cache and a place that reads it. Reads are
 * atomic loads without a lock, and a value that is not finite gives way to the default.
 */
#include "processor/KickProcessor.h"

#include "editor/KickEditor.h"
#include "processor/Platform.h"
#include "processor/StateBlock.h"

#include <cmath>

// The processor's shell: construction, the parameters and their per-block readers, and the
// identity answers. Audio, loading and state have files of their own.
namespace
{
// Stays on show until the first load or restore sets another text.
const juce::String initialStatus { "Open a folder or drag in a WAV / AIFF / FLAC" };

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& identifier,
                        const juce::String& name,
                        float minimum,
                        float maximum,
                        float defaultValue,
                        float skew)
{
    // Values snap to steps of 0.01. A skew below 1 gives the low end more of the control's travel:
    // with 0.5 on a range of 0 to 2000, the halfway point is 0.5^(1/0.5) = 0.25 of the range, so
    // 500.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { identifier, 1 },
                                                             name,
                                                             juce::NormalisableRange<float> { minimum, maximum, 0.01f, skew },
                                                             defaultValue));
}

void addSwitch (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                const juce::String& identifier,
                const juce::String& name)
{
    // Every switch starts off. Its raw value is a float, 0 or 1, which is why the readers compare
    // it with 0.5.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { identifier, 1 }, name, false));
}

double defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    // The framework keeps defaults normalised from 0 to 1, while the readers need real units:
    // gain's default is held as 0.9 and converts to -60 + 0.9 * 60 = -6.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
}

// There is no input bus, only a stereo output. The layout function is static, so it can run here
// while the members are still being built.
KickProcessor::KickProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, StateBlock::rootType, createParameterLayout()),
      statusMessage (initialStatus)
{
    // Each identifier must match one in createParameterLayout exactly: the lookup dereferences the
    // parameter it finds, so a misspelt name fails as soon as a processor is constructed. The
    // pointers stay valid because the value tree owns the atomics and lives as long as the
    // processor.
    raw.start = lookUpParameter ("start");
    raw.length = lookUpParameter ("length");
    raw.fade = lookUpParameter ("fade");
    raw.pitch = lookUpParameter ("pitch");
    raw.gain = lookUpParameter ("gain");
    raw.velocity = lookUpParameter ("velocity");
    raw.eqOn = lookUpParameter ("eqOn");
    raw.transientOn = lookUpParameter ("transientOn");
    raw.attack = lookUpParameter ("attack");
    raw.sustain = lookUpParameter ("sustain");
    raw.lowHz = lookUpParameter ("lowHz");
    raw.lowDb = lookUpParameter ("lowDb");
    raw.midHz = lookUpParameter ("midHz");
    raw.midDb = lookUpParameter ("midDb");
    raw.midQ = lookUpParameter ("midQ");
    raw.highHz = lookUpParameter ("highHz");
    raw.highDb = lookUpParameter ("highDb");
    raw.stereoMono = lookUpParameter ("stereoMono");
    raw.bassMonoOn = lookUpParameter ("bassMonoOn");
    raw.bassMonoHz = lookUpParameter ("bassMonoHz");

    // Loading asks formatManager for a reader, so the formats must be registered before the first
    // sample arrives.
    Platform::registerBasicFormats (formatManager);
}

KickProcessor::~KickProcessor() = default;

// Identifiers are also the keys of saved states: after a rename, a restore no longer finds the old
// value and the parameter takes its default.
juce::AudioProcessorValueTreeState::ParameterLayout KickProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    addFloatParameter (layout, "start", "Start", 0.0f, 2000.0f, 0.0f, 0.5f);
    addFloatParameter (layout, "length", "Length", 10.0f, 3000.0f, 500.0f, 0.45f);
    addFloatParameter (layout, "fade", "Fade Out", 1.0f, 1000.0f, 20.0f, 0.45f);
    addFloatParameter (layout, "pitch", "Pitch", -24.0f, 24.0f, 0.0f, 1.0f);
    // The value goes through decibelsToGain: -6 is a factor of about 0.5, and the minimum of -60
    // is 0.001 rather than full silence.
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

//==============================================================================
float KickProcessor::readParameter (const char* identifier) const
{
    // Looks the parameter up by name on each call, unlike the cached overload that the per-block
    // readers use. The identifier must exist in the layout.
    const auto value = parameters.getRawParameterValue (identifier)->load();
    if (std::isfinite (value))
        return value;

    return (float) defaultValueOf (*parameters.getParameter (identifier));
}

KickProcessor::RawParameter KickProcessor::lookUpParameter (const char* identifier) const
{
    // The default is converted once here, so the fallback costs the audio thread no range
    // conversion.
    return { parameters.getRawParameterValue (identifier), (float) defaultValueOf (*parameters.getParameter (identifier)) };
}

float KickProcessor::readParameter (const RawParameter& parameter) const
{
    // Loaded once into a local, so the value tested is the value returned even if another thread
    // writes in between.
    const auto value = parameter.value->load();
    return std::isfinite (value) ? value : parameter.defaultValue;
}

// processBlock calls this once per block, so every voice started in that block gets the same
// settings. Each field is a separate load, so a change made meanwhile may show in some fields and
// not yet in others.
VoiceSettings KickProcessor::readVoiceSettings() const
{
    VoiceSettings settings;
    settings.start = readParameter (raw.start);
    settings.length = readParameter (raw.length);
    settings.fade = readParameter (raw.fade);
    settings.pitch = readParameter (raw.pitch);
    settings.velocity = readParameter (raw.velocity) > 0.5f;
    return settings;
}

// Used as the tone chain's targets in each rendered block, and as its starting point when playback
// is prepared or a state restored.
ToneSettings KickProcessor::readToneSettings() const
{
    ToneSettings settings;
    settings.eqOn = readParameter (raw.eqOn) > 0.5f;
    settings.transientOn = readParameter (raw.transientOn) > 0.5f;
    settings.attack = readParameter (raw.attack);
    settings.sustain = readParameter (raw.sustain);
    settings.lowHz = readParameter (raw.lowHz);
    settings.lowDb = readParameter (raw.lowDb);
    settings.midHz = readParameter (raw.midHz);
    settings.midDb = readParameter (raw.midDb);
    settings.midQ = readParameter (raw.midQ);
    settings.highHz = readParameter (raw.highHz);
    settings.highDb = readParameter (raw.highDb);
    return settings;
}

StereoSettings KickProcessor::readStereoSettings() const
{
    StereoSettings settings;
    settings.stereoMono = readParameter (raw.stereoMono);
    settings.bassMonoOn = readParameter (raw.bassMonoOn) > 0.5f;
    settings.bassMonoHz = readParameter (raw.bassMonoHz);
    return settings;
}

//==============================================================================
const juce::String KickProcessor::getName() const { return "QZ Thudwell"; }

double KickProcessor::getTailLengthSeconds() const { return 4.0; }
// Incoming notes start the voices; processBlock empties the MIDI buffer before it returns, so
// nothing is passed on.
bool KickProcessor::acceptsMidi() const { return true; }
bool KickProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KickProcessor::createEditor()
{
    // The caller owns the editor and deletes it.
    return new KickEditor (*this);
}

bool KickProcessor::hasEditor() const { return true; }

// Some hosts cope badly with a count of 0, so one fixed program is reported and switching or
// renaming it does nothing.
int KickProcessor::getNumPrograms() { return 1; }
int KickProcessor::getCurrentProgram() { return 0; }
void KickProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name; an unnamed program shows as a blank entry.
const juce::String KickProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void KickProcessor::changeProgramName (int, const juce::String&) {}

bool KickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Any layout with a main input is refused. The two outputs accepted are those that
    // renderFrames writes in full: stereo as it is, mono as the average of left and right.
    if (! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KickProcessor();
}
