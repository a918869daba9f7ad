// processBlock against the framework's plain sampler: a juce::Synthesiser with eight
// juce::SamplerVoices (linear interpolation and an ADSR, no EQ, shaper or stereo stage) playing
// the same kick with the same eight notes, block size and rate. The two run in turns inside one
// loop, so that both see the same load on this shared machine; "ratio" is the median over the
// turns of processBlock's time over the sampler's, and is the figure to quote.

#include "BenchSupport.h"

#include <chrono>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Each turn renders this many frames on each side.
constexpr int framesPerTurn = 4096;

struct PeerSampler
{
    juce::Synthesiser synth;

    explicit PeerSampler (const juce::AudioBuffer<float>& kick)
    {
        const auto bytes = makeWavBytes (kick, bench::hostRate, 32);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));

        juce::BigInteger allNotes;
        allNotes.setRange (0, 128, true);

        // The voices' own 14-frame fade-in, and no release: a note ends at the sample's end.
        synth.addSound (new juce::SamplerSound ("kick", *reader, allNotes, 60, 14.0 / bench::hostRate, 0.0, 10.0));

        for (int v = 0; v < numKickVoices; ++v)
            synth.addVoice (new juce::SamplerVoice());

        synth.setCurrentPlaybackSampleRate (bench::hostRate);
    }

    // The pattern's notes that no voice is playing start again at the block's first frame, so
    // that all eight keep sounding, as the processor's do.
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        midi.clear();

        for (int v = 0; v < numKickVoices; ++v)
        {
            const auto note = bench::patternNote (v);
            bool playing = false;

            for (int i = 0; i < synth.getNumVoices(); ++i)
                playing = playing || synth.getVoice (i)->getCurrentlyPlayingNote() == note;

            if (! playing)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.7f), 0);
        }

        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, buffer.getNumSamples());
    }
};

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// First argument: frames per host block (512 or 64). Second: 1 with every stage on, 0 with the
// default (neutral) settings.
void BM_ProcessBlockVsSampler (benchmark::State& state)
{
    const auto blockFrames = (int) state.range (0);
    bench::SoundingProcessor sounding;
    if (! sounding.start (state.range (1) != 0, blockFrames))
    {
        state.SkipWithError ("the sample did not load");
        return;
    }

    PeerSampler peer (sounding.kick);
    juce::AudioBuffer<float> ours (2, blockFrames), theirs (2, blockFrames);
    juce::MidiBuffer ourMidi, theirMidi;
    const int blocksPerTurn = framesPerTurn / blockFrames;

    // Per turn, so that a turn that another process interrupted stands out and the medians
    // leave it aside.
    std::vector<double> ourTurns, theirTurns, ratios;
    ourTurns.reserve (1 << 16);
    theirTurns.reserve (1 << 16);

    for (auto _ : state)
    {
        const auto ourStart = Clock::now();
        for (int b = 0; b < blocksPerTurn; ++b)
        {
            sounding.process (ours, ourMidi);
            benchmark::DoNotOptimize (ours.getReadPointer (0));
        }
        const auto ourSeconds = secondsSince (ourStart);

        const auto theirStart = Clock::now();
        for (int b = 0; b < blocksPerTurn; ++b)
        {
            peer.process (theirs, theirMidi);
            benchmark::DoNotOptimize (theirs.getReadPointer (0));
        }
        const auto theirSeconds = secondsSince (theirStart);
        benchmark::ClobberMemory();

        ourTurns.push_back (ourSeconds);
        theirTurns.push_back (theirSeconds);
    }

    for (size_t i = 0; i < ourTurns.size(); ++i)
        ratios.push_back (ourTurns[i] / theirTurns[i]);

    state.counters["ratio"] = bench::median (ratios);
    state.counters["ns_per_frame"] = bench::median (ourTurns) / framesPerTurn * 1.0e9;
    state.counters["peer_ns_per_frame"] = bench::median (theirTurns) / framesPerTurn * 1.0e9;
}
} // namespace

BENCHMARK (BM_ProcessBlockVsSampler)->ArgNames ({ "frames", "stages" })->ArgsProduct ({ { 512, 64 }, { 1, 0 } });
