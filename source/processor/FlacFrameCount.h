#pragma once

#include <juce_core/juce_core.h>

// How much of a FLAC stream really decodes. The framework's FLAC reader takes its length from
// the stream's header, pads with silence what a cut-off stream no longer holds, and scans the
// whole stream, however long it decodes, when the header gives no length.
namespace FlacFrameCount
{
struct Result
{
    bool hasStreamInfo = false; // the reader refuses a stream without one
    juce::uint64 headerFrames = 0; // what the header says; 0 for unknown
    juce::uint64 frames = 0; // what decodes, counted up to limit + 1
    juce::int64 streamInfoAt = -1; // where the header's fields start in the bytes
};

// Decodes the stream as the framework's reader will (the same library, reading the same
// bytes) and counts its frames, stopping once there are more than limit.
Result count (const void* data, size_t size, juce::uint64 limit);

// The header's 36-bit length field: the five bytes from streamInfoAt + 13 on.
constexpr size_t lengthFieldOffset = 13;
constexpr size_t lengthFieldBytes = 5;
void writeHeaderFrames (juce::uint8* lengthField, juce::uint64 frames);
}
