#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Sample files and state blocks for the loading and state tests, written with the
// framework's own format writers.
namespace SampleFixtures
{
// A fresh folder under the system's temporary folder, deleted with its contents.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& getFolder() const { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

enum class Format
{
    wav,
    aiff,
    flac
};

// Encodes the buffer; bitsPerSample 32 gives a floating-point WAV.
juce::MemoryBlock encode (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample = 16, Format format = Format::wav);

// numFrames of channel c holding the constant (c + 1) / 8, exact at 16 bits.
juce::AudioBuffer<float> constantChannels (int numChannels, int numFrames);

juce::AudioBuffer<float> monoFrom (const std::vector<float>& values);

bool writeBytes (const juce::File& file, const void* data, size_t size);
bool writeBytes (const juce::File& file, const juce::MemoryBlock& block);

// A WAV of exactly totalBytes: the encoded sample followed by a JUNK chunk inside the RIFF.
juce::MemoryBlock padWavTo (const juce::MemoryBlock& wav, size_t totalBytes);

// Appends one chunk to a WAV and makes the RIFF size cover it, whatever its announced length.
juce::MemoryBlock appendChunk (const juce::MemoryBlock& wav, const char* id, juce::uint32 announcedLength, const juce::MemoryBlock& body);

// The binary state wrapper with an arbitrary magic number and text count.
juce::MemoryBlock rawStateBlock (juce::uint32 magic, juce::uint32 count, const juce::String& text, bool terminate = true);

juce::MemoryBlock stateBlock (const juce::XmlElement& xml);

// Aborts the process with a message when not destroyed in time: a load that hangs must not
// leave the test run waiting forever.
class Watchdog
{
public:
    Watchdog (double seconds, juce::String whatHangs, std::function<void()> onTimeout = {});
    ~Watchdog();

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
    std::thread thread;
};

// Caps the process's address space a given amount above its current size while it lives,
// so that an allocation of gigabytes fails instead of quietly reserving memory. Does nothing
// in sanitizer builds, whose shadow memory needs a huge address space.
class ScopedAddressSpaceCap
{
public:
    explicit ScopedAddressSpaceCap (juce::int64 headroomBytes);
    ~ScopedAddressSpaceCap();

private:
    bool active = false;
    juce::int64 previousSoft = 0;
};
}
