/*
 * Static accessors that return references to a processor's private members, so a test reads and
 * changes the live objects and not copies.
 */
#pragma once

#include "processor/KickProcessor.h"

// The tests' view of the processor's private audio state.
struct KickProcessorTestAccess
{
    // This is the processor's own lock, so holding it in a test blocks any other thread that wants
    // it until the test lets go.
    static juce::CriticalSection& audioLock (KickProcessor& processor) { return processor.audioLock; }
    static KickVoices& voices (KickProcessor& processor) { return processor.voices; }
    static ToneChain& toneChain (KickProcessor& processor) { return processor.toneChain; }
    static StereoMonoStage& stereoStage (KickProcessor& processor) { return processor.stereoStage; }
    static OutputMeter& outputMeter (KickProcessor& processor) { return processor.outputMeter; }
    static juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& outputGain (KickProcessor& processor) { return processor.outputGain; }
    static juce::AudioFormatManager& formatManager (KickProcessor& processor) { return processor.formatManager; }
};
