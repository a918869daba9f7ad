#pragma once

#include "processor/KickSample.h"
#include "processor/KickVoice.h"
#include "processor/OutputMeter.h"
#include "processor/SpectrumFifo.h"
#include "processor/StereoMonoStage.h"
#include "processor/StereoSettings.h"
#include "processor/ToneChain.h"
#include "processor/ToneSettings.h"
#include "processor/VoiceSettings.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's audio processor: one instance per plug-in instance in the host. All audio
// state lives inside it by value, so the audio path never allocates.
class KickProcessor : public juce::AudioProcessor
{
public:
    KickProcessor();
    ~KickProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Sample loading; failures are reported as the status text and a false result.
    static constexpr juce::int64 maxSampleFileBytes = 67108864; // 64 MiB
    bool loadSampleFile (const juce::File& file);
    bool loadSampleFromMemory (juce::MemoryBlock fileBytes, const juce::String& name, const juce::String& path);
    std::shared_ptr<KickSample> getCurrentSample() const;

    juce::String getStatusMessage() const;
    void setStatusMessage (const juce::String& message);

    // A parameter's raw value; one that is not a finite number reads as the parameter's
    // default, so that it can never reach the filters (nor the editor's drawing of them).
    float readParameter (const char* identifier) const;

    // Per-block parameter snapshots, read as above.
    VoiceSettings readVoiceSettings() const;
    ToneSettings readToneSettings() const;
    StereoSettings readStereoSettings() const;

    void publishMeters();

    SpectrumFifo spectrumFifo;
    std::atomic<double> currentSampleRate { 48000.0 };
    juce::AudioProcessorValueTreeState parameters;

    std::atomic<float> meterPeakLeft { 0.0f };
    std::atomic<float> meterPeakRight { 0.0f };
    std::atomic<float> meterRmsLeft { 0.0f };
    std::atomic<float> meterRmsRight { 0.0f };
    std::atomic<float> meterMaxPeak { 0.0f };
    std::atomic<bool> meterClip { false };
    std::atomic<double> playheadPosition { -1.0 };
    std::atomic<int> sampleGeneration { 0 };

private:
    friend struct KickProcessorTestAccess;

    // A parameter's raw-value atomic and its default, looked up once by identifier: the
    // per-block reads are then plain loads.
    struct RawParameter
    {
        std::atomic<float>* value = nullptr;
        float defaultValue = 0.0f;
    };

    struct RawParameters
    {
        RawParameter start, length, fade, pitch, gain, velocity, eqOn, transientOn, attack, sustain, lowHz, lowDb, midHz,
            midDb, midQ, highHz, highDb, stereoMono, bassMonoOn, bassMonoHz;
    };

    RawParameter lookUpParameter (const char* identifier) const;
    float readParameter (const RawParameter& parameter) const;
    void renderFrames (juce::AudioBuffer<float>& buffer, int firstFrame, int numFrames, const float* left, const float* right, int sampleFrames, double hostRate);
    void replaceCurrentSample (std::shared_ptr<KickSample>& sample);
    void resetAudioState();

    mutable juce::CriticalSection audioLock;
    juce::CriticalSection statusLock;
    std::shared_ptr<KickSample> currentSample;
    juce::String statusMessage;
    juce::AudioFormatManager formatManager;
    RawParameters raw;
    KickVoices voices {};
    ToneChain toneChain;
    OutputMeter outputMeter;
    StereoMonoStage stereoStage;

public:
    std::atomic<bool> resetMeterRequested { false };

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;

public:
    std::atomic<bool> previewRequested { false };
    std::atomic<bool> stopRequested { false };

private:
    // The frames of one run of processBlock on their way through the stages, left and right
    // interleaved; blocks are taken in runs of at most this many frames.
    static constexpr int runFrames = 256;
    static constexpr int shortRunFrames = 4;
    std::array<float, 2 * runFrames> runBuffer {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickProcessor)
};
