/*
 * Runs KickProcessor::processBlock on short blocks and checks the samples it writes, the state it
 * publishes and the requests it serves. Most tests use a fixture that loads a constant sample,
 * which turns the output into a direct picture of envelope and gain: a sample of 1 at full
 * velocity reads as the envelope itself. Events go in through a MidiBuffer, while preview, stop
 * and meter reset are flags raised before a block. Voices, tone chain and the audio lock are
 * reached through KickProcessorTestAccess. State carries over from block to block, so the order of
 * the process calls within a test matters.
 */
#include "support/KickProcessorTestAccess.h"
#include "support/AudioFileBytes.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// A prepared processor at 48 kHz with a constant sample loaded, every stage neutral and the
// volume at 0 dB, so that the output is exactly the voices' envelopes times the sample.
struct PlayingProcessor
{
    KickProcessor processor;

    // With one channel, right is ignored and left fills the whole sample.
    explicit PlayingProcessor (int sampleChannels = 1, float left = 1.0f, float right = 1.0f)
    {
        // Set before prepareToPlay, so that the volume starts at 0 dB and does not glide there
        // during the first block.
        setParameter ("gain", 0.0f);
        setParameter ("length", 3000.0f);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        // 96000 frames are 2 s at 48 kHz, far more than the few blocks a test plays, so no note
        // reaches the end of its sample.
        auto audio = constantAudio (sampleChannels, 96000, left);
        if (sampleChannels > 1)
            juce::FloatVectorOperations::fill (audio.getWritePointer (1), right, audio.getNumSamples());

        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE (processor.loadSampleFromMemory (makeWavBytes (audio, rate), "kick.wav", "/samples/kick.wav"));
    }

    // Takes the value in the parameter's own units and sends it by the route a host uses, so
    // snapping to the grid applies.
    void setParameter (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The MIDI buffer is passed by reference so that a test can see what processBlock leaves in
    // it. There must be at least one channel, as the fill below writes to channel 0.
    juce::AudioBuffer<float> process (juce::MidiBuffer& midi, int channels = 2, int frames = blockSize)
    {
        juce::AudioBuffer<float> buffer (channels, frames);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 7.0f, frames); // output must be cleared first
        processor.processBlock (buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> process (int channels = 2, int frames = blockSize)
    {
        juce::MidiBuffer midi;
        return process (midi, channels, frames);
    }
};

juce::MidiBuffer notesAt (std::initializer_list<std::pair<int, juce::MidiMessage>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [position, message] : events)
        midi.addEvent (message, position);
    return midi;
}

// 0.3 ms are 14.4 frames, taken as 14, so the envelope climbs by 1/14 per frame.
const auto fadeInStep = 1.0f / 14.0f; // 0.3 ms at 48 kHz
}

TEST (ProcessBlock, NoteStartsAtItsFrameAndIsAudibleFromTheNext)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p;

    auto midi = notesAt ({ { 100, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto out = p.process (midi);

    for (int channel = 0; channel < 2; ++channel)
    {
        // Frames 0 to 100 are silent, as the envelope is still 0 on the note's own frame. Frame
        // 101 holds 1/14 and frame 114, 14 steps in, is the first at full level.
        EXPECT_EQ (out.getMagnitude (channel, 0, 101), 0.0f);
        EXPECT_FLOAT_EQ (out.getSample (channel, 101), fadeInStep);
        EXPECT_FLOAT_EQ (out.getSample (channel, 114), 1.0f);
    }

    // The note ran for 512 - 100 = 412 frames, at one sample frame per output frame since both
    // rates are 48 kHz.
    EXPECT_DOUBLE_EQ (p.processor.playheadPosition.load(), 412.0);
    EXPECT_TRUE (midi.isEmpty());
}

TEST (ProcessBlock, EventTimingAndFiltering)
{
    juce::ScopedNoDenormals noDenormals;

    struct Case
    {
        const char* what;
        int position;
        juce::MidiMessage message;
        int firstAudibleFrame; // -1: nothing sounds in this block
    };

    // An event before the block is treated as if it were at frame 0, so it is heard from frame 1.
    // A note on the last frame sounds too late for this block. Velocity 0 is a note-off in MIDI,
    // and channel 16 shows that the channel does not matter.
    const Case cases[] = {
        { "before the block", -5, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 1 },
        { "last frame", blockSize - 1, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -1 },
        { "at n", blockSize, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -1 },
        { "velocity 0", 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), -1 },
        { "note off", 10, juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64), -1 },
        { "channel 16", 10, juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100), 11 },
        { "other controller", 10, juce::MidiMessage::controllerEvent (1, 7, 100), -1 },
        { "pitch bend", 10, juce::MidiMessage::pitchWheel (1, 0), -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for every case, so that no voice from the case before can be heard in
        // this one.
        PlayingProcessor p;
        juce::MidiBuffer midi;
        midi.addEvent (c.message, c.position);

        const auto out = p.process (midi);
        EXPECT_TRUE (midi.isEmpty());

        if (c.firstAudibleFrame < 0)
        {
            EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
        }
        else
        {
            EXPECT_EQ (out.getMagnitude (0, 0, c.firstAudibleFrame), 0.0f);
            EXPECT_GT (out.getSample (0, c.firstAudibleFrame), 0.0f);
        }
    }

    // A note at the block's last frame starts there: the next block begins with its fade-in.
    PlayingProcessor p;
    auto midi = notesAt ({ { blockSize - 1, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) } });
    p.process (midi);
    // The note's silent first frame was 511 of the previous block, so the first step of its
    // fade-in falls on frame 0 here.
    EXPECT_FLOAT_EQ (p.process().getSample (0, 0), fadeInStep);
}

TEST (ProcessBlock, AllNotesOffAndAllSoundOffSilenceAtOnce)
{
    juce::ScopedNoDenormals noDenormals;

    for (int controller : { 123, 120 })
    {
        SCOPED_TRACE (controller);
        PlayingProcessor p;
        auto start = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
        p.process (start);
        ASSERT_GT (p.processor.playheadPosition.load(), 0.0);

        // Sent on channel 3 although the note came in on channel 1: the stop applies whatever the
        // channel.
        auto stop = notesAt ({ { 50, juce::MidiMessage::controllerEvent (3, controller, 0) } });
        const auto out = p.process (stop);

        // Full level on frame 49 and nothing from frame 50: the cut falls exactly on the event,
        // with no release ramp.
        EXPECT_EQ (out.getSample (0, 49), 1.0f);
        EXPECT_EQ (out.getMagnitude (0, 50, blockSize - 50), 0.0f);
        EXPECT_EQ (p.processor.playheadPosition.load(), -1.0);

        auto& tone = KickProcessorTestAccess::toneChain (p.processor);
        // The stop has to clear the tone chain's memory as well as the voices.
        EXPECT_EQ (tone.fastEnvelope, 0.0);
        for (const auto& voice : KickProcessorTestAccess::voices (p.processor))
            EXPECT_FALSE (voice.active);
    }
}

TEST (ProcessBlock, VelocitySwitchAndPreviewGain)
{
    juce::ScopedNoDenormals noDenormals;

    PlayingProcessor p;
    p.setParameter ("velocity", 1.0f);

    auto soft = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64) } });
    // Gain is linear in velocity, here about 0.504. Frame 100 lies well past the 14-frame fade-in.
    EXPECT_FLOAT_EQ (p.process (soft).getSample (0, 100), 64.0f / 127.0f);

    // The preview plays at full gain whatever the switch, and chokes what plays.
    p.processor.previewRequested = true;
    const auto out = p.process();
    EXPECT_FALSE (p.processor.previewRequested.load());
    // By frame 200 the soft note's choke and the preview's own fade-in are both over, so the
    // preview is heard alone at exactly its gain.
    EXPECT_FLOAT_EQ (out.getSample (0, 200), 1.0f);

    const auto& voices = KickProcessorTestAccess::voices (p.processor);
    EXPECT_FALSE (voices[0].active); // choked out after 96 frames
    EXPECT_TRUE (voices[1].active);
    EXPECT_EQ (voices[1].gain, 1.0f);
}

TEST (ProcessBlock, VolumeGlidesLinearlyOverTenMilliseconds)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p;
    p.setParameter ("gain", -6.0f);
    p.processor.prepareToPlay (rate, blockSize); // takes effect at once after a preparation

    auto start = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto before = p.process (start);
    const auto g6 = juce::Decibels::decibelsToGain (-6.0f);
    EXPECT_FLOAT_EQ (before.getSample (0, 300), g6);

    p.setParameter ("gain", -12.0f);
    const auto first = p.process();
    const auto second = p.process();
    const auto g12 = juce::Decibels::decibelsToGain (-12.0f);

    // 480 frames of linear glide, starting with the first frame of the block after the change.
    const auto step = (g12 - g6) / 480.0f;
    // The first frame has already moved by one step, so frame i has moved by i + 1 steps and frame
    // 239 stands at the halfway point.
    EXPECT_NEAR (first.getSample (0, 0), g6 + step, 1.0e-6f);
    EXPECT_NEAR (first.getSample (0, 239), g6 + 240.0f * step, 1.0e-5f);
    // Frame 478 has taken 479 of the 480 steps and must still be short of the target, which pins
    // the length of the glide to the frame.
    EXPECT_NE (first.getSample (0, 478), g12);
    EXPECT_FLOAT_EQ (first.getSample (0, 479), g12);
    EXPECT_FLOAT_EQ (second.getSample (0, 0), g12);
}

TEST (ProcessBlock, MonoOutputFoldsBothChannels)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p (2, 1.0f, 0.0f); // left-only sample

    auto midi = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto out = p.process (midi, 1);
    ASSERT_EQ (out.getNumChannels(), 1);
    // The fold is the average of the two channels, (1 + 0) / 2. A plain sum would give 1.
    EXPECT_FLOAT_EQ (out.getSample (0, 200), 0.5f);
    // The meters see the folded signal, so both sides read the same although the sample is silent
    // on the right.
    EXPECT_FLOAT_EQ (p.processor.meterPeakLeft.load(), p.processor.meterPeakRight.load());
    EXPECT_NEAR (p.processor.meterPeakLeft.load(), 0.5f, 1.0e-3f);
}

TEST (ProcessBlock, AZeroChannelBufferIsProcessedWithoutWriting)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p;

    juce::AudioBuffer<float> empty (0, blockSize);
    auto midi = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    p.processor.processBlock (empty, midi);

    EXPECT_TRUE (midi.isEmpty());
    // With no channel to write to, the block still takes its events and moves the voices on.
    EXPECT_GT (p.processor.playheadPosition.load(), 0.0);
}

TEST (ProcessBlock, BlockWhileTheLockIsHeldElsewhereIsSilentAndKeepsRequests)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p;

    auto start = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    p.process (start);
    const auto playhead = p.processor.playheadPosition.load();

    p.processor.previewRequested = true;
    p.processor.stopRequested = true;
    p.processor.resetMeterRequested = true;

    std::promise<void> locked, release;
    // The lock has to be held by another thread: a JUCE CriticalSection can be entered again by
    // its owner, so holding it here would not keep processBlock out.
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (KickProcessorTestAccess::audioLock (p.processor));
                            locked.set_value();
                            release.get_future().wait(); });
    // Waits until the lock is really taken, as otherwise the block could run before the other
    // thread gets to it.
    locked.get_future().wait();

    auto midi = notesAt ({ { 10, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto out = p.process (midi);

    // Let go and joined before the checks, since destroying a std::thread that is still joinable
    // ends the program.
    release.set_value();
    holder.join();

    // Channel 0 was filled with 7 beforehand, so silence here means the block cleared the buffer
    // even without the lock.
    EXPECT_EQ (out.getMagnitude (0, 0, blockSize), 0.0f);
    EXPECT_EQ (out.getMagnitude (1, 0, blockSize), 0.0f);
    // The note is dropped and not kept for a later block, unlike the three requests below, which
    // stay raised.
    EXPECT_TRUE (midi.isEmpty());
    EXPECT_TRUE (p.processor.previewRequested.load());
    EXPECT_TRUE (p.processor.stopRequested.load());
    EXPECT_TRUE (p.processor.resetMeterRequested.load());
    EXPECT_EQ (p.processor.playheadPosition.load(), playhead);

    // The next block continues where the engine stood, and serves the requests.
    const auto after = p.process();
    EXPECT_FALSE (p.processor.stopRequested.load());
    EXPECT_FALSE (p.processor.previewRequested.load());
    EXPECT_FALSE (p.processor.resetMeterRequested.load());
    // A stop was among the requests, yet the block that serves them all is not silent.
    EXPECT_GT (after.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST (ProcessBlock, WithoutASampleOnlyTheMeterResetIsServed)
{
    juce::ScopedNoDenormals noDenormals;
    KickProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    processor.previewRequested = true;
    processor.stopRequested = true;
    processor.resetMeterRequested = true;

    SpectrumFifo::Block block;
    double blockRate = 0.0;

    // Runs enough blocks to fill one spectrum block. This relies on blockFrames being a multiple
    // of 512, since the integer division would cut off a remainder.
    for (int i = 0; i < SpectrumFifo::blockFrames / blockSize; ++i)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        auto midi = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
        processor.processBlock (buffer, midi);
        // JUCE does not clear a new AudioBuffer, so the silence has to come from processBlock
        // itself.
        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
        EXPECT_TRUE (midi.isEmpty());
    }

    EXPECT_FALSE (processor.resetMeterRequested.load());
    EXPECT_TRUE (processor.previewRequested.load());
    EXPECT_TRUE (processor.stopRequested.load());
    EXPECT_EQ (processor.playheadPosition.load(), -1.0);

    // The spectrum is fed even when nothing can play: a full block of silence arrives, tagged with
    // the prepared rate.
    ASSERT_TRUE (processor.spectrumFifo.pull (block, blockRate));
    EXPECT_EQ (blockRate, rate);
    for (const auto& frame : block)
        ASSERT_EQ (frame[0] == 0.0f && frame[1] == 0.0f, true);
}

TEST (ProcessBlock, PrepareSetsTheRateAndSilencesVoices)
{
    juce::ScopedNoDenormals noDenormals;
    PlayingProcessor p;
    auto start = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    p.process (start);

    p.processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    p.processor.prepareToPlay (44100.0, blockSize);

    EXPECT_EQ (p.processor.currentSampleRate.load(), 44100.0);
    for (const auto& voice : KickProcessorTestAccess::voices (p.processor))
        EXPECT_FALSE (voice.active);

    // The 48 kHz sample now plays 48/44.1 times faster.
    auto again = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    p.process (again);
    // The playhead counts frames of the sample, not of the output: 512 output frames cover about
    // 557.3 of them.
    EXPECT_NEAR (p.processor.playheadPosition.load(), 512.0 * 48000.0 / 44100.0, 1.0e-6);
}

TEST (ProcessBlock, ParameterValuesThatAreNotNumbersReadAsTheirDefaults)
{
    juce::ScopedNoDenormals noDenormals;

    // Reference: every parameter at its default (volume 0 dB and length 3 s, as the fixture sets).
    PlayingProcessor reference;
    auto note = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto expected = reference.process (note);

    PlayingProcessor p;
    p.setParameter ("gain", -6.0f);
    // Length and gain are left out of the NaN list below because the fixture holds them at 3000 ms
    // and 0 dB. Falling back to their defaults of 500 ms and -6 dB would part from the reference.
    p.setParameter ("length", 3000.0f);

    // A host (or a state) can hand the framework a NaN, and its range snapping lets it through.
    for (const char* id : { "start", "fade", "pitch", "eqOn", "transientOn", "attack", "sustain", "lowHz", "lowDb", "midHz", "midDb", "midQ", "highHz", "highDb", "stereoMono", "bassMonoHz", "bassMonoOn", "velocity" })
        p.processor.parameters.getParameter (id)->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    // Makes sure the NaN really reached the raw value, without which the checks below would prove
    // nothing.
    ASSERT_TRUE (std::isnan (p.processor.parameters.getRawParameterValue ("lowDb")->load()));

    const auto tone = p.processor.readToneSettings();
    EXPECT_EQ (tone.lowDb, 0.0);
    // Compared as float with a small tolerance, since the 0.01 grid can leave a default of 1 at
    // 0.99999994.
    EXPECT_FLOAT_EQ ((float) tone.midQ, 1.0f);
    EXPECT_FALSE (tone.eqOn);
    EXPECT_EQ (p.processor.readStereoSettings().bassMonoHz, 120.0);
    EXPECT_EQ (p.processor.readVoiceSettings().fade, 20.0);

    // No block has run while the gain stood at -6 dB, so no glide from there can disturb the exact
    // comparison below.
    p.setParameter ("gain", 0.0f);
    auto again = notesAt ({ { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127) } });
    const auto out = p.process (again);

    // Exact equality on every sample also catches a NaN that got through to the output, as NaN is
    // not equal to anything.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (out.getSample (channel, i), expected.getSample (channel, i)) << i;
}
