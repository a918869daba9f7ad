#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The plug-in's audio processor: one instance per plug-in instance in the host.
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
    juce::CriticalSection audioLock;
    juce::CriticalSection statusLock;
    juce::String statusMessage { "Open a folder or drag in a WAV / AIFF / FLAC" };
    juce::AudioFormatManager formatManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KickProcessor)
};
