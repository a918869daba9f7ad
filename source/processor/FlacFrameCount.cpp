/*
 * Runs a FLAC stream held in memory through libFLAC and counts the frames it delivers, discarding
 * the audio. The library pulls bytes through the read, seek, tell, length and atEnd callbacks and
 * reports back through metadata and write; all of them share one Decoding passed as the client
 * pointer. Metadata is processed first, and audio only if a stream header turned up.
 */
#include "processor/FlacFrameCount.h"

#include <FLAC/stream_decoder.h>

#include <cstring>

namespace FlacFrameCount
{
namespace
{
    // The bytes are borrowed and must outlive the decoding. Position never exceeds size, which
    // keeps the subtraction in read from wrapping around.
    struct Decoding
    {
        const juce::uint8* data;
        size_t size;
        size_t position = 0;
        juce::uint64 limit;
        Result result;
    };

    Decoding& decodingOf (void* client) { return *static_cast<Decoding*> (client); }

    FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
    {
        auto& d = decodingOf (client);
        const auto count = juce::jmin (*bytes, d.size - d.position);
        std::memcpy (buffer, d.data + d.position, count);
        d.position += count;
        *bytes = count;
        return count == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    FLAC__StreamDecoderSeekStatus seek (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
    {
        auto& d = decodingOf (client);
        // An offset equal to size is allowed: it is the end, where the next read returns no bytes.
        if (offset > d.size)
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;

        d.position = (size_t) offset;
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    FLAC__StreamDecoderTellStatus tell (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
    {
        *offset = decodingOf (client).position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    FLAC__StreamDecoderLengthStatus length (const FLAC__StreamDecoder*, FLAC__uint64* size, void* client)
    {
        *size = decodingOf (client).size;
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    FLAC__bool atEnd (const FLAC__StreamDecoder*, void* client)
    {
        auto& d = decodingOf (client);
        return d.position >= d.size;
    }

    FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* client)
    {
        auto& d = decodingOf (client);
        // The block size counts samples per channel, so stereo is not counted twice. Whole blocks
        // are added: with a limit of 10000 and blocks of 4096, decoding stops at 12288.
        d.result.frames += frame->header.blocksize;
        return d.result.frames > d.limit ? FLAC__STREAM_DECODER_WRITE_STATUS_ABORT : FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void metadata (const FLAC__StreamDecoder* decoder, const FLAC__StreamMetadata* block, void* client)
    {
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& result = decodingOf (client).result;
        result.hasStreamInfo = true;
        result.headerFrames = block->data.stream_info.total_samples;

        // Called when the block has just been read: it ends where decoding stands.
        FLAC__uint64 end = 0;
        // The position is the end of the block, so its start is 34 bytes earlier: in a plain
        // stream 42 - 34 = 8, after the marker and block header. If the position is unavailable,
        // streamInfoAt stays -1.
        if (FLAC__stream_decoder_get_decode_position (decoder, &end) && end >= FLAC__STREAM_METADATA_STREAMINFO_LENGTH)
            result.streamInfoAt = (juce::int64) (end - FLAC__STREAM_METADATA_STREAMINFO_LENGTH);
    }

    // The library requires this callback. Errors do not end the count here; it rests on the blocks
    // that reach write.
    void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}
}

Result count (const void* data, size_t size, juce::uint64 limit)
{
    Decoding decoding { static_cast<const juce::uint8*> (data), size, 0, limit, {} };

    auto* decoder = FLAC__stream_decoder_new();
    // Without a decoder the result is the default one, which reads as a stream without a header.
    if (decoder == nullptr)
        return {};

    if (FLAC__stream_decoder_init_stream (decoder, read, seek, tell, length, atEnd, write, metadata, error, &decoding)
        == FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        // The library scans any bytes for the stream's marker; without a header the framework's
        // reader gives up there, so the frames that may follow are never decoded.
        FLAC__stream_decoder_process_until_end_of_metadata (decoder);
        if (decoding.result.hasStreamInfo)
            FLAC__stream_decoder_process_until_end_of_stream (decoder);
    }

    FLAC__stream_decoder_delete (decoder);
    return decoding.result;
}

// Stores the low 36 bits of frames, highest first: four bits in the first byte, 32 in the next
// four. The pointer must be at the length field itself, not at the start of the block.
void writeHeaderFrames (juce::uint8* lengthField, juce::uint64 frames)
{
    // The first byte's high four bits belong to the bit depth.
    lengthField[0] = (juce::uint8) ((lengthField[0] & 0xf0) | ((frames >> 32) & 0x0f));

    // Shifts by 24, 16, 8 and 0: 44100 is written as 00 00 ac 44.
    for (int i = 0; i < 4; ++i)
        lengthField[1 + i] = (juce::uint8) (frames >> (8 * (3 - i)));
}
}
