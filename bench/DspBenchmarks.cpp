// Per-frame cost of each DSP record, frame by frame and in the block form that processBlock
// runs, and of the whole chain frame by frame. Every iteration handles one 512-frame block, as
// the audio thread would; "ns_per_frame" is the figure to compare.

#include "BenchSupport.h"

#include "processor/OutputMeter.h"
#include "processor/SpectrumFifo.h"
#include "processor/StereoMonoStage.h"
#include "processor/ToneChain.h"

#include <array>

namespace
{
constexpr int sampleFrames = 96000; // 2 s at 48 kHz

struct Block
{
    std::array<float, bench::blockFrames> left {};
    std::array<float, bench::blockFrames> right {};
};

// Input blocks cut from a kick, cycled through so that the envelopes and filters see real
// material rather than a constant.
struct KickInput
{
    juce::AudioBuffer<float> kick = bench::makeKick (sampleFrames, bench::hostRate);
    int offset = 0;

    const float* left() const { return kick.getReadPointer (0, offset); }
    const float* right() const { return kick.getReadPointer (1, offset); }

    void next()
    {
        offset += bench::blockFrames;
        if (offset + bench::blockFrames > sampleFrames)
            offset = 0;
    }
};

// Two settings of every tone parameter, switched each block: the glides never settle.
ToneSettings toneSettings (bool alternate)
{
    ToneSettings s;
    s.eqOn = true;
    s.transientOn = true;
    s.attack = alternate ? 8.0 : 4.0;
    s.sustain = alternate ? -6.0 : -2.0;
    s.lowHz = alternate ? 60.0 : 90.0;
    s.lowDb = alternate ? 6.0 : 3.0;
    s.midHz = alternate ? 300.0 : 500.0;
    s.midDb = alternate ? -6.0 : -3.0;
    s.midQ = alternate ? 2.0 : 1.2;
    s.highHz = alternate ? 4000.0 : 7000.0;
    s.highDb = alternate ? 4.0 : 1.0;
    return s;
}

// Bass-mono on and width below 1, with targets that change each block so that the ramps and
// the cutoff glide keep running.
StereoSettings stereoSettings (bool alternate)
{
    StereoSettings s;
    s.stereoMono = alternate ? 55.0 : 40.0;
    s.bassMonoOn = true;
    s.bassMonoHz = alternate ? 180.0 : 110.0;
    return s;
}

// Argument: 0 renders frame by frame with renderVoices, 1 a block at a time with
// renderVoicesBlock, as processBlock does.
void BM_RenderVoices (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = bench::makeKick (sampleFrames, bench::hostRate);
    const auto* left = sample.getReadPointer (0);
    const auto* right = sample.getReadPointer (1);
    KickVoices voices {};
    bench::armVoices (voices);
    Block out;
    std::array<float, 2 * bench::blockFrames> mix {};

    for (auto _ : state)
    {
        bench::keepVoicesSounding (voices, sampleFrames, bench::blockFrames);

        if (state.range (0) == 0)
        {
            for (int i = 0; i < bench::blockFrames; ++i)
            {
                const auto frame = renderVoices (voices, left, right, sampleFrames);
                out.left[(size_t) i] = frame.left;
                out.right[(size_t) i] = frame.right;
            }

            benchmark::DoNotOptimize (out);
        }
        else
        {
            mix.fill (0.0f);
            renderVoicesBlock (voices, left, right, sampleFrames, mix.data(), bench::blockFrames);
            benchmark::DoNotOptimize (mix);
        }
    }

    bench::reportPerFrame (state, bench::blockFrames);
}

// Interleaved left/right frames of one block, for the block forms.
struct InterleavedBlock
{
    std::array<float, 2 * bench::blockFrames> frames {};

    void fill (const float* left, const float* right)
    {
        for (size_t i = 0; i < (size_t) bench::blockFrames; ++i)
        {
            frames[2 * i] = left[i];
            frames[2 * i + 1] = right[i];
        }
    }
};

// First argument: 0 frame by frame with processSample, 1 a block at a time with processBlock.
// Second: 0 with the targets changing every block, so that the glides never settle; 1 with
// them at rest; 2 at the neutral settings (both switches off, every gain 0 dB).
void BM_ToneChain (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    KickInput input;
    ToneChain chain;
    const auto settings = state.range (1);
    chain.prepare (bench::hostRate, settings == 2 ? ToneSettings {} : toneSettings (false));
    bool alternate = false;
    Block out;
    InterleavedBlock block;

    for (auto _ : state)
    {
        if (settings == 0)
        {
            alternate = ! alternate;
            chain.targetSettings = toneSettings (alternate);
        }

        const auto* left = input.left();
        const auto* right = input.right();

        if (state.range (0) == 0)
        {
            for (int i = 0; i < bench::blockFrames; ++i)
            {
                const auto frame = chain.processSample (left[i], right[i]);
                out.left[(size_t) i] = frame.left;
                out.right[(size_t) i] = frame.right;
            }

            benchmark::DoNotOptimize (out);
        }
        else
        {
            block.fill (left, right);
            chain.processBlock (block.frames.data(), bench::blockFrames);
            benchmark::DoNotOptimize (block);
        }

        input.next();
    }

    bench::reportPerFrame (state, bench::blockFrames);
}

// Argument: 0 frame by frame with processSample, 1 a block at a time with processBlock.
void BM_StereoMonoStage (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    KickInput input;
    StereoMonoStage stage;
    stage.prepare (bench::hostRate, stereoSettings (false));
    bool alternate = false;
    Block out;
    InterleavedBlock block;

    for (auto _ : state)
    {
        alternate = ! alternate;
        stage.setTargets (stereoSettings (alternate));
        const auto* left = input.left();
        const auto* right = input.right();

        if (state.range (0) == 0)
        {
            for (int i = 0; i < bench::blockFrames; ++i)
            {
                const auto frame = stage.processSample (left[i], right[i]);
                out.left[(size_t) i] = frame.left;
                out.right[(size_t) i] = frame.right;
            }

            benchmark::DoNotOptimize (out);
        }
        else
        {
            block.fill (left, right);
            stage.processBlock (block.frames.data(), bench::blockFrames);
            benchmark::DoNotOptimize (block);
        }

        input.next();
    }

    bench::reportPerFrame (state, bench::blockFrames);
}

// Argument: 0 frame by frame with process, 1 a block at a time with processBlock.
void BM_OutputMeter (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    KickInput input;
    OutputMeter meter;
    meter.prepare (bench::hostRate);
    InterleavedBlock block;

    for (auto _ : state)
    {
        const auto* left = input.left();
        const auto* right = input.right();

        if (state.range (0) == 0)
        {
            for (int i = 0; i < bench::blockFrames; ++i)
                meter.process (left[i], right[i]);
        }
        else
        {
            block.fill (left, right);
            meter.processBlock (block.frames.data(), bench::blockFrames);
        }

        benchmark::DoNotOptimize (meter);
        input.next();
    }

    bench::reportPerFrame (state, bench::blockFrames);
}

// Argument: 0 frame by frame with push, 1 a block at a time with pushBlock.
void BM_SpectrumPush (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    KickInput input;
    auto fifo = std::make_unique<SpectrumFifo>();
    InterleavedBlock block;

    for (auto _ : state)
    {
        const auto* left = input.left();
        const auto* right = input.right();

        if (state.range (0) == 0)
        {
            for (int i = 0; i < bench::blockFrames; ++i)
                fifo->push (left[i], right[i], bench::hostRate);
        }
        else
        {
            block.fill (left, right);
            fifo->pushBlock (block.frames.data(), bench::blockFrames, bench::hostRate);
        }

        // The editor takes every block, so each completed one is copied.
        fifo->readyFlag.store (false, std::memory_order_release);
        benchmark::DoNotOptimize (fifo->readyBlock);
        input.next();
    }

    bench::reportPerFrame (state, bench::blockFrames);
}

// The per-frame chain as processBlock ran it before it took blocks in runs: voices, tone chain,
// stereo stage, volume, output write, meter and spectrum hand-off, one frame at a time.
void BM_FrameChain (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = bench::makeKick (sampleFrames, bench::hostRate);
    const auto* sourceLeft = sample.getReadPointer (0);
    const auto* sourceRight = sample.getReadPointer (1);

    KickVoices voices {};
    bench::armVoices (voices);
    ToneChain chain;
    chain.prepare (bench::hostRate, toneSettings (false));
    StereoMonoStage stage;
    stage.prepare (bench::hostRate, stereoSettings (false));
    OutputMeter meter;
    meter.prepare (bench::hostRate);
    auto fifo = std::make_unique<SpectrumFifo>();
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain;
    gain.reset (bench::hostRate, 0.01);
    gain.setCurrentAndTargetValue (0.5f);

    bool alternate = false;
    int blockCount = 0;
    Block out;

    for (auto _ : state)
    {
        alternate = ! alternate;
        bench::keepVoicesSounding (voices, sampleFrames, bench::blockFrames);
        chain.targetSettings = toneSettings (alternate);
        stage.setTargets (stereoSettings (alternate));

        // A volume move now and then, so that the ramp's path is in the figure too.
        if ((++blockCount & 15) == 0)
            gain.setTargetValue (alternate ? 0.5f : 0.35f);

        for (int i = 0; i < bench::blockFrames; ++i)
        {
            auto frame = renderVoices (voices, sourceLeft, sourceRight, sampleFrames);
            frame = chain.processSample (frame.left, frame.right);
            frame = stage.processSample (frame.left, frame.right);

            const float g = gain.getNextValue();
            const float l = frame.left * g;
            const float r = frame.right * g;
            out.left[(size_t) i] = l;
            out.right[(size_t) i] = r;

            meter.process (l, r);
            fifo->push (l, r, bench::hostRate);
        }

        fifo->readyFlag.store (false, std::memory_order_release);
        benchmark::DoNotOptimize (out);
        benchmark::DoNotOptimize (meter);
    }

    bench::reportPerFrame (state, bench::blockFrames);
    bench::reportRealTimeFactor (state, bench::blockFrames, bench::hostRate);
}
} // namespace

BENCHMARK (BM_RenderVoices)->ArgName ("block")->Arg (0)->Arg (1);
BENCHMARK (BM_ToneChain)->ArgNames ({ "block", "settings" })->ArgsProduct ({ { 0, 1 }, { 0, 1, 2 } });
BENCHMARK (BM_StereoMonoStage)->ArgName ("block")->Arg (0)->Arg (1);
BENCHMARK (BM_OutputMeter)->ArgName ("block")->Arg (0)->Arg (1);
BENCHMARK (BM_SpectrumPush)->ArgName ("block")->Arg (0)->Arg (1);
BENCHMARK (BM_FrameChain);
