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

// Chunk files put together byte by byte, for the shapes that no framework writer makes: WAV
// chunks are little-endian, AIFF chunks big-endian.
enum class Endian
{
    little,
    big
};

void putInt32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value, Endian endian);

// One chunk: its id, its length (the body's unless announced says otherwise), its body and,
// after an odd body, the pad byte unless it is left out.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, Endian endian, bool padOdd = true, juce::int64 announced = -1);

// A RIFF or FORM file of the given chunks; its size covers them unless formSize says otherwise.
juce::MemoryBlock formFile (const char* form, const char* type, const std::vector<juce::MemoryBlock>& chunks, Endian endian, juce::int64 formSize = -1);

struct Chunk
{
    juce::String id;
    juce::MemoryBlock body;
};

// The chunks of a well-formed file, such as a framework writer makes.
std::vector<Chunk> chunksOf (const juce::MemoryBlock& file, Endian endian);

// Where the first chunk of that id starts in a well-formed file (its header, 8 bytes before
// its body).
size_t chunkOffset (const juce::MemoryBlock& file, const char* id, Endian endian);

juce::MemoryBlock textBytes (const char* text);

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
