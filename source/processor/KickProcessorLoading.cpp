/*
 * Turns a file, or bytes already in memory, into the sample that the audio thread plays.
 * loadSampleFile reads the file and hands its bytes to loadSampleFromMemory, which a state restore
 * also calls directly with embedded audio. The new sample is checked, decoded and completed
 * without audioLock, which is then held just for the swap. A load that fails before the swap
 * changes only the status text and leaves the current sample in place.
 */
#include "processor/KickProcessor.h"

#include "processor/SampleFileGuards.h"

#include <cmath>

// How a sample comes in: file checks, decoding, the swap under the audio lock, and the status
// text that tells the user what happened.
namespace
{
// Both limits apply: at 44100 Hz, 30 seconds is 1323000 frames, so the frame limit decides only
// for rates above about 333333 Hz.
constexpr int maxSampleFrames = 10000000;
constexpr double maxSampleSeconds = 30.0;
const juce::String missingOrTooLargeStatus { "File missing or too large (max 64 MB)" };
const juce::String unreadableStatus { "Unable to read file" };
const juce::String invalidSampleStatus { "Invalid sample: use WAV, AIFF or FLAC, maximum 30 seconds" };
const juce::String decodingErrorStatus { "Audio decoding error" };
}

juce::String KickProcessor::getStatusMessage() const
{
    // A lock apart from audioLock, so that status reads never make processBlock's try-lock fail
    // and output a silent block.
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
    // The returned pointer keeps the sample alive for the caller even if another one is swapped
    // in.
    const juce::ScopedLock lock (audioLock);
    return currentSample;
}

bool KickProcessor::loadSampleFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    SampleFileGuards::FileReadResult result;

    try
    {
        // An exception, such as running out of memory for the bytes, is reported as an unreadable
        // file.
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
        // The stream borrows the bytes without copying them (the false), so the block behind it
        // must outlive the reader.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (readable, false)));

        const auto length = reader != nullptr ? SampleFileGuards::framesToRead (inspection, *reader) : 0;

        // Written as a negated comparison so that a NaN rate is refused too. The frame limit also
        // makes the cast to int below lossless.
        if (reader == nullptr || ! (reader->sampleRate > 0.0) || length < 2
            || (double) length > maxSampleSeconds * reader->sampleRate
            || length > maxSampleFrames || ! SampleFileGuards::readerFrameFitsItsBuffer (*reader))
        {
            setStatusMessage (invalidSampleStatus);
            return false;
        }

        // Only the first two channels of a file with more are kept.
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
            // Floating-point files can hold NaN or infinity. These become silence before the
            // overview is built and before any voice plays them.
            for (int i = 0; i < frames; ++i)
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
        }

        sample->overview = buildOverview (sample->buffer);

        // The reader goes first because it still refers to the bytes. The sample then keeps the
        // bytes as they were given, not the repaired copy.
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

// On return the argument holds the previous sample, for the caller to release outside the lock. A
// null argument removes the current sample, as a restore without audio does.
void KickProcessor::replaceCurrentSample (std::shared_ptr<KickSample>& sample)
{
    {
        const juce::ScopedLock lock (audioLock);
        std::swap (currentSample, sample);
        // Voices hold positions in the old buffer, so they must stop before the next block renders
        // from the new one.
        resetAudioState();
        playheadPosition.store (-1.0);
    }

    // Raised after the swap, so whoever sees the new number also finds the new sample.
    ++sampleGeneration;
}
