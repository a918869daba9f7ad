// The audio thread must never allocate: an allocation can take the allocator's lock or fault
// in pages, and a host drops the block. These tests count every heap call made on the test's
// own thread while counting is switched on (support/HeapCounter.h); under a sanitizer's
// allocator nothing is counted and they are skipped.

#include "editor/GraphicEQ.h"
#include "processor/KickProcessor.h"
#include "processor/KickVoice.h"
#include "processor/OutputMeter.h"
#include "processor/SpectrumFifo.h"
#include "processor/StereoMonoStage.h"
#include "processor/ToneChain.h"
#include "support/AudioFileBytes.h"
#include "support/HeapCounter.h"
#include "support/KickProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
// GTEST_SKIP returns from the function it stands in, so this has to be a macro used in the test
// body itself; inside a helper it would end the helper alone. The do-while makes it one statement
// that takes a semicolon.
#define SKIP_WITHOUT_COUNTER()                                                                  \
    do                                                                                          \
    {                                                                                           \
        if (! HeapCounter::isActive())                                                          \
            GTEST_SKIP() << "a sanitizer's allocator is in place; allocations are not counted"; \
    } while (false)

using AllocationCounts = HeapCounter::Counts;

// The callable is bound by reference, so a std::function from a test's table is not copied on its
// way here.
template <typename Operation>
AllocationCounts countAllocations (Operation&& operation)
{
    return HeapCounter::count (operation);
}

// Releases are checked as strictly as allocations, since giving memory back goes through the
// allocator too. Four separate checks let a failure name the kind of call.
void expectNoAllocation (const AllocationCounts& counts)
{
    EXPECT_EQ (counts.news, 0) << "operator new";
    EXPECT_EQ (counts.deletes, 0) << "operator delete";
    EXPECT_EQ (counts.mallocs, 0) << "malloc, calloc, realloc or an aligned allocation";
    EXPECT_EQ (counts.frees, 0) << "free";
}

// Keeps the compiler from eliding an allocation whose result is never used.
void* volatile escape = nullptr;

// A decaying sine at 0.8 of full scale, 60 Hz in channel 0 and 70 Hz in channel 1, so left and
// right differ. The decay is exp (-3t): after half a second the envelope is still about 0.18, so a
// sample made from it does not fade out within a test.
juce::AudioBuffer<float> kickAudio (int channels, int frames, double rate)
{
    juce::AudioBuffer<float> audio (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (0.8 * std::sin (juce::MathConstants<double>::twoPi * (60.0 + 10.0 * c) * i / rate) * std::exp (-3.0 * i / rate)));

    return audio;
}

// Two sets that differ in every value but the two switches. Going from one to the other therefore
// moves each setting, for example attack from 3 to 8 and midHz from 900 to 250, while both stages
// stay on.
ToneSettings bothStagesOn (bool alternate)
{
    ToneSettings s;
    s.eqOn = true;
    s.transientOn = true;
    s.attack = alternate ? 8.0 : 3.0;
    s.sustain = alternate ? -6.0 : -1.0;
    s.lowDb = alternate ? 6.0 : -3.0;
    s.midHz = alternate ? 250.0 : 900.0;
    s.midDb = alternate ? -6.0 : 4.0;
    s.midQ = alternate ? 3.0 : 0.7;
    s.highDb = alternate ? 5.0 : -2.0;
    return s;
}

// Both numbers differ between the two sets while bass mono stays on, so a switch of sets moves
// stereoMono from 30 to 60 and bassMonoHz from 90 to 200.
StereoSettings partlyMonoWithBassMono (bool alternate)
{
    StereoSettings s;
    s.stereoMono = alternate ? 60.0 : 30.0;
    s.bassMonoOn = true;
    s.bassMonoHz = alternate ? 200.0 : 90.0;
    return s;
}

// The value is in the parameter's own units and is mapped to the host's 0 to 1 here. The id must
// name an existing parameter, as the pointer is used at once.
void setParameter (KickProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

// Without this the zeros below would prove nothing: every kind of call must be seen, and
// nothing once counting is off.
TEST (AllocationCounter, SeesEveryKindOfHeapCall)
{
    SKIP_WITHOUT_COUNTER();

    struct Case
    {
        const char* name;
        std::function<void()> operation;
        // A pointer to member picks the one counter that the operation has to raise, so a single
        // loop can check all four kinds.
        long AllocationCounts::*field;
        bool leavesBlock = true; // the operation leaves its block in escape, to be freed here
    };

    // The vector, the string and the HeapBlock free their own memory at the closing brace. They
    // set leavesBlock to false, because escape then holds an address that is no longer theirs to
    // free.
    const Case cases[] = {
        { "new", []
          { escape = new int (1); },
          &AllocationCounts::news },
        { "new[]", []
          { escape = new int[16]; },
          &AllocationCounts::news },
        { "aligned new", []
          { escape = new (std::align_val_t (64)) char[64]; },
          &AllocationCounts::news },
        { "std::vector", []
          { std::vector<float> v (1000); escape = v.data(); },
          &AllocationCounts::deletes,
          false },
        { "juce::String", []
          { juce::String s (juce::String::repeatedString ("kick", 100)); escape = (void*) s.toRawUTF8(); },
          &AllocationCounts::news,
          false },
        { "malloc", []
          { escape = std::malloc (100); },
          &AllocationCounts::mallocs },
        { "calloc", []
          { escape = std::calloc (10, 10); },
          &AllocationCounts::mallocs },
        { "realloc", []
          { escape = std::realloc (nullptr, 100); },
          &AllocationCounts::mallocs },
        { "posix_memalign", []
          { void* p = nullptr; if (posix_memalign (&p, 64, 100) == 0) escape = p; },
          &AllocationCounts::mallocs },
        { "juce::HeapBlock", []
          { juce::HeapBlock<float> block (256); escape = block.get(); },
          &AllocationCounts::frees,
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto counts = countAllocations (c.operation);
        // At least one, not exactly one: a library type may make more than one heap call for a
        // single operation.
        EXPECT_GE (counts.*(c.field), 1);

        // Memory from new too: the replacements all take glibc's heap.
        if (c.leavesBlock)
            std::free (escape);
        // Cleared so that no stale address reaches free. posix_memalign leaves escape untouched
        // when it fails, and the free that follows must then see null, which it ignores.
        escape = nullptr;
    }

    // Off means off.
    countAllocations ([] {});
    // The empty run above leaves the counts at zero, so if counting were still on, this new,
    // delete, malloc and free would show up in the total.
    escape = new int (2);
    delete static_cast<int*> (escape);
    escape = std::malloc (10);
    std::free (escape);
    EXPECT_EQ (HeapCounter::counts().total(), 0);
}

// Every per-sample function of the DSP records and their preparation, over enough frames for
// the 32-frame coefficient updates, the ramps and two spectrum hand-offs (one taken, one dropped).
TEST (AllocationCounter, DspRecordsAllocateNothing)
{
    SKIP_WITHOUT_COUNTER();
    juce::ScopedNoDenormals noDenormals;

    constexpr double rate = 48000.0;
    constexpr int frames = 9000;
    // One second of audio, which serves both as the voices' sample and as the input of the other
    // stages. It is made before any counting starts, as is the fifo below.
    const auto stereo = kickAudio (2, 48000, rate);
    const auto* left = stereo.getReadPointer (0);
    const auto* right = stereo.getReadPointer (1);
    const int sampleFrames = stereo.getNumSamples();

    VoiceSettings voiceSettings;
    voiceSettings.velocity = true;
    KickVoices voices {};
    ToneChain toneChain;
    StereoMonoStage stage;
    OutputMeter meter;
    auto fifo = std::make_unique<SpectrumFifo>();
    // Takes in every rendered frame and is read at the end, so the compiler cannot drop the
    // processing as unused work.
    float sink = 0.0f;

    const auto startNine = [&]
    {
        // The ninth note finds all eight busy and steals voice 0.
        for (int note = 0; note < 9; ++note)
            startVoice (voices, voiceSettings, rate, sampleFrames, rate, note - 4, 0.1f * (float) (note + 1));
    };

    struct Case
    {
        const char* name;
        std::function<void()> operation;
    };

    // The cases share the objects above and run in this order, which matters: toneChain and stage
    // are prepared by one case before a later one processes samples through them.
    const Case cases[] = {
        { "startVoice, nine at once", startNine },
        { "triggerPreviewVoice", [&]
          { triggerPreviewVoice (voices, voiceSettings, 44100.0, sampleFrames, rate, 1.0f); } },
        { "renderVoices, stereo and mono sample",
          [&]
          {
        // Notes are started again here, so that the loop renders busy voices whatever the earlier
        // cases left behind.
        startNine();
        for (int i = 0; i < frames; ++i)
        {
            // The right channel is null on odd frames, so one pass covers both the stereo and the
            // mono sample path.
            const auto frame = renderVoices (voices, left, i % 2 == 0 ? right : nullptr, sampleFrames);
            sink += frame.left + frame.right;
        }
         } },
        { "resetVoices", [&]
          { resetVoices (voices); } },
        { "ToneChain::prepare", [&]
          { toneChain.prepare (rate, bothStagesOn (false)); } },
        { "ToneChain::processSample, both stages on, settings moving",
          [&]
          {
        for (int i = 0; i < frames; ++i)
        {
            // New targets arrive at frames 0, 512, 1024 and so on, 18 times in 9000 frames. Frame
            // 0 already brings a move, since prepare was given the set for false and (0 / 512) % 2
            // == 0 asks for the other one.
            if (i % 512 == 0)
                toneChain.targetSettings = bothStagesOn ((i / 512) % 2 == 0);
            const auto frame = toneChain.processSample (left[i], right[i]);
            sink += frame.left + frame.right;
        }
         } },
               { "ToneChain::updateCoefficients", [&]
                 { toneChain.updateCoefficients(); } },
               { "ToneChain::reset", [&]
                 { toneChain.reset(); } },
               { "StereoMonoStage::prepare", [&]
                 { stage.prepare (rate, partlyMonoWithBassMono (false)); } },
               { "StereoMonoStage::setTargets and processSample", [&]
                 {
        for (int i = 0; i < frames; ++i)
        {
            // The same rhythm as for the tone chain: prepare took 30 for stereoMono, frame 0
            // targets 60, frame 512 goes back to 30.
            if (i % 512 == 0)
                stage.setTargets (partlyMonoWithBassMono ((i / 512) % 2 == 0));
            const auto frame = stage.processSample (left[i], right[i]);
            sink += frame.left + frame.right;
        }
                } },
        { "StereoMonoStage::reset", [&]
          { stage.reset(); } },
        { "OutputMeter::prepare, process and reset", [&]
          {
        meter.prepare (rate);
        for (int i = 0; i < frames; ++i)
            meter.process (left[i], right[i]);
        meter.reset();
         } },
        { "SpectrumFifo::push", [&]
          {
        // Nothing clears readyFlag after this loop, and the last check of the test relies on that.
        for (int i = 0; i < frames; ++i)
            fifo->push (left[i], right[i], rate);
         } },
        };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        expectNoAllocation (countAllocations (c.operation));
    }

    EXPECT_TRUE (std::isfinite (sink));
    EXPECT_TRUE (fifo->readyFlag.load()); // the hand-offs really ran
}

// processBlock on each of its paths, every block counted from the first one on.
TEST (AllocationCounter, ProcessBlockAllocatesNothingOnEveryPath)
{
    SKIP_WITHOUT_COUNTER();

    constexpr double rate = 48000.0;
    constexpr int blockFrames = 512;

    enum class Sample
    {
        none,
        stereo,
        mono
    };

    struct Case
    {
        const char* name;
        Sample sample;
        int outputChannels;
        int frames;
        bool prepared;
        bool midi;
        bool requests; // preview, stop and meter reset pending
        bool lockHeldElsewhere;
        bool expectSound;
    };

    // Sound is expected only where a sample is loaded, the lock is free and the buffer has both a
    // channel and frames. With the lock held elsewhere, processBlock has to give silence instead
    // of waiting.
    const Case cases[] = {
        { "no sample, not yet prepared", Sample::none, 2, blockFrames, false, true, true, false, false },
        { "no sample, requests pending", Sample::none, 2, blockFrames, true, true, true, false, false },
        { "stereo sample, stereo output, MIDI", Sample::stereo, 2, blockFrames, true, true, false, false, true },
        { "stereo sample, requests pending", Sample::stereo, 2, blockFrames, true, false, true, false, true },
        { "stereo sample, mono output", Sample::stereo, 1, blockFrames, true, true, false, false, true },
        { "mono sample, stereo output", Sample::mono, 2, blockFrames, true, true, false, false, true },
        { "stereo sample, no output channel", Sample::stereo, 0, blockFrames, true, true, true, false, false },
        { "stereo sample, empty block", Sample::stereo, 2, 0, true, true, true, false, false },
        { "stereo sample, audioLock held elsewhere", Sample::stereo, 2, blockFrames, true, true, true, true, false },
    };

    // Half a second each. The twelve blocks below cover 12 x 512 = 6144 frames, or 128 ms, so a
    // note started in them does not run out of sample.
    const auto stereoWav = makeWavBytes (kickAudio (2, 24000, rate), rate);
    const auto monoWav = makeWavBytes (kickAudio (1, 24000, rate), rate);

    // Note-ons (nine in one frame, so one steals), velocity 0, note-offs, both all-off
    // controllers, a long SysEx and a long meta event, short and one-byte messages, and events
    // before the block and at or after its end.
    const auto fillMidi = [] (juce::MidiBuffer& midi, int frames)
    {
        // Data bytes within a SysEx message must stay below 128, hence the remainder. The start
        // and end bytes are added by createSysExMessage.
        std::vector<juce::uint8> sysEx (60000);
        for (size_t i = 0; i < sysEx.size(); ++i)
            sysEx[i] = (juce::uint8) (i % 128);

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -5);
        for (int note = 0; note < 9; ++note)
            midi.addEvent (juce::MidiMessage::noteOn (1 + note, 48 + note, (juce::uint8) (20 + note)), 3);
        midi.addEvent (juce::MidiMessage::createSysExMessage (sysEx.data(), (int) sysEx.size()), 10);
        midi.addEvent (juce::MidiMessage::textMetaEvent (1, juce::String::repeatedString ("thud ", 400)), 11);
        // By the MIDI standard a note-on with velocity 0 means note-off.
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 0), 12);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 13);
        midi.addEvent (juce::MidiMessage::programChange (1, 5), 14);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, 50), 15);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 16);
        midi.addEvent (juce::MidiMessage::midiClock(), 17);
        // Each all-off controller is followed by a note-on one frame later, so the block goes on
        // to start notes after it.
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
        midi.addEvent (juce::MidiMessage::noteOn (3, 72, (juce::uint8) 127), 101);
        midi.addEvent (juce::MidiMessage::allSoundOff (4), 200);
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 201);
        // Valid positions end at frames - 1, so this is the first one outside the block. In the
        // empty block, where frames is 0, the events from position 3 on lie past the end as well.
        midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90), frames);
        midi.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 90), frames + 1000);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A new processor for each case, so that no voice, request or setting carries over from
        // the row before.
        KickProcessor processor;
        if (c.prepared)
        {
            processor.setRateAndBufferSizeDetails (rate, blockFrames);
            processor.prepareToPlay (rate, blockFrames);
        }

        // Every stage on, so that every branch of the chain runs.
        setParameter (processor, "eqOn", 1.0f);
        setParameter (processor, "transientOn", 1.0f);
        setParameter (processor, "attack", 6.0f);
        setParameter (processor, "lowDb", 4.0f);
        setParameter (processor, "stereoMono", 40.0f);
        setParameter (processor, "bassMonoOn", 1.0f);
        setParameter (processor, "velocity", 1.0f);

        if (c.sample != Sample::none)
        {
            // This assertion may leave the test because the holder thread has not started yet.
            // Once it runs, only EXPECT checks are used: leaving with the thread unjoined would
            // end the whole program.
            ASSERT_TRUE (processor.loadSampleFromMemory (c.sample == Sample::stereo ? stereoWav : monoWav, "kick.wav", "/samples/kick.wav"));
        }

        // The buffer is not cleared here, nor between blocks, so in the silent rows processBlock
        // has to write the silence itself.
        juce::AudioBuffer<float> buffer (c.outputChannels, c.frames);
        juce::MidiBuffer midi;
        // One fill takes a little over 62000 bytes, most of it the SysEx, so the buffer has its
        // full size before the first block.
        midi.ensureSize (80000);

        juce::WaitableEvent lockTaken, releaseLock;
        std::thread holder;
        if (c.lockHeldElsewhere)
        {
            // The lock must be held by another thread: a JUCE CriticalSection is re-entrant, so if
            // this thread held it, processBlock would get it at once and the contended path would
            // not run.
            holder = std::thread ([&]
                                  {
                                      const juce::ScopedLock lock (KickProcessorTestAccess::audioLock (processor));
                                      lockTaken.signal();
                                      releaseLock.wait(); });
            // Without this wait the first block could run before the holder has the lock, and
            // would sound.
            lockTaken.wait();
        }

        bool sounded = false;

        // Enough blocks for a volume ramp, two spectrum hand-offs and a note to sound through.
        for (int block = 0; block < 12; ++block)
        {
            SCOPED_TRACE (testing::Message() << "block " << block);

            if (c.midi)
                fillMidi (midi, c.frames);

            // Requests are set anew before every block, with stop joining them in blocks 1, 4, 7
            // and 10. The other rows ask for a single preview, before block 0.
            if (c.requests)
            {
                processor.previewRequested.store (true);
                processor.stopRequested.store (block % 3 == 1);
                processor.resetMeterRequested.store (true);
            }
            else if (block == 0)
            {
                processor.previewRequested.store (true);
            }

            if (block == 6)
                setParameter (processor, "gain", -12.0f); // starts the volume ramp

            // Only processBlock is counted. Filling the MIDI buffer, setting requests and moving
            // the gain happen outside, where allocating is allowed.
            expectNoAllocation (countAllocations ([&]
                                                  { processor.processBlock (buffer, midi); }));

            // An emptied buffer also keeps the fills from piling up, as fillMidi only adds events.
            EXPECT_TRUE (midi.isEmpty());
            // The size test comes first because channel 0 cannot be read in a buffer without
            // channels.
            if (c.outputChannels > 0 && c.frames > 0)
                sounded = sounded || buffer.getMagnitude (0, 0, c.frames) > 0.0f;

            // Plays the reader's part. The flag is cleared after blocks 0, 4 and 8, so the next
            // block finds the fifo free; after the others it is set, as if the last spectrum block
            // had not been taken yet.
            processor.spectrumFifo.readyFlag.store (block % 4 != 0);
        }

        // Joinable only in the row with the held lock. The holder lets go after all twelve blocks,
        // so a processBlock that waited for the lock would hang the test, and it must finish
        // before the processor that owns the lock is destroyed.
        if (holder.joinable())
        {
            releaseLock.signal();
            holder.join();
        }

        EXPECT_EQ (sounded, c.expectSound);
    }
}

// The editor's spectrum tick runs 25 times a second on the message thread: taking and
// analysing a block must not touch the heap either, shown or hidden, with or without a block.
TEST (AllocationCounter, GraphicEqSpectrumTickAllocatesNothing)
{
    SKIP_WITHOUT_COUNTER();

    auto processor = std::make_unique<KickProcessor>();
    auto eq = std::make_unique<GraphicEQ> (*processor);
    eq->setSize (820, 133);
    const auto audio = kickAudio (2, SpectrumFifo::blockFrames, 48000.0);

    for (const bool shown : { true, false })
    {
        SCOPED_TRACE (shown ? "shown" : "hidden");
        eq->showSpectrum = shown;

        // Exactly one block's worth of frames, enough to raise readyFlag, which the next line
        // makes sure of. Otherwise the first tick would have nothing to analyse and its zero
        // counts would prove little.
        for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
            processor->spectrumFifo.push (audio.getSample (0, i), audio.getSample (1, i), 48000.0);
        ASSERT_TRUE (processor->spectrumFifo.readyFlag.load());

        expectNoAllocation (countAllocations ([&]
                                              { eq->updateSpectrum(); }));
        // The block has to be taken even while the spectrum is hidden. That leaves the second tick
        // without a block, which is the other path to count.
        EXPECT_FALSE (processor->spectrumFifo.readyFlag.load());

        expectNoAllocation (countAllocations ([&]
                                              { eq->updateSpectrum(); }));
    }
}
