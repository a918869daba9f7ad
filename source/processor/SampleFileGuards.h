#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Checks of a sample file before and around the framework's readers. Those readers allocate,
// loop and read as far as a chunk's own header says, and take a file's length from its header;
// real files that were cut short or tagged carelessly say more than they hold. The checks walk
// the chunks exactly as the readers will, so that the audio that is there still loads, nothing
// is sized by what is not, and only what would crash a reader is refused.
namespace SampleFileGuards
{
enum class FileReadResult
{
    ok,
    missingOrTooLarge, // not a regular file, or more than the limit
    unreadable
};

// Reads a regular file whole, never more than maxBytes + 1 bytes (a file that grows after
// its size check is caught by the extra byte), and never opens a device or a pipe.
FileReadResult readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& destination);

// Metadata lists that the readers turn into dictionary entries, several per item: cue points,
// loops, labels, markers and comments, all counted together. Real files carry a handful;
// lists beyond this are dropped, so that a file cannot make the readers build a dictionary
// many times its own size (the plug-in uses none of it).
constexpr int maxMetadataItems = 1024;

// What a reader may be given, and how much of what it reports is really there.
struct Inspection
{
    // Even a repaired copy would crash the framework's reader (its arithmetic traps).
    bool refuse = false;

    // The bytes with every damaged or oversized metadata chunk renamed to a chunk that the
    // readers skip, and a FLAC stream that gives no length given the one it decodes to; the
    // audio is untouched. Empty when the file needs none of it: then read the file itself.
    juce::MemoryBlock repaired;

    // Whole frames that the file holds for the reader named here (for FLAC, counted only until
    // they pass the frame limit); -1 when the file is no WAV, AIFF or FLAC that this knows.
    juce::int64 framesPresent = -1;
    juce::String formatName;
};

Inspection inspect (const juce::MemoryBlock& bytes, juce::int64 maxFrames);

// The frames to decode: the reader's length, never more than the file holds. A reader of
// another format than the one inspected keeps its own length, except the FLAC reader, whose
// uncounted stream gives 0.
juce::int64 framesToRead (const Inspection& inspection, const juce::AudioFormatReader& reader);

// The framework's WAV and AIFF readers divide by the frame's width and convert through a
// buffer of 5760 bytes: a header with 0 bits, or a frame wider than that buffer, would crash
// on the division or never advance.
bool readerFrameFitsItsBuffer (const juce::AudioFormatReader& reader);
}
