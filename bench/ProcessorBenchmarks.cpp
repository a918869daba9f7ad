// The processor as a host drives it: processBlock's real-time factor, with notes close together
// and on a long quiet tail, loading the largest sample with the time the audio thread is shut
// out, and the state save and restore with that sample embedded.

#include "BenchSupport.h"

#include "processor/SampleFileGuards.h"
#include "support/KickProcessorTestAccess.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::unique_ptr<KickProcessor> makePreparedProcessor()
{
    auto processor = std::make_unique<KickProcessor>();
    processor->setRateAndBufferSizeDetails (bench::hostRate, bench::blockFrames);
    processor->prepareToPlay (bench::hostRate, bench::blockFrames);
    return processor;
}

// The fixture files live in one temporary folder for the whole run.
struct Fixtures
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("thudwell-bench", "", false);
    juce::File small = folder.getChildFile ("small.wav");
    juce::File largest = folder.getChildFile ("largest.wav");
    bool ok = false;

    Fixtures()
    {
        folder.createDirectory();
        const auto smallBytes = makeWavBytes (bench::makeKick (24000, bench::hostRate), bench::hostRate, 24);
        ok = small.replaceWithData (smallBytes.getData(), smallBytes.getSize()) && bench::writeLargestSample (largest);
    }

    ~Fixtures() { folder.deleteRecursively(); }

    static Fixtures& get()
    {
        static Fixtures fixtures;
        return fixtures;
    }
};

// 8 voices sounding, every stage on, 48 kHz, 512-frame blocks, the editor taking every spectrum
// block.
void BM_ProcessBlock (benchmark::State& state)
{
    bench::SoundingProcessor sounding;
    if (! sounding.start (true, bench::blockFrames))
    {
        state.SkipWithError ("the sample did not load");
        return;
    }

    juce::AudioBuffer<float> buffer (2, bench::blockFrames);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        sounding.process (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    bench::reportPerFrame (state, bench::blockFrames);
    bench::reportRealTimeFactor (state, bench::blockFrames, bench::hostRate);
}

// processBlock with a note-on every few frames (the argument), every stage on: each note ends a
// run of the block forms, and runs of under four frames go frame by frame. Blocks with the
// notes and blocks without take turns; "ratio" is the median over the turns of the time with
// notes over the time without (which includes what the notes themselves cost: a voice start
// each, and the chokes they cause).
void BM_ProcessBlockDenseNotes (benchmark::State& state)
{
    bench::SoundingProcessor sounding;
    if (! sounding.start (true, bench::blockFrames))
    {
        state.SkipWithError ("the sample did not load");
        return;
    }

    juce::AudioBuffer<float> buffer (2, bench::blockFrames);
    juce::MidiBuffer notes, midi, none;
    for (int i = 0; i < bench::blockFrames; i += (int) state.range (0))
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), i);

    constexpr int blocksPerTurn = 8;
    std::vector<double> ratios, withNotes;
    ratios.reserve (1 << 16);
    withNotes.reserve (1 << 16);

    for (auto _ : state)
    {
        const auto start = Clock::now();
        for (int b = 0; b < blocksPerTurn; ++b)
        {
            midi = notes; // processBlock empties it
            sounding.process (buffer, midi);
        }
        const auto middle = Clock::now();
        for (int b = 0; b < blocksPerTurn; ++b)
        {
            midi = none;
            sounding.process (buffer, midi);
        }
        const auto end = Clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        const auto dense = std::chrono::duration<double> (middle - start).count();
        withNotes.push_back (dense);
        ratios.push_back (dense / std::chrono::duration<double> (end - middle).count());
    }

    state.counters["ratio"] = bench::median (ratios);
    state.counters["ns_per_frame"] = bench::median (withNotes) / (blocksPerTurn * bench::blockFrames) * 1.0e9;
}

// processBlock on the silent tail after one note, every stage on: the voice has ended and the
// filter, envelope and meter states decay towards zero, the meter's peak the slowest, reaching
// the smallest doubles after about seven minutes. On this processor an operation on a subnormal
// number costs many times a normal one, so a tail that decayed into that range would make a
// silent block dearer than a loud one. Each iteration plays the note, times the first second of
// the tail and a second after 500 s of it; "rise" is the late cost over the early one.
void BM_QuietTail (benchmark::State& state)
{
    bench::SoundingProcessor sounding;
    if (! sounding.start (true, bench::blockFrames))
    {
        state.SkipWithError ("the sample did not load");
        return;
    }

    auto& processor = *sounding.processor;
    auto& voices = KickProcessorTestAccess::voices (processor);
    juce::AudioBuffer<float> buffer (2, bench::blockFrames);
    juce::MidiBuffer midi, empty;
    constexpr int blocksPerSecond = (int) bench::hostRate / bench::blockFrames;
    double earlySeconds = 0.0, lateSeconds = 0.0;

    const auto play = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            processor.processBlock (buffer, empty);
            processor.spectrumFifo.readyFlag.store (false, std::memory_order_release);
        }
    };

    const auto timed = [&] (int blocks)
    {
        const auto start = Clock::now();
        play (blocks);
        return std::chrono::duration<double> (Clock::now() - start).count();
    };

    for (auto _ : state)
    {
        processor.prepareToPlay (bench::hostRate, bench::blockFrames);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        processor.processBlock (buffer, midi);

        while (std::any_of (voices.begin(), voices.end(), [] (const KickVoice& v)
                            { return v.active; }))
            play (1);

        earlySeconds += timed (blocksPerSecond);
        play (500 * blocksPerSecond);
        lateSeconds += timed (blocksPerSecond);
    }

    const auto frames = (double) state.iterations() * blocksPerSecond * bench::blockFrames;
    state.counters["early_ns_per_frame"] = earlySeconds / frames * 1.0e9;
    state.counters["late_ns_per_frame"] = lateSeconds / frames * 1.0e9;
    state.counters["rise"] = lateSeconds / earlySeconds;
}

// An audio thread that runs processBlock over and over and measures how long it is shut out:
// a block that failed its try-lock leaves the spectrum hand-off's write index where it was
// (a processed block of fewer than 4096 frames always moves it). For each run of failed blocks
// it records a lower bound, from the start of the first failed block to the end of the last
// one, and an upper bound, from the end of the processed block before the run to the start of
// the processed block after it. The lock was held for at least the first and at most the second.
class AudioThreadProbe
{
public:
    AudioThreadProbe (KickProcessor& p, std::chrono::microseconds pause) : processor (p), gap (pause)
    {
        thread = std::thread ([this]
                              { run(); });
        while (! running.load())
            std::this_thread::yield();
    }

    ~AudioThreadProbe()
    {
        stop.store (true);
        thread.join();
    }

    // Returns and clears the largest bounds seen since the last call, in seconds, and the
    // number of failed blocks.
    void take (double& lower, double& upper, int64_t& failedBlocks)
    {
        const juce::SpinLock::ScopedLockType lock (resultLock);
        lower = maxLower;
        upper = maxUpper;
        failedBlocks = failed;
        maxLower = maxUpper = 0.0;
        failed = 0;
    }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, bench::blockFrames), probeFrame (2, 1);
        juce::MidiBuffer midi;
        auto lastProcessedEnd = Clock::now();
        Clock::time_point runStart {}, runEnd {};
        int64_t runLength = 0;
        running.store (true);

        // One processBlock call; false when it found the lock taken.
        const auto process = [&] (juce::AudioBuffer<float>& buffer)
        {
            const auto before = processor.spectrumFifo.writeIndex;
            const auto t0 = Clock::now();
            processor.processBlock (buffer, midi);
            const auto t1 = Clock::now();
            processor.spectrumFifo.readyFlag.store (false);

            if (processor.spectrumFifo.writeIndex == before)
            {
                if (runLength++ == 0)
                    runStart = t0;
                runEnd = t1;
                return;
            }

            if (runLength > 0)
            {
                const auto lower = std::chrono::duration<double> (runEnd - runStart).count();
                const auto upper = std::chrono::duration<double> (t0 - lastProcessedEnd).count();
                const juce::SpinLock::ScopedLockType lock (resultLock);
                maxLower = juce::jmax (maxLower, lower);
                maxUpper = juce::jmax (maxUpper, upper);
                failed += runLength;
                runLength = 0;
            }

            lastProcessedEnd = t1;
        };

        while (! stop.load (std::memory_order_relaxed))
        {
            process (block);

            // The pause: one-frame blocks, which hold the lock for well under a microsecond,
            // so that the load rarely has to wait and the failed tries time the hold itself.
            const auto pauseStart = Clock::now();
            while (Clock::now() - pauseStart < gap)
                process (probeFrame);
        }
    }

    KickProcessor& processor;
    const std::chrono::microseconds gap;
    std::thread thread;
    std::atomic<bool> running { false }, stop { false };
    juce::SpinLock resultLock;
    double maxLower = 0.0, maxUpper = 0.0;
    int64_t failed = 0;
};

// First argument 0: a 0.5 s 24-bit stereo file (about 144 kB); 1: the 64 MiB, 10,000,000-frame
// file. Second argument: the probe's pause between 512-frame blocks in microseconds, spent on
// one-frame blocks. With 0 it processes back to back and the load nearly always has to wait
// for the lock; the framework's lock on Linux is a priority-inheritance mutex, which on release
// hands itself to the sleeping waiter, so the figure then includes the load thread's wake-up.
// With a pause the load mostly finds the lock free and the figure is the hold itself.
// The time is the whole loadSampleFile call; lock_held_* are the longest shut-out of the audio
// thread during the iteration's load, which must not grow with the file.
void BM_LoadSample (benchmark::State& state)
{
    auto& fixtures = Fixtures::get();
    if (! fixtures.ok)
    {
        state.SkipWithError ("could not write the fixture files");
        return;
    }

    const auto& file = state.range (0) == 0 ? fixtures.small : fixtures.largest;
    auto processor = makePreparedProcessor();
    processor->loadSampleFile (fixtures.small); // so that every load replaces a sample

    double lowerMax = 0.0, upperMax = 0.0;
    int64_t failedTotal = 0;
    bool allLoaded = true;

    {
        AudioThreadProbe probe (*processor, std::chrono::microseconds (state.range (1)));

        for (auto _ : state)
        {
            allLoaded = processor->loadSampleFile (file) && allLoaded;

            state.PauseTiming();
            double lower = 0.0, upper = 0.0;
            int64_t failed = 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (2)); // let the probe close its run
            probe.take (lower, upper, failed);
            lowerMax = juce::jmax (lowerMax, lower);
            upperMax = juce::jmax (upperMax, upper);
            failedTotal += failed;
            state.ResumeTiming();
        }
    }

    if (! allLoaded)
        state.SkipWithError ("a load failed");

    state.counters["file_MB"] = (double) file.getSize() / 1.0e6;
    state.counters["lock_held_min_us"] = lowerMax * 1.0e6;
    state.counters["lock_held_max_us"] = upperMax * 1.0e6;
    state.counters["silent_blocks"] = benchmark::Counter ((double) failedTotal, benchmark::Counter::kAvgIterations);
}

// Loading the longest kick as FLAC (30 s, 24-bit stereo at 48 kHz) from memory. Argument 0:
// the whole load; 1: only the inspection before it, which decodes the stream once to count
// what it holds, so the pair shows what that count adds to a load.
void BM_LoadFlac (benchmark::State& state)
{
    juce::FlacAudioFormat flac;
    const auto bytes = encodeAudio (flac, bench::makeKick (30 * 48000, bench::hostRate), bench::hostRate, 24);
    auto processor = makePreparedProcessor();
    bool ok = ! bytes.isEmpty();

    for (auto _ : state)
    {
        if (state.range (0) == 0)
            ok = processor->loadSampleFromMemory (bytes, "kick.flac", "/tmp/kick.flac") && ok;
        else
            ok = SampleFileGuards::inspect (bytes, 10000000).framesPresent == 30 * 48000 && ok;
    }

    if (! ok)
        state.SkipWithError ("the FLAC file did not load");

    state.counters["file_MB"] = (double) bytes.getSize() / 1.0e6;
}

struct LoadedLargest
{
    std::unique_ptr<KickProcessor> processor = makePreparedProcessor();
    bool ok = Fixtures::get().ok && processor->loadSampleFile (Fixtures::get().largest);
};

// getStateInformation with the 64 MiB sample loaded: about 89.5 million characters of text.
void BM_SaveState (benchmark::State& state)
{
    LoadedLargest loaded;
    if (! loaded.ok)
    {
        state.SkipWithError ("the largest sample did not load");
        return;
    }

    size_t stateBytes = 0;

    for (auto _ : state)
    {
        juce::MemoryBlock block;
        loaded.processor->getStateInformation (block);
        stateBytes = block.getSize();
        benchmark::DoNotOptimize (block.getData());
    }

    state.counters["state_MB"] = (double) stateBytes / 1.0e6;
}

// setStateInformation of that state into a processor that has the same sample loaded (a host
// reopening a project in a running instance): decoding the text and the audio, then the swap.
void BM_RestoreState (benchmark::State& state)
{
    LoadedLargest loaded;
    if (! loaded.ok)
    {
        state.SkipWithError ("the largest sample did not load");
        return;
    }

    juce::MemoryBlock block;
    loaded.processor->getStateInformation (block);
    const auto generation = loaded.processor->sampleGeneration.load();

    for (auto _ : state)
        loaded.processor->setStateInformation (block.getData(), (int) block.getSize());

    if (loaded.processor->sampleGeneration.load() - generation != (int) state.iterations()
        || loaded.processor->getCurrentSample() == nullptr
        || loaded.processor->getCurrentSample()->buffer.getNumSamples() != 10000000)
        state.SkipWithError ("a restore did not bring the sample back");

    state.counters["state_MB"] = (double) block.getSize() / 1.0e6;
}
} // namespace

BENCHMARK (BM_ProcessBlock);
BENCHMARK (BM_ProcessBlockDenseNotes)->ArgName ("frames_apart")->Arg (1)->Arg (4)->Arg (16);
BENCHMARK (BM_QuietTail)->Iterations (2)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadSample)->ArgsProduct ({ { 0, 1 }, { 0, 20 } })->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_LoadFlac)->Arg (0)->Arg (1)->Iterations (5)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SaveState)->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK (BM_RestoreState)->Iterations (3)->UseRealTime()->Unit (benchmark::kMillisecond);
