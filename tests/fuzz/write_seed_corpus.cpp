// Writes the fuzzers' starting corpus: valid and slightly broken state blocks into the first
// folder, sample files into the second, all made with the framework's own writers and the
// processor's own save. Usage: thudwell_fuzz_seeds STATE_FOLDER SAMPLE_FOLDER
#include "processor/KickProcessor.h"
#include "support/AudioFileBytes.h"

#include <cmath>
#include <functional>
#include <iostream>

namespace
{
// Every further channel is a tenth quieter: channel 0 keeps the full level, channel 1 gets 0.9 of
// it and channel 5 gets 0.5. A reader that swaps or merges channels therefore gives a visibly
// different result. The factor reaches about zero at channel 10, so keep the channel count below
// that.
juce::AudioBuffer<float> kickAudio (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto t = (double) i / rate;
        const auto value = (float) (0.9 * std::exp (-t * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t));
        for (int c = 0; c < channels; ++c)
            audio.setSample (c, i, value * (1.0f - 0.1f * (float) c));
    }
    return audio;
}

// The framework's block is a four-byte magic number, a four-byte length, the XML text and a
// closing zero. The broken blocks at the end of writeStates patch these fields by their byte
// offsets.
juce::MemoryBlock stateBlock (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// The first "data" chunk's size field of a WAV file, or -1.
int dataChunkSizeOffset (const juce::MemoryBlock& wav)
{
    const auto* bytes = static_cast<const char*> (wav.getData());
    // The scan starts behind the 12 bytes of the RIFF header and moves one byte at a time. Writing
    // the bound as i + 8 <= size keeps the tag and its size field inside the block, and a block
    // shorter than 20 bytes skips the loop without an unsigned wrap.
    for (size_t i = 12; i + 8 <= wav.getSize(); ++i)
        if (std::memcmp (bytes + i, "data", 4) == 0)
            return (int) i + 4;
    return -1;
}

// The framework's writers put these in front of the audio as metadata chunks: cue points
// and their labels, a loop, instrument data, broadcast and text tags (AIFF: markers, comments
// and instrument data), so that the fuzzer starts from chunks that the readers parse.
juce::MemoryBlock encodeWithMetadata (juce::AudioFormat& format, const juce::AudioBuffer<float>& audio, double rate)
{
    // Both callers pass 1000 frames, so the cue at 500 and the loop end at 900 lie inside the
    // audio. Keep them below the frame count if the audio gets shorter.
    juce::StringPairArray metadata;
    metadata.set ("NumCuePoints", "2");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "10");
    metadata.set ("Cue1Identifier", "2");
    metadata.set ("Cue1Offset", "500");
    metadata.set ("NumCueLabels", "2");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "attack");
    metadata.set ("CueLabel1Identifier", "2");
    metadata.set ("CueLabel1Text", "tail");
    metadata.set ("NumCueNotes", "1");
    metadata.set ("CueNote0Identifier", "1");
    metadata.set ("CueNote0Text", "tuned to A");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "100");
    metadata.set ("Loop0End", "900");
    metadata.set ("MidiUnityNote", "36");
    metadata.set ("LowNote", "0");
    metadata.set ("HighNote", "127");
    metadata.set (juce::WavAudioFormat::bwavDescription, "kick");
    metadata.set (juce::WavAudioFormat::riffInfoTitle, "Kick 09");

    juce::MemoryBlock bytes;
    // The stream writes into bytes, which has to outlive it. It stays in a unique_ptr until a
    // writer exists, because createWriterFor takes ownership of the stream only when it succeeds.
    auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 16, metadata, 0));
    // The empty block is the failure signal: Writer::write refuses it and ends the program.
    if (writer == nullptr)
        return {};

    // From here the writer deletes the stream, so keeping it in the unique_ptr as well would
    // delete it twice.
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // Destroying the writer completes the header sizes and destroys the stream, which trims bytes
    // to the length written. Returning before this would hand out an unfinished file.
    writer.reset();
    return bytes;
}

// Puts named blocks into one folder and counts them for the closing message in main. A failure
// ends the whole program, so callers need no checks and a partly written corpus gives exit code 1.
struct Writer
{
    juce::File folder;
    int count = 0;

    void write (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        // An empty block means that an encoder failed earlier, so it is treated like a failed
        // write. An existing file of the same name is replaced, which lets the program run again
        // over an old corpus.
        if (bytes.isEmpty() || ! folder.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::cerr << "could not write seed " << name << std::endl;
            std::exit (1);
        }
        ++count;
    }
};

// Has to run before writeStates, which loads mono-16.wav, stereo-24.flac and stereo.aiff from this
// folder. Renaming one of these means changing both functions.
void writeSamples (Writer& out)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    const auto mono = kickAudio (1, 1000, 44100.0);
    const auto stereo = kickAudio (2, 600, 48000.0);

    const auto wav16 = encodeAudio (wav, mono, 44100.0, 16);
    out.write ("mono-16.wav", wav16);
    out.write ("stereo-24.wav", encodeAudio (wav, stereo, 48000.0, 24));
    out.write ("six-channels.wav", encodeAudio (wav, kickAudio (6, 100, 48000.0), 48000.0, 16));
    out.write ("two-frames.wav", encodeAudio (wav, kickAudio (1, 2, 8000.0), 8000.0, 16));
    out.write ("stereo.aiff", encodeAudio (aiff, stereo, 48000.0, 16));
    out.write ("mono-24.aiff", encodeAudio (aiff, mono, 44100.0, 24));
    out.write ("mono-16.flac", encodeAudio (flac, mono, 44100.0, 16));
    out.write ("stereo-24.flac", encodeAudio (flac, stereo, 96000.0, 24));
    out.write ("stereo.ogg", encodeAudio (ogg, kickAudio (2, 2000, 44100.0), 44100.0, 16, 0));

    // Infinity and NaN exist only in floating-point samples, hence the 32 bits below; an integer
    // depth could not carry them. The three frames, 3, 5 and 7, are spread over both channels.
    auto special = kickAudio (2, 64, 48000.0);
    special.setSample (0, 3, std::numeric_limits<float>::infinity());
    special.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());
    special.setSample (0, 7, -std::numeric_limits<float>::infinity());
    out.write ("float-inf-nan.wav", encodeAudio (wav, special, 48000.0, 32));

    // The first half keeps the header, which still announces all 2000 bytes of samples although
    // fewer follow.
    juce::MemoryBlock truncated (wav16.getData(), wav16.getSize() / 2);
    out.write ("truncated.wav", truncated);

    // A data chunk announcing far more bytes than the file holds.
    auto oversized = wav16;
    // Without a data tag the offset is -1 and this seed is left out, with no error.
    if (const auto offset = dataChunkSizeOffset (oversized); offset > 0)
    {
        // This is 2147483632, just under the largest signed 32-bit number, so it stays positive
        // even for a reader that stores the size in an int.
        const juce::uint32 huge = 0x7ffffff0;
        // The field may be unaligned, so it is copied as bytes. The copy has the machine's byte
        // order, which matches WAV's little-endian fields on little-endian machines.
        std::memcpy (static_cast<char*> (oversized.getData()) + offset, &huge, 4);
        out.write ("oversized-data-chunk.wav", oversized);
    }

    // The length is given because the literal contains zero bytes. The size field says 4, which
    // covers just the WAVE tag: a consistent file without any chunk.
    out.write ("riff-header-only.wav", juce::MemoryBlock ("RIFF\x04\0\0\0WAVE", 12));

    const auto tagged = encodeWithMetadata (wav, mono, 44100.0);
    out.write ("metadata.wav", tagged);
    // The samples alone take 2000 bytes, so subtracting 700 cannot wrap. A failed encode, which
    // would be empty, has already ended the program in the write above.
    out.write ("metadata-cut-short.wav", juce::MemoryBlock (tagged.getData(), tagged.getSize() - 700));
    out.write ("metadata.aiff", encodeWithMetadata (aiff, mono, 44100.0));

    const auto flac16 = encodeAudio (flac, mono, 44100.0, 16);
    out.write ("truncated.flac", juce::MemoryBlock (flac16.getData(), flac16.getSize() * 2 / 3));

    // A streamed encoder's header: no length.
    auto noLength = flac16;
    // The 8 skips the fLaC marker and the block header, and the 13 leads to the stream
    // information's byte that shares its upper half with the sample depth. The total frame count
    // is 36 bits: the lower half of this byte and the four bytes after it. Masking with 0xf0 keeps
    // the depth intact, and a count of zero means unknown in FLAC.
    auto* lengthField = static_cast<juce::uint8*> (noLength.getData()) + 8 + 13;
    lengthField[0] &= 0xf0;
    std::memset (lengthField + 1, 0, 4);
    out.write ("no-length.flac", noLength);
}

// Builds the blocks in three groups: real saves by the processor, edits of the saved XML tree, and
// damage to the binary wrapper around it. The last two start from the block with the embedded WAV.
void writeStates (Writer& out, const juce::File& sampleFolder)
{
    KickProcessor processor;

    // Has to be saved before the first load, since the same processor is used for all the real
    // saves.
    juce::MemoryBlock noSample;
    processor.getStateInformation (noSample);
    out.write ("no-sample.state", noSample);

    // Loads a seed that writeSamples made and returns what the processor saves afterwards. A
    // sample that does not load ends the program, so a state seed is never written without the
    // audio that its name promises.
    const auto loadAndSave = [&] (const juce::String& file)
    {
        const auto source = sampleFolder.getChildFile (file);
        if (! processor.loadSampleFile (source))
        {
            std::cerr << "could not load " << file << ": " << processor.getStatusMessage() << std::endl;
            std::exit (1);
        }
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    };

    const auto withWav = loadAndSave ("mono-16.wav");
    out.write ("embedded-wav.state", withWav);
    out.write ("embedded-flac.state", loadAndSave ("stereo-24.flac"));
    out.write ("embedded-aiff.state", loadAndSave ("stereo.aiff"));

    const auto xml = juce::AudioProcessor::getXmlFromBinary (withWav.getData(), (int) withWav.getSize());
    if (xml == nullptr)
    {
        std::cerr << "the saved state does not parse" << std::endl;
        std::exit (1);
    }

    // Variants of the saved tree, each one step away from it.
    const auto variant = [&] (const juce::String& name, const std::function<void (juce::XmlElement&)>& change)
    {
        // The change works on a fresh copy, so no variant inherits the edits of an earlier one and
        // their order does not matter.
        juce::XmlElement copy (*xml);
        change (copy);
        out.write (name, stateBlock (copy));
    };

    // The path is absolute, so the blocks that carry it name a real file only while the sample
    // folder stays where it was written.
    const auto aiffPath = sampleFolder.getChildFile ("stereo.aiff").getFullPathName();
    variant ("path-only.state", [&] (auto& e)
             { e.removeAttribute ("audioData"); e.setAttribute ("samplePath", aiffPath); });
    // The number before the dot is larger than a 32-bit int can hold, while the path beside it
    // names a file that exists.
    variant ("undecodable-audio-with-path.state", [&] (auto& e)
             { e.setAttribute ("audioData", "99999999999.AAAA"); e.setAttribute ("samplePath", aiffPath); });
    // The text announces 40 but has eight characters behind the dot, which at six bits each make
    // only 6 bytes.
    variant ("audio-count-mismatch.state", [] (auto& e)
             { e.setAttribute ("audioData", "40.AAAAAAAA"); });
    variant ("audio-without-dot.state", [] (auto& e)
             { e.setAttribute ("audioData", "AAAAAAAA"); });
    variant ("missing-path.state", [] (auto& e)
             { e.removeAttribute ("audioData"); e.setAttribute ("samplePath", "/nonexistent/kick.wav"); });
    variant ("relative-path.state", [] (auto& e)
             { e.removeAttribute ("audioData"); e.setAttribute ("samplePath", "kick.wav"); });
    variant ("windows-path.state", [] (auto& e)
             { e.removeAttribute ("audioData"); e.setAttribute ("samplePath", "C:\\Samples\\kick.wav"); });
    // On Linux this path exists but is a device whose data never ends, unlike the missing file
    // above.
    variant ("device-path.state", [] (auto& e)
             { e.removeAttribute ("audioData"); e.setAttribute ("samplePath", "/dev/zero"); });
    variant ("lower-case-root.state", [] (auto& e)
             { e.setTagName ("thudwell"); });
    variant ("other-root.state", [] (auto& e)
             { e.setTagName ("Other"); });
    variant ("nan-and-missing-values.state", [] (auto& e)
             {
            // Gives three parameters different defects: a value that is not a number, an infinite
            // one and a value attribute that is absent.
            for (auto* child : e.getChildIterator())
            {
                const auto id = child->getStringAttribute ("id");
                if (id == "gain")
                    child->setAttribute ("value", "nan");
                else if (id == "pitch")
                    child->setAttribute ("value", "inf");
                else if (id == "midQ")
                    child->removeAttribute ("value");
            }
            // Comes after the loop because deleting a child would upset the iteration over the
            // children. Here the whole parameter is gone, not just its value.
            e.removeChildElement (e.getChildByAttribute ("id", "bassMonoHz"), true); });
    // JUCE reads an attribute with this prefix as binary data when it turns XML into a property
    // set. The count says 100 bytes, but four characters hold 3.
    variant ("base64-attribute.state", [] (auto& e)
             { e.getChildElement (0)->setAttribute ("extra", "base64:100.AAAA"); });
    variant ("unknown-children.state", [] (auto& e)
             {
            for (int i = 0; i < 200; ++i)
                e.createNewChildElement ("PARAM")->setAttribute ("id", "unknown" + juce::String (i)); });

    // What a host or another version could hand over beside the plug-in's own attributes and
    // children: the next save must still write the format's own block.
    variant ("foreign-root-attributes.state", [] (auto& e)
             {
            e.setAttribute ("x.audioData", "");
            for (int i = 0; i < 60; ++i)
                e.setAttribute ("foreign" + juce::String (i), i); });
    variant ("foreign-root-attributes-no-sample.state", [] (auto& e)
             {
            for (const auto* name : { "sampleName", "samplePath", "audioData" })
                e.removeAttribute (name);
            for (int i = 0; i < 64; ++i)
                e.setAttribute ("foreign" + juce::String (i), i); });
    // The lookups are dereferenced directly, so the saved tree must contain children with the ids
    // gain and midQ. Afterwards midQ occurs twice, the second time with 4.5.
    variant ("parameter-children-of-other-types.state", [] (auto& e)
             {
            e.getChildByAttribute ("id", "gain")->setTagName ("Volume");
            e.getChildByAttribute ("id", "midQ")->setAttribute ("label", "Q");
            auto* repeated = e.createNewChildElement ("PARAM");
            repeated->setAttribute ("id", "midQ");
            repeated->setAttribute ("value", "4.5"); });
    // The name mixes a control character, the characters that XML has to escape and one four-byte
    // UTF-8 character. CharPointer_UTF8 is needed because a plain char string is taken as ASCII.
    variant ("escaped-name.state", [] (auto& e)
             { e.setAttribute ("sampleName", juce::String (juce::CharPointer_UTF8 ("kick \x01&\"<>\xf0\x9f\xa5\x81.wav"))); });
    variant ("deep-nesting.state", [] (auto& e)
             {
            auto* parent = &e;
            for (int i = 0; i < 40; ++i)
                parent = parent->createNewChildElement ("PARAM"); });

    // Broken wrappers around a good block.
    auto wrongMagic = withWav;
    // Flips one bit of the first byte, so the magic number no longer matches while the length and
    // the text stay intact.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x20;
    out.write ("wrong-magic.state", wrongMagic);

    auto countZero = withWav;
    // Bytes 4 to 7 hold the length of the text, which is still there in full behind the zero.
    std::memset (static_cast<char*> (countZero.getData()) + 4, 0, 4);
    out.write ("count-zero.state", countZero);

    out.write ("truncated.state", juce::MemoryBlock (withWav.getData(), withWav.getSize() / 3));

    const juce::String notXml ("this is not XML at all");
    juce::MemoryBlock notXmlBlock;
    juce::MemoryOutputStream stream (notXmlBlock, false);
    // The wrapper is built by hand since copyXmlToBinary can only wrap real XML. The length
    // written next is 23: 22 characters and the closing zero, which the text output does not add
    // itself.
    stream.writeInt (0x21324356);
    stream.writeInt ((int) notXml.getNumBytesAsUTF8() + 1);
    stream << notXml;
    stream.writeByte (0);
    // The stream is still alive when the block is written out, so flushing is what trims the block
    // to the bytes written.
    stream.flush();
    out.write ("not-xml.state", notXmlBlock);
}
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " STATE_FOLDER SAMPLE_FOLDER" << std::endl;
        return 2;
    }

    // Has to exist before the processor is created and outlive it, since JUCE's message thread
    // objects hang on it.
    juce::ScopedJuceInitialiser_GUI juce;

    // getChildFile resolves a relative argument against the working directory and takes an
    // absolute one as it is.
    Writer states { juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) };
    Writer samples { juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]) };
    if (! states.folder.createDirectory() || ! samples.folder.createDirectory())
    {
        std::cerr << "could not create the seed folders" << std::endl;
        return 1;
    }

    // The order matters: the states are saved from the sample files that the first call leaves in
    // the folder.
    writeSamples (samples);
    writeStates (states, samples.folder);

    std::cout << "wrote " << states.count << " state seeds to " << states.folder.getFullPathName() << " and "
              << samples.count << " sample seeds to " << samples.folder.getFullPathName() << std::endl;
    return 0;
}
