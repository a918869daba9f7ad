/*
 * Builds the inputs for tests in memory, such as encoded audio, hand-made chunk files and
 * saved-state blocks, and writes them to disk in a folder that is removed with its owner. Chunk
 * files are made from the inside out: chunk() wraps a body, formFile() joins the chunks under one
 * header, and chunksOf() and chunkOffset() walk the same layout back. Sizes can be passed in
 * explicitly, so a header can disagree with its data on purpose. Two guards cover tests that run
 * away: a watchdog thread ends a process that hangs, and an address-space cap makes oversized
 * allocations fail.
 */
#include "support/SampleFixtures.h"

#include "support/AudioFileBytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if ! JUCE_WINDOWS
    #include <sys/resource.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define THUDWELL_TESTS_SANITIZED 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define THUDWELL_TESTS_SANITIZED 1
    #endif
#endif

#ifndef THUDWELL_TESTS_SANITIZED
    // Given the value 0 and not left undefined, because the cap's constructor tests it in an
    // ordinary if statement.
    #define THUDWELL_TESTS_SANITIZED 0
#endif

namespace SampleFixtures
{
// The random name, checked against existing files, keeps test processes that run side by side out
// of each other's folders.
TempFolder::TempFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("thudwell-tests-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false))
{
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    folder.deleteRecursively();
}

juce::MemoryBlock encode (const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample, Format format)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;
    if (format == Format::wav)
        audioFormat = std::make_unique<juce::WavAudioFormat>();
    else if (format == Format::aiff)
        audioFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        audioFormat = std::make_unique<juce::FlacAudioFormat>();

    return encodeAudio (*audioFormat, buffer, sampleRate, bitsPerSample);
}

juce::AudioBuffer<float> constantChannels (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);

    // Each channel gets its own level, 0.125 for the first and 0.25 for the second, so swapped or
    // mixed channels show up. Eighths are exact in binary; the eighth channel reaches 1.0.
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), (float) (channel + 1) / 8.0f, numFrames);

    return buffer;
}

juce::AudioBuffer<float> monoFrom (const std::vector<float>& values)
{
    juce::AudioBuffer<float> buffer (1, (int) values.size());

    for (size_t i = 0; i < values.size(); ++i)
        buffer.setSample (0, (int) i, values[i]);

    return buffer;
}

bool writeBytes (const juce::File& file, const void* data, size_t size)
{
    // Through the framework's stream, which opens the path in wide characters on Windows.
    file.deleteFile();
    // The stream continues at the end of an existing file, so the old file has to be deleted
    // before this point.
    juce::FileOutputStream out (file);
    // Nothing is written for size 0, so an empty file counts as a success and data may then be
    // null.
    if (! out.openedOk() || (size > 0 && ! out.write (data, size)))
        return false;

    // The stream buffers its writes, so a failure such as a full disk may show only after the
    // flush.
    out.flush();
    return out.getStatus().wasOk();
}

bool writeBytes (const juce::File& file, const juce::MemoryBlock& block)
{
    return writeBytes (file, block.getData(), block.getSize());
}

namespace
{
    void putLittle32 (void* destination, juce::uint32 value)
    {
        auto* bytes = static_cast<juce::uint8*> (destination);

        // Written byte by byte with the lowest first, whatever the host's byte order: 0x01020304
        // becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i)
            bytes[i] = (juce::uint8) (value >> (8 * i));
    }

    void setRiffSizeToCover (juce::MemoryBlock& wav)
    {
        // The size field at offset 4 does not count the four-byte id or itself, hence the 8.
        putLittle32 (static_cast<char*> (wav.getData()) + 4, (juce::uint32) (wav.getSize() - 8));
    }
}

juce::MemoryBlock padWavTo (const juce::MemoryBlock& wav, size_t totalBytes)
{
    // Chunks start at even offsets, so the new one can only follow an even length, and its own
    // header needs 8 bytes.
    jassert (wav.getSize() % 2 == 0 && totalBytes >= wav.getSize() + 8);

    juce::MemoryBlock result (totalBytes, true);
    result.copyFrom (wav.getData(), 0, wav.getSize());

    auto* junk = static_cast<char*> (result.getData()) + wav.getSize();
    std::memcpy (junk, "JUNK", 4);
    // For a 100-byte file padded to 200, the new chunk announces 92 bytes and the RIFF header 192.
    // The padding is zeros, as the block was created cleared.
    putLittle32 (junk + 4, (juce::uint32) (totalBytes - wav.getSize() - 8));
    setRiffSizeToCover (result);
    return result;
}

void putInt32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value, Endian endian)
{
    // Big endian shifts by 24, 16, 8, 0 and little endian by 0, 8, 16, 24. The four bytes at
    // offset must already exist, as the block is not grown.
    for (int i = 0; i < 4; ++i)
        static_cast<juce::uint8*> (block.getData())[offset + (size_t) i] = (juce::uint8) (value >> (8 * (endian == Endian::big ? 3 - i : i)));
}

namespace
{
    juce::uint32 getInt32 (const juce::MemoryBlock& block, size_t offset, Endian endian)
    {
        juce::uint32 value = 0;
        // The cast comes before the shift because a byte would otherwise be promoted to int, where
        // a high top byte shifted by 24 does not fit.
        for (int i = 0; i < 4; ++i)
            value |= (juce::uint32) static_cast<const juce::uint8*> (block.getData())[offset + (size_t) i] << (8 * (endian == Endian::big ? 3 - i : i));
        return value;
    }
}

juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, Endian endian, bool padOdd, juce::int64 announced)
{
    juce::MemoryBlock bytes (8, true);
    std::memcpy (bytes.getData(), id, 4);
    // A negative value means the real body size; zero or more is written as it stands, whatever
    // the body holds.
    putInt32 (bytes, 4, announced >= 0 ? (juce::uint32) announced : (juce::uint32) body.getSize(), endian);
    bytes.append (body.getData(), body.getSize());

    // The pad byte is the empty literal's terminator, a zero. It is not counted in the size: a
    // 3-byte body gives 12 bytes in all, with 3 in the header.
    if (padOdd && (body.getSize() & 1) != 0)
        bytes.append ("", 1);

    return bytes;
}

juce::MemoryBlock formFile (const char* form, const char* type, const std::vector<juce::MemoryBlock>& chunks, Endian endian, juce::int64 formSize)
{
    juce::MemoryBlock file (12, true);
    std::memcpy (file.getData(), form, 4);
    std::memcpy (static_cast<char*> (file.getData()) + 8, type, 4);

    for (const auto& c : chunks)
        file.append (c.getData(), c.getSize());

    // Filled in last, when the total is known: with a single 12-byte chunk the file has 24 bytes
    // and the field says 16.
    putInt32 (file, 4, formSize >= 0 ? (juce::uint32) formSize : (juce::uint32) (file.getSize() - 8), endian);
    return file;
}

// Expects a well-formed file whose stated lengths match its data and whose odd chunks are padded.
std::vector<Chunk> chunksOf (const juce::MemoryBlock& file, Endian endian)
{
    std::vector<Chunk> chunks;
    const auto* bytes = static_cast<const char*> (file.getData());

    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        const auto length = getInt32 (file, at + 4, endian);
        chunks.push_back ({ juce::String (bytes + at, 4), juce::MemoryBlock (bytes + at + 8, length) });
        // Skips the 8-byte header, the body and the pad byte after an odd length: a 3-byte body
        // moves on by 12.
        at += 8 + length + (length & 1);
    }

    return chunks;
}

size_t chunkOffset (const juce::MemoryBlock& file, const char* id, Endian endian)
{
    const auto* bytes = static_cast<const char*> (file.getData());

    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        // Returns where the first matching chunk's header starts, so its size field is 4 bytes
        // further on and its body 8.
        if (std::memcmp (bytes + at, id, 4) == 0)
            return at;

        const auto length = getInt32 (file, at + 4, endian);
        at += 8 + length + (length & 1);
    }

    // Reaching this means the id is not in the file. The 0 cannot be mistaken for a real result,
    // since chunks start at 12.
    jassertfalse;
    return 0;
}

juce::MemoryBlock textBytes (const char* text)
{
    return juce::MemoryBlock (text, std::strlen (text));
}

juce::MemoryBlock rawStateBlock (juce::uint32 magic, juce::uint32 count, const juce::String& text, bool terminate)
{
    juce::MemoryBlock result;
    char header[8];
    putLittle32 (header, magic);
    // The count is written as given and not derived from the text, so a test can make the two
    // disagree.
    putLittle32 (header + 4, count);
    result.append (header, 8);
    result.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    if (terminate)
    {
        const char zero = 0;
        result.append (&zero, 1);
    }

    return result;
}

juce::MemoryBlock stateBlock (const juce::XmlElement& xml)
{
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (xml, result);
    return result;
}

Watchdog::Watchdog (double seconds, juce::String whatHangs, std::function<void()> onTimeout)
{
    thread = std::thread ([this, seconds, whatHangs, onTimeout]
                          {
                                  std::unique_lock<std::mutex> lock (mutex);

                                  // The predicate covers a watchdog that was ended before this
                                  // thread began to wait, as well as spurious wake-ups. The result
                                  // is false only if time ran out with done still unset.
                                  if (condition.wait_for (lock, std::chrono::duration<double> (seconds), [this] { return done; }))
                                      return;

                                  std::fprintf (stderr, "Timed out after %g s: %s\n", seconds, whatHangs.toRawUTF8());
                                  std::fflush (stderr);

                                  // Runs on the watchdog's thread with the mutex held, so a
                                  // destructor that starts now waits and the process still aborts.
                                  // The callback must not destroy the watchdog itself.
                                  if (onTimeout)
                                      onTimeout();

                                  std::abort(); });
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the mutex keeps the change from falling between the thread's
        // check and its sleep. The lock ends with this block, because the thread needs the mutex
        // to wake and join() would otherwise wait forever.
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }

    condition.notify_all();
    thread.join();
}

#if JUCE_WINDOWS
// Windows has no address-space limit that a process sets on itself and lifts again: the
// Linux run keeps this net.
ScopedAddressSpaceCap::ScopedAddressSpaceCap (juce::int64) {}
ScopedAddressSpaceCap::~ScopedAddressSpaceCap() {}
#else
namespace
{
    juce::int64 currentAddressSpaceBytes()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmSize:", 0) == 0)
                return (juce::int64) std::stoll (line.substr (7)) * 1024;

        return -1;
    }
}

ScopedAddressSpaceCap::ScopedAddressSpaceCap (juce::int64 headroomBytes)
{
    if (THUDWELL_TESTS_SANITIZED)
        return;

    const auto current = currentAddressSpaceBytes();
    rlimit limits {};

    if (current <= 0 || getrlimit (RLIMIT_AS, &limits) != 0)
        return;

    previousSoft = (juce::int64) limits.rlim_cur;
    // The limit applies to the whole process, so the headroom is added to what is already mapped:
    // 300 MB in use and 100 MB of headroom give 400 MB. Only the soft limit is lowered, as an
    // ordinary process could not raise the hard one again.
    limits.rlim_cur = (rlim_t) (current + headroomBytes);
    active = setrlimit (RLIMIT_AS, &limits) == 0;
}

ScopedAddressSpaceCap::~ScopedAddressSpaceCap()
{
    if (! active)
        return;

    rlimit limits {};
    // Read again so that the hard limit is passed back unchanged and only the soft one is
    // restored.
    getrlimit (RLIMIT_AS, &limits);
    limits.rlim_cur = (rlim_t) previousSoft;
    setrlimit (RLIMIT_AS, &limits);
}
#endif
}
