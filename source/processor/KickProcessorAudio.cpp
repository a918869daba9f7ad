#include "processor/KickProcessor.h"

#include <algorithm>
#include <cmath>

// The audio thread's side: preparation, block processing and the meter publication.
namespace
{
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

void KickProcessor::publishMeters()
{
    meterPeakLeft.store ((float) outputMeter.peakL);
    meterPeakRight.store ((float) outputMeter.peakR);
    meterRmsLeft.store ((float) outputMeter.rmsL);
    meterRmsRight.store ((float) outputMeter.rmsR);
    meterMaxPeak.store ((float) outputMeter.maxPeak);
    meterClip.store (outputMeter.clip);
}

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
