#include "processor/KickProcessor.h"

#include "editor/KickEditor.h"
#include "processor/InputGuards.h"
#include "processor/Platform.h"
#include "processor/SampleFileGuards.h"
#include "processor/StateBlock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr juce::int64 maxSampleFileBytes = 67108864; // 64 MiB
constexpr int maxSampleFrames = 10000000;
constexpr double maxSampleSeconds = 30.0;
constexpr int maxEmbeddedAudioChars = 100000000;

// Far beyond the largest state that the save writes (about 89.5 million characters).
constexpr size_t maxStateTextBytes = 128u * 1024u * 1024u;

const juce::String initialStatus { "Open a folder or drag in a WAV / AIFF / FLAC" };
const juce::String missingOrTooLargeStatus { "File missing or too large (max 64 MB)" };
const juce::String unreadableStatus { "Unable to read file" };
const juce::String invalidSampleStatus { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };
const juce::String decodingErrorStatus { "Audio decoding error" };
const juce::String noSampleRestoredStatus { "Choose a folder: no sample was restored" };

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

double defaultValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

// The framework's tree builder decodes "base64:" attributes into blocks of whatever size
// their text announces; a saved state never has them.
void removeBase64Attributes (juce::XmlElement& element)
{
    for (int i = element.getNumAttributes(); --i >= 0;)
        if (element.getAttributeName (i).startsWith ("base64:"))
            element.removeAttribute (element.getAttributeName (i));

    for (auto* child : element.getChildIterator())
        removeBase64Attributes (*child);
}

int countElements (const juce::ValueTree& tree)
{
    int count = 1;
    for (const auto& child : tree)
        count += countElements (child);
    return count;
}

// A saved value given as text must read as a number: "abc" would otherwise restore as 0,
// and "nan" or "inf" as values that the filters cannot take. (Not strtod: it follows the
// host's locale.)
bool isFiniteNumber (const juce::var& value)
{
    if (value.isString())
    {
        // The framework's number reader overflows an int on an exponent of ten digits, so
        // the text is held to what a saved number looks like before it reads it.
        const auto text = value.toString().trim();
        const auto exponentDigits = text.fromFirstOccurrenceOf ("e", false, true).removeCharacters ("+-").length();
        return text.length() <= 40 && exponentDigits <= 4 && text.containsAnyOf ("0123456789")
               && text.containsOnly ("0123456789+-.eE") && std::isfinite (text.getDoubleValue());
    }

    return (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()) && std::isfinite ((double) value);
}

// The tree that a restore installs: the root "Thudwell" and one PARAM child per parameter, in
// the live tree's order, each holding only its "id" and, as a number, the "value" that the
// framework would have read from the block's tree (that of the last child of any type naming
// the parameter). A parameter that the block lacks, or gives a value that is not a finite
// number, takes its default rather than keeping what it had. Nothing else of the block stays,
// so the next save writes the format's own block whatever this one carried.
juce::ValueTree ownParameterTree (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& restored)
{
    const juce::Identifier idProperty { "id" }, valueProperty { "value" };
    juce::ValueTree own (StateBlock::rootType);

    for (const auto& live : parameters.copyState())
    {
        const auto id = live.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        juce::var value;
        for (const auto& saved : restored)
            if (saved.getProperty (idProperty).toString() == id)
                value = saved.getProperty (valueProperty);

        const auto number = isFiniteNumber (value) ? (double) value : defaultValueOf (*parameter);
        own.appendChild (juce::ValueTree (live.getType(), { { idProperty, id }, { valueProperty, number } }), nullptr);
    }

    return own;
}

enum class EventKind
{
    none,
    noteOn, // with a velocity above 0
    allOff // all notes off or all sound off
};

// Raw bytes rather than a message object: a SysEx event would make the object allocate.
EventKind eventKind (const juce::MidiMessageMetadata& metadata)
{
    if (metadata.numBytes < 3)
        return EventKind::none;

    const auto* bytes = metadata.data;
    const auto kind = bytes[0] & 0xf0;

    if (kind == 0x90 && bytes[2] > 0)
        return EventKind::noteOn;

    if (kind == 0xb0 && (bytes[1] == 123 || bytes[1] == 120))
        return EventKind::allOff;

    return EventKind::none;
}
}

KickProcessor::KickProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, StateBlock::rootType, createParameterLayout()),
      statusMessage (initialStatus)
{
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

    Platform::registerBasicFormats (formatManager);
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

//==============================================================================
float KickProcessor::readParameter (const char* identifier) const
{
    const auto value = parameters.getRawParameterValue (identifier)->load();
    if (std::isfinite (value))
        return value;

    return (float) defaultValueOf (*parameters.getParameter (identifier));
}

KickProcessor::RawParameter KickProcessor::lookUpParameter (const char* identifier) const
{
    return { parameters.getRawParameterValue (identifier), (float) defaultValueOf (*parameters.getParameter (identifier)) };
}

float KickProcessor::readParameter (const RawParameter& parameter) const
{
    const auto value = parameter.value->load();
    return std::isfinite (value) ? value : parameter.defaultValue;
}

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

void KickProcessor::publishMeters()
{
    meterPeakLeft.store ((float) outputMeter.peakL);
    meterPeakRight.store ((float) outputMeter.peakR);
    meterRmsLeft.store ((float) outputMeter.rmsL);
    meterRmsRight.store ((float) outputMeter.rmsR);
    meterMaxPeak.store ((float) outputMeter.maxPeak);
    meterClip.store (outputMeter.clip);
}

//==============================================================================
const juce::String KickProcessor::getName() const { return "QZ Thudwell"; }

void KickProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate.store (sampleRate);

    const juce::ScopedLock lock (audioLock);
    resetVoices (voices);
    toneChain.prepare (sampleRate, readToneSettings());
    stereoStage.prepare (sampleRate, readStereoSettings());
    outputMeter.prepare (sampleRate);
    outputGain.reset (sampleRate, 0.01);
    outputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (readParameter (raw.gain)));
}

void KickProcessor::releaseResources() {}

void KickProcessor::resetAudioState()
{
    resetVoices (voices);
    toneChain.reset();
    stereoStage.reset();
}

void KickProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();

    const juce::ScopedTryLock lock (audioLock);
    if (! lock.isLocked())
    {
        midi.clear();
        return;
    }

    const int numFrames = buffer.getNumSamples();
    const double hostRate = getSampleRate();

    if (resetMeterRequested.exchange (false))
        outputMeter.reset();

    if (currentSample == nullptr)
    {
        std::fill (runBuffer.begin(), runBuffer.end(), 0.0f);

        for (int first = 0; first < numFrames; first += runFrames)
        {
            const auto count = std::min (runFrames, numFrames - first);
            outputMeter.processBlock (runBuffer.data(), count);
            spectrumFifo.pushBlock (runBuffer.data(), count, hostRate);
        }

        publishMeters();
        midi.clear();
        playheadPosition.store (-1.0);
        return;
    }

    const auto& sample = *currentSample;
    const int sampleFrames = sample.buffer.getNumSamples();
    const double sampleRate = sample.sampleRate;

    const auto voiceSettings = readVoiceSettings();

    if (stopRequested.exchange (false))
        resetAudioState();

    toneChain.targetSettings = readToneSettings();
    stereoStage.setTargets (readStereoSettings());

    if (previewRequested.exchange (false))
        triggerPreviewVoice (voices, voiceSettings, sampleRate, sampleFrames, hostRate, 1.0f);

    outputGain.setTargetValue (juce::Decibels::decibelsToGain (readParameter (raw.gain)));

    const float* left = sample.buffer.getReadPointer (0);
    const float* right = sample.buffer.getNumChannels() > 1 ? sample.buffer.getReadPointer (1) : nullptr;

    auto event = midi.cbegin();
    const auto eventsEnd = midi.cend();

    // The block in runs between note events: within a run no voice starts or resets, so each
    // stage can take the run whole, frame by frame in the same order as one frame at a time.
    // Events that change nothing (note-offs, other controllers, pressure) do not end a run.
    for (int i = 0; i < numFrames;)
    {
        for (; event != eventsEnd && (*event).samplePosition <= i; ++event)
        {
            const auto metadata = *event;

            switch (eventKind (metadata))
            {
                case EventKind::noteOn:
                    startVoice (voices, voiceSettings, sampleRate, sampleFrames, hostRate, (int) metadata.data[1] - 60, (float) metadata.data[2] * (1.0f / 127.0f));
                    break;
                case EventKind::allOff:
                    resetAudioState();
                    break;
                case EventKind::none:
                    break;
            }
        }

        while (event != eventsEnd && eventKind (*event) == EventKind::none)
            ++event;

        auto end = std::min (numFrames, i + runFrames);

        if (event != eventsEnd)
            end = std::min (end, (*event).samplePosition);

        renderFrames (buffer, i, end - i, left, right, sampleFrames, hostRate);
        i = end;
    }

    publishMeters();

    double playhead = -1.0;
    for (int v = numKickVoices; --v >= 0;)
    {
        const auto& voice = voices[(size_t) v];
        if (voice.active && voice.chokeRemaining == 0)
        {
            playhead = voice.position;
            break;
        }
    }
    playheadPosition.store (playhead);

    midi.clear();
}

void KickProcessor::renderFrames (juce::AudioBuffer<float>& buffer,
                                  int firstFrame,
                                  int numFrames,
                                  const float* left,
                                  const float* right,
                                  int sampleFrames,
                                  double hostRate)
{
    const int numChannels = buffer.getNumChannels();
    float* outLeft = numChannels > 0 ? buffer.getWritePointer (0, firstFrame) : nullptr;
    float* outRight = numChannels > 1 ? buffer.getWritePointer (1, firstFrame) : nullptr;
    const auto smoothing = outputGain.isSmoothing();
    const auto steadyGain = outputGain.getTargetValue();

    // The volume and the write of frame i; leaves l and r as the meter and the spectrum take
    // them.
    const auto output = [&] (int i, float& l, float& r)
    {
        // Without a ramp running, getNextValue returns the target.
        const float gain = smoothing ? outputGain.getNextValue() : steadyGain;
        l *= gain;
        r *= gain;

        if (numChannels == 1)
        {
            const float mono = (l + r) * 0.5f;
            outLeft[i] = mono;
            l = r = mono;
        }
        else if (numChannels > 1)
        {
            outLeft[i] = l;
            outRight[i] = r;
        }
    };

    // Notes a few frames apart cost less one frame at a time than the block forms' set-up.
    if (numFrames < shortRunFrames)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            auto frame = renderVoices (voices, left, right, sampleFrames);
            frame = toneChain.processSample (frame.left, frame.right);
            frame = stereoStage.processSample (frame.left, frame.right);
            output (i, frame.left, frame.right);
            outputMeter.process (frame.left, frame.right);
            spectrumFifo.push (frame.left, frame.right, hostRate);
        }

        return;
    }

    auto* frames = runBuffer.data();
    std::fill (frames, frames + 2 * numFrames, 0.0f);

    renderVoicesBlock (voices, left, right, sampleFrames, frames, numFrames);

    // A tone chain at rest that would pass the frames through unchanged only follows their
    // level, in the loop below; otherwise it takes the run first.
    const auto toneResting = toneChain.passesThrough (frames, numFrames);

    if (! toneResting)
        toneChain.processBlock (frames, numFrames);

    ToneChain::Follower toneFollower (toneChain);
    OutputMeter::Feed meter (outputMeter);

    const auto follow = [&] (float l, float r)
    {
        if (toneResting)
            toneFollower.add (l, r);
    };

    const auto outputAndMeter = [&] (int i, float l, float r)
    {
        output (i, l, r);
        frames[2 * i] = l;
        frames[2 * i + 1] = r;
        meter.add (l, r);
    };

    // The tone chain's followers, the stereo stage, the volume, the output and the meter in
    // one loop.
    stereoStage.processBlock (frames, numFrames, follow, outputAndMeter);

    meter.finish();

    if (toneResting)
        toneFollower.finish();

    spectrumFifo.pushBlock (frames, numFrames, hostRate);
}

//==============================================================================
double KickProcessor::getTailLengthSeconds() const { return 4.0; }
bool KickProcessor::acceptsMidi() const { return true; }
bool KickProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* KickProcessor::createEditor()
{
    return new KickEditor (*this);
}

bool KickProcessor::hasEditor() const { return true; }

int KickProcessor::getNumPrograms() { return 1; }
int KickProcessor::getCurrentProgram() { return 0; }
void KickProcessor::setCurrentProgram (int) {}
// Hosts list the one program by this name; an unnamed program shows as a blank entry.
const juce::String KickProcessor::getProgramName (int index) { return index == 0 ? "Default" : juce::String(); }
void KickProcessor::changeProgramName (int, const juce::String&) {}

bool KickProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.getMainInputChannelSet().isDisabled())
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::stereo() || output == juce::AudioChannelSet::mono();
}

//==============================================================================
juce::String KickProcessor::getStatusMessage() const
{
    const juce::ScopedLock lock (statusLock);
    return statusMessage;
}

void KickProcessor::setStatusMessage (const juce::String& message)
{
    const juce::ScopedLock lock (statusLock);
    statusMessage = message;
}

std::shared_ptr<KickSample> KickProcessor::getCurrentSample() const
{
    const juce::ScopedLock lock (audioLock);
    return currentSample;
}

bool KickProcessor::loadSampleFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    SampleFileGuards::FileReadResult result;

    try
    {
        result = SampleFileGuards::readRegularFile (file, maxSampleFileBytes, bytes);
    }
    catch (...)
    {
        result = SampleFileGuards::FileReadResult::unreadable;
    }

    if (result != SampleFileGuards::FileReadResult::ok)
    {
        setStatusMessage (result == SampleFileGuards::FileReadResult::missingOrTooLarge ? missingOrTooLargeStatus : unreadableStatus);
        return false;
    }

    return loadSampleFromMemory (std::move (bytes), file.getFileName(), file.getFullPathName());
}

bool KickProcessor::loadSampleFromMemory (juce::MemoryBlock fileBytes, const juce::String& name, const juce::String& path)
{
    std::shared_ptr<KickSample> sample;
    juce::String loadedStatus;

    try
    {
        // Where the file's metadata would mislead the framework's readers they read a repaired
        // copy, and the frames that its header promises count only as far as it holds them.
        auto inspection = SampleFileGuards::inspect (fileBytes, maxSampleFrames);
        if (inspection.refuse)
        {
            setStatusMessage (invalidSampleStatus);
            return false;
        }

        const auto& readable = inspection.repaired.isEmpty() ? fileBytes : inspection.repaired;
        std::unique_ptr<juce::AudioFormatReader> reader (
            formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (readable, false)));

        const auto length = reader != nullptr ? SampleFileGuards::framesToRead (inspection, *reader) : 0;

        if (reader == nullptr || ! (reader->sampleRate > 0.0) || length < 2
            || (double) length > maxSampleSeconds * reader->sampleRate
            || length > maxSampleFrames || ! SampleFileGuards::readerFrameFitsItsBuffer (*reader))
        {
            setStatusMessage (invalidSampleStatus);
            return false;
        }

        const auto channels = (int) juce::jmin (reader->numChannels, 2u);
        const auto frames = (int) length;

        sample = std::make_shared<KickSample>();
        sample->sampleRate = reader->sampleRate;
        sample->name = name;
        sample->path = path;
        sample->buffer.setSize (channels, frames);

        if (channels == 0 || ! reader->read (sample->buffer.getArrayOfWritePointers(), channels, 0, frames))
        {
            setStatusMessage (decodingErrorStatus);
            return false;
        }

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* data = sample->buffer.getWritePointer (channel);
            for (int i = 0; i < frames; ++i)
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
        }

        sample->overview = buildOverview (sample->buffer);

        reader.reset();
        inspection.repaired.reset();
        sample->fileData = std::move (fileBytes);

        // Made before the swap, so that nothing after it can fail.
        loadedStatus = "Loaded: " + name;
    }
    catch (...)
    {
        setStatusMessage (decodingErrorStatus);
        return false;
    }

    replaceCurrentSample (sample);
    setStatusMessage (loadedStatus);

    sample.reset(); // the previous sample, released here rather than on the audio thread
    return true;
}

void KickProcessor::replaceCurrentSample (std::shared_ptr<KickSample>& sample)
{
    {
        const juce::ScopedLock lock (audioLock);
        std::swap (currentSample, sample);
        resetAudioState();
        playheadPosition.store (-1.0);
    }

    ++sampleGeneration;
}

//==============================================================================
void KickProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();

    std::shared_ptr<KickSample> sample;
    {
        const juce::ScopedLock lock (audioLock);
        sample = currentSample;
    }

    try
    {
        StateBlock::write (state, sample.get(), true, destData);
    }
    catch (...)
    {
        // Out of memory for the embedded bytes: the name and path still let a restore find
        // the file, which beats giving the host no state at all.
        destData.reset();
        StateBlock::write (state, sample.get(), false, destData);
    }
}

// With every restored name and path held to StateBlock::maxTextCharacters, the largest block
// that the save can write stays within what the restore reads: the text of a 64 MiB file with
// its count, a name and a path escaped six characters for one, and the parameters' markup.
static_assert (9 + ((size_t) maxSampleFileBytes * 8 + 5) / 6 + 2 * 6 * (size_t) StateBlock::maxTextCharacters + 65536
               < maxStateTextBytes);
static_assert (2 * StateBlock::maxTextCharacters <= InputGuards::XmlLimits {}.maxReferences);

void KickProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const char* text = nullptr;
    size_t textLength = 0;

    if (! StateBlock::textOf (data, sizeInBytes, text, textLength) || textLength > maxStateTextBytes
        || ! InputGuards::isWellFormedUtf8 (text, textLength)
        || ! InputGuards::xmlTextWithinLimits (text, textLength, {}))
        return;

    juce::String sampleName, samplePath, audioData;
    juce::ValueTree restored;

    try
    {
        auto xml = getXmlFromBinary (data, sizeInBytes);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (StateBlock::rootType.toString())
            || ! InputGuards::xmlTreeWithinLimits (*xml, {}))
            return;

        removeBase64Attributes (*xml);
        restored = juce::ValueTree::fromXml (*xml);
    }
    catch (...)
    {
        return;
    }

    if (! restored.isValid())
        return;

    // Out of memory while rebuilding the tree: the parameters stay as they were.
    try
    {
        sampleName = restored.getProperty (StateBlock::sampleName).toString();
        samplePath = restored.getProperty (StateBlock::samplePath).toString();
        audioData = restored.getProperty (StateBlock::audioData).toString();

        // A name or path that the next save could not write back refuses the block whole, as
        // does a tree far larger than the one a save writes.
        if (! StateBlock::isSavableText (sampleName) || ! StateBlock::isSavableText (samplePath)
            || countElements (restored) > InputGuards::XmlLimits {}.maxElements)
            return;

        parameters.replaceState (ownParameterTree (parameters, restored));
    }
    catch (...)
    {
        return;
    }

    juce::MemoryBlock bytes;
    bool decoded = false;

    if (audioData.isNotEmpty() && audioData.length() < maxEmbeddedAudioChars)
    {
        try
        {
            decoded = InputGuards::decodeBase64Block (audioData, (size_t) maxSampleFileBytes, bytes);
        }
        catch (...)
        {
            decoded = false; // no memory for the bytes: the saved path is tried instead
        }
    }

    // The text (up to 89 MB) is not needed any more: free it before the audio is decoded.
    audioData = {};

    bool loaded = decoded && loadSampleFromMemory (std::move (bytes), sampleName, samplePath);

    // A relative or foreign path would resolve against the host's working directory.
    if (! loaded && Platform::isAbsolutePath (samplePath))
        loaded = loadSampleFile (juce::File (samplePath));

    {
        const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
        const juce::ScopedLock lock (audioLock);
        toneChain.prepare (rate, readToneSettings());
        stereoStage.prepare (rate, readStereoSettings());
    }

    if (! loaded)
    {
        std::shared_ptr<KickSample> removed;
        replaceCurrentSample (removed);
        setStatusMessage (noSampleRestoredStatus);
    }
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new KickProcessor();
}
