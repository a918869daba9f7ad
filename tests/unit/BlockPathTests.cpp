// The block forms that processBlock runs against the per-frame functions they stand for:
// renderVoicesBlock against renderVoices, and each stage's processBlock against its
// processSample, on the same state. Bit for bit, except the shaper's gain goal while it moves,
// which may differ in the last places and is held to 1e-6 at full scale.

#include "processor/KickVoice.h"
#include "processor/OutputMeter.h"
#include "processor/PowerOfTen.h"
#include "processor/SpectrumFifo.h"
#include "processor/StereoMonoStage.h"
#include "processor/ToneChain.h"
#include "support/AudioFileBytes.h"
#include "support/KickProcessorTestAccess.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
// Comparing bits is stricter than == in one way and looser in another: -0 and +0 count as
// different, while a NaN equals a NaN with the same bits.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    // Copying the bytes is the defined way to read a float as an integer; a pointer cast would
    // break the aliasing rules.
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// The argument's type picks the overload, so both sides of a comparison need the same type: the
// bits of 1.0f and of 1.0 are different numbers.
std::uint64_t bitsOf (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Inactive voices are compared in full too, so a stale position in a silent voice counts as a
// difference. A field added to KickVoice goes unchecked until it is listed here.
bool sameVoice (const KickVoice& a, const KickVoice& b)
{
    return a.active == b.active && bitsOf (a.position) == bitsOf (b.position) && bitsOf (a.increment) == bitsOf (b.increment)
           && a.age == b.age && a.length == b.length && a.fadeOutSamples == b.fadeOutSamples && a.fadeInSamples == b.fadeInSamples
           && a.chokeRemaining == b.chokeRemaining && a.chokeLength == b.chokeLength && bitsOf (a.gain) == bitsOf (b.gain);
}

// Random block lengths, mostly short so that block edges fall everywhere, now and then long.
int nextBlockLength (std::mt19937& random)
{
    // One draw in ten picks the long range. The result is at least 1, so a loop that advances by
    // it comes to an end; callers cut it to the frames they have left.
    return std::uniform_int_distribution<int> (0, 9) (random) == 0 ? std::uniform_int_distribution<int> (100, 700) (random)
                                                                   : std::uniform_int_distribution<int> (1, 40) (random);
}

// Left and right of a kick-like burst every 6000 frames, with silence between, so that the
// envelopes rise, fall and rest.
std::vector<float> kickFrames (int numFrames, unsigned seed)
{
    // The seed fixes the noise, so a failing frame number can be reproduced by running the test
    // again.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> frames ((size_t) numFrames * 2);

    for (int i = 0; i < numFrames; ++i)
    {
        // Place within the 6000-frame cycle: 4000 frames of decaying sine, then 2000 of exact
        // zeros. Frame 13000 has t = 1000, where the envelope is 0.9 * exp(-1.11), about 0.3. With
        // the noise added, a sample stays below 0.95 in magnitude.
        const auto t = i % 6000;
        const auto body = t < 4000 ? 0.9 * std::exp (-t / 900.0) * std::sin (0.015 * t) : 0.0;
        // Left and right each draw their own noise, so right is not merely left times 0.8 and the
        // channels keep a real difference for the stereo stage to work on.
        frames[(size_t) i * 2] = (float) body + (t < 4000 ? noise (random) : 0.0f);
        frames[(size_t) i * 2 + 1] = (float) (body * 0.8) - (t < 4000 ? noise (random) : 0.0f);
    }

    return frames;
}
} // namespace

//==============================================================================
// The voices' run as processBlock makes it, between note events, against frame by frame.
TEST (BlockPath, VoicesMatchFrameByFrameRendering)
{
    // The seed picks the case through its remainders, and 60 seeds go five times through the 12
    // combinations of the remainders by 3 and 4. An even seed gives a mono sample and a rate of
    // 48000 or 96000, an odd one stereo at 44100 or 22050. Seed 7, for example, is stereo at 22050
    // with a long sample and eight voices already playing.
    for (unsigned seed = 1; seed <= 60; ++seed)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        std::mt19937 random (seed);
        const auto channels = seed % 2 == 0 ? 1 : 2;
        // A sample of 2 to 60 frames brings voices to its end soon after they start, so reading
        // near the last frame is exercised often.
        const auto frameCount = seed % 3 == 0 ? std::uniform_int_distribution<int> (2, 60) (random)
                                              : std::uniform_int_distribution<int> (200, 6000) (random);
        const double sampleRates[] = { 48000.0, 44100.0, 96000.0, 22050.0 };
        const auto sampleRate = sampleRates[seed % 4];

        std::vector<float> left ((size_t) frameCount), right ((size_t) frameCount);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        for (int i = 0; i < frameCount; ++i)
        {
            left[(size_t) i] = value (random);
            right[(size_t) i] = value (random);
        }

        // A null right pointer is how a one-channel sample is passed, here as in referenceBlock.
        const auto* rightData = channels == 2 ? right.data() : nullptr;
        KickVoices literal {}, block {};

        // Every third seed starts with all eight voices playing steadily, as no note pattern
        // can leave them (each note chokes the others): the fast path's main case.
        if (seed % 3 == 1)
        {
            for (size_t v = 0; v < literal.size(); ++v)
            {
                auto& voice = literal[v];
                // These voices bypass startVoice, so the fields have to agree with each other by
                // hand: length is above age, and position lies inside the sample. An age below 14
                // puts the voice in its fade-in, and a fadeOutSamples larger than the frames left
                // puts it in its fade-out.
                voice.active = true;
                voice.increment = std::uniform_real_distribution<double> (0.2, 3.0) (random);
                voice.position = std::uniform_real_distribution<double> (0.0, frameCount) (random);
                voice.age = std::uniform_int_distribution<int> (0, 40) (random);
                voice.length = voice.age + std::uniform_int_distribution<int> (1, 20000) (random);
                voice.fadeInSamples = 14;
                voice.fadeOutSamples = std::uniform_int_distribution<int> (1, 960) (random);
                voice.gain = value (random);
            }
            // Copied rather than drawn again, because a second pass through the generator would
            // give the block voices other values.
            block = literal;
        }

        // Notes at random frames, sometimes several in one frame.
        std::vector<int> noteFrames;
        for (int n = 0; n < 25; ++n)
            noteFrames.push_back (std::uniform_int_distribution<int> (0, 5999) (random));
        // Doubles one entry, so that each seed has at least one frame where two notes start,
        // whatever the draws gave.
        noteFrames.push_back (noteFrames.back());
        std::sort (noteFrames.begin(), noteFrames.end());

        VoiceSettings settings;
        // The generator comes by value, so calls given equally seeded generators draw the same
        // notes. The settings object is shared between the calls, but the four fields set here are
        // rewritten before each startVoice.
        const auto startNotes = [&] (KickVoices& voices, int frame, std::mt19937 noteRandom)
        {
            for (auto f : noteFrames)
            {
                // Only notes exactly on the given frame start. None is missed, because the loop
                // below ends a run at the next note, which makes each note frame the first frame
                // of a run.
                if (f != frame)
                    continue;

                settings.start = std::uniform_real_distribution<double> (0.0, 40.0) (noteRandom);
                settings.length = std::uniform_real_distribution<double> (1.0, 600.0) (noteRandom);
                settings.fade = std::uniform_real_distribution<double> (1.0, 300.0) (noteRandom);
                settings.pitch = std::uniform_real_distribution<double> (-24.0, 24.0) (noteRandom);
                startVoice (voices, settings, sampleRate, frameCount, 48000.0, std::uniform_int_distribution<int> (-12, 12) (noteRandom), 0.8f);
            }
        };

        std::vector<float> mix;
        int frame = 0;

        while (frame < 6000)
        {
            // A run ends at the next note or earlier, as processBlock's do.
            auto end = std::min (6000, frame + nextBlockLength (random));
            // With frame 100, a drawn end of 140 and notes at 120 and 130, end drops to 120 and
            // stays there, as 130 is no longer below it. A note at frame 100 itself does not
            // shorten the run; it has its start at the top of it.
            for (auto f : noteFrames)
                if (f > frame && f < end)
                    end = f;

            // One seed serves both calls, which keeps the two sets of voices on identical notes
            // while the next run gets new ones.
            const auto noteSeed = random();
            startNotes (literal, frame, std::mt19937 (noteSeed));
            startNotes (block, frame, std::mt19937 (noteSeed));

            // Starting from zeros leaves just this run's voices in the mix, whether the renderer
            // writes its frames or adds to them.
            mix.assign ((size_t) (end - frame) * 2, 0.0f);
            renderVoicesBlock (block, left.data(), rightData, frameCount, mix.data(), end - frame);

            for (int i = frame; i < end; ++i)
            {
                // This call takes no frame number: the voices hold their own place and move on
                // with each call. It must therefore run exactly once per frame, in order.
                const auto expected = renderVoices (literal, left.data(), rightData, frameCount);
                const auto k = (size_t) (i - frame) * 2;
                ASSERT_EQ (bitsOf (mix[k]), bitsOf (expected.left)) << "frame " << i;
                ASSERT_EQ (bitsOf (mix[k + 1]), bitsOf (expected.right)) << "frame " << i;
            }

            // Equal output does not prove equal state, since a voice that is silent now can differ
            // and be heard later. Checking after each run names the run in which the voices
            // parted.
            for (size_t v = 0; v < literal.size(); ++v)
                ASSERT_TRUE (sameVoice (block[v], literal[v])) << "voice " << v << " after frame " << end;

            frame = end;
        }
    }
}

//==============================================================================
TEST (BlockPath, PowerOfTenIsWithinAFewUnitsInTheLastPlaceOfStdPow)
{
    auto worst = 0.0;

    for (int i = -400000; i <= 400000; ++i)
    {
        // Computed from the integer each time, so rounding errors do not pile up over the 800001
        // steps from -4 to 4.
        const auto x = i * 1.0e-5;
        const auto expected = std::pow (10.0, x);
        // The error is relative, because the results run from 0.0001 to 10000 and an absolute
        // bound would say little about the small ones. The limit below is about 1.8e-15.
        worst = std::max (worst, std::abs (powerOfTen (x) - expected) / expected);
    }

    EXPECT_LT (worst, 8.0 * std::numeric_limits<double>::epsilon());
    // The bound above would let 1 plus one epsilon pass. An exponent of zero, with either sign,
    // has to give exactly 1.
    EXPECT_EQ (powerOfTen (0.0), 1.0);
    EXPECT_EQ (powerOfTen (-0.0), 1.0);

    // Beyond +-4 and for what is not a number, it is std::pow itself.
    for (const auto x : { 4.5, -17.0, 308.0, -400.0, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (bitsOf (powerOfTen (x)), bitsOf (std::pow (10.0, x))) << x;
    // A NaN gets isnan instead of a bit comparison, because the sign and payload of a NaN result
    // are not fixed.
    EXPECT_TRUE (std::isnan (powerOfTen (std::numeric_limits<double>::quiet_NaN())));
}

//==============================================================================
namespace
{
// Fields not named here, and midQ apart, keep the defaults of ToneSettings, so rows of the table
// differ only in what they spell out.
ToneSettings toneSettings (bool eqOn, bool transientOn, double attack, double sustain, double lowDb, double midDb, double highDb)
{
    ToneSettings s;
    s.eqOn = eqOn;
    s.transientOn = transientOn;
    s.attack = attack;
    s.sustain = sustain;
    s.lowDb = lowDb;
    s.midDb = midDb;
    s.midQ = 2.5;
    s.highDb = highDb;
    return s;
}

// The tone chain's state that decides what comes next, to the bit (NaNs included).
bool sameState (const ToneChain& a, const ToneChain& b)
{
    // Values are compared through bitsOf because the row with an infinity fills the filters with
    // NaNs, which == would call unequal even when they match. coefficientCounter is not part of
    // this; the processor test compares it separately.
    auto same = bitsOf (a.transientGain) == bitsOf (b.transientGain) && bitsOf (a.fastEnvelope) == bitsOf (b.fastEnvelope)
                && bitsOf (a.slowEnvelope) == bitsOf (b.slowEnvelope) && bitsOf (a.eqMix) == bitsOf (b.eqMix)
                && bitsOf (a.transientMix) == bitsOf (b.transientMix);

    for (size_t band = 0; band < a.bands.size(); ++band)
        for (size_t c = 0; c < 2; ++c)
            same = same && bitsOf (a.bands[band].z1[c]) == bitsOf (b.bands[band].z1[c]) && bitsOf (a.bands[band].z2[c]) == bitsOf (b.bands[band].z2[c]);

    return same;
}

// The five scalar differences are added up, then the largest filter difference is taken if it is
// greater. The sum is never below one of its parts, so a limit on the result holds for each value.
// It can be stricter: three differences of 4e-10 give 1.2e-9 and miss a limit of 1e-9.
double largestStateDifference (const ToneChain& a, const ToneChain& b)
{
    auto largest = std::abs (a.transientGain - b.transientGain) + std::abs (a.fastEnvelope - b.fastEnvelope)
                   + std::abs (a.slowEnvelope - b.slowEnvelope) + std::abs (a.eqMix - b.eqMix) + std::abs (a.transientMix - b.transientMix);

    for (size_t band = 0; band < a.bands.size(); ++band)
        for (size_t c = 0; c < 2; ++c)
            largest = std::max ({ largest, std::abs (a.bands[band].z1[c] - b.bands[band].z1[c]), std::abs (a.bands[band].z2[c] - b.bands[band].z2[c]) });

    return largest;
}
} // namespace

// Two chains get the same input and the same target changes, one in blocks of random length, the
// other frame by frame. Each row states how closely they must agree.
TEST (BlockPath, ToneChainMatchesProcessSample)
{
    juce::ScopedNoDenormals noDenormals;

    struct Row
    {
        const char* what;
        ToneSettings first, second; // the targets swap between these every few blocks
        // With exactOutput each sample must match to the bit; without it only the 1e-6 limit at
        // the end applies. exactState chooses in the same way between sameState and a limit of
        // 1e-9.
        bool exactOutput, exactState;
    };

    // The state is exact where the shaper's gain goal never moves from frame to frame; the
    // output also where the shaper is off, so that its gain is 1 whatever the goal.
    const Row rows[] = {
        { "neutral", toneSettings (false, false, 0, 0, 0, 0, 0), toneSettings (false, false, 0, 0, 0, 0, 0), true, true },
        { "neutral, input with -0 and an infinity", toneSettings (false, false, 0, 0, 0, 0, 0), toneSettings (false, false, 0, 0, 0, 0, 0), true, true },
        { "EQ on, flat shaper", toneSettings (true, true, 0, 0, 9, -6, 4), toneSettings (true, true, 0, 0, 9, -6, 4), true, true },
        { "EQ gliding, shaper off", toneSettings (true, false, 6, -4, 12, -9, 6), toneSettings (false, false, 3, -2, -6, 5, -3), true, false },
        { "shaper on, in silence", toneSettings (false, true, 6, -12, 0, 0, 0), toneSettings (false, true, 6, -12, 0, 0, 0), true, true },
        { "shaper switching", toneSettings (false, true, 6, -4, 0, 0, 0), toneSettings (false, false, 6, -4, 0, 0, 0), false, false },
        { "shaper on, attack at 0 dB", toneSettings (false, true, 0, -12, 0, 0, 0), toneSettings (false, true, 0, -12, 0, 0, 0), false, false },
        { "every stage on", toneSettings (true, true, 6, -4, 4, -5, 3), toneSettings (true, true, 6, -4, 4, -5, 3), false, false },
        { "every stage on, gliding and switching", toneSettings (true, true, 9, -8, 12, -9, 6), toneSettings (false, true, -3, 5, -6, 5, -3), false, false },
    };

    const auto kick = kickFrames (48000, 3);
    const std::vector<float> silence (kick.size(), 0.0f);

    // A -0 leaves the chain as +0, and an infinity turns the filter states into NaNs for good.
    auto unusual = kick;
    // Samples are interleaved, so 2 * 1000 + 1 is the right one of frame 1000 and 2 * 1001 the
    // left one of frame 1001. The infinity comes at frame 40000, which leaves the frames before it
    // to be compared with finite filter states.
    unusual[2 * 1000 + 1] = -0.0f;
    unusual[2 * 1001] = -0.0f;
    unusual[2 * 40000] = std::numeric_limits<float>::infinity();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto what = std::string (row.what);
        // The row's text selects its input: "silence" gives zeros, "-0" gives the unusual frames,
        // anything else the plain kick. Rewording a row can therefore change what it tests.
        const auto& input = what.find ("silence") != std::string::npos ? silence : (what.find ("-0") != std::string::npos ? unusual : kick);
        ToneChain literal, block;
        literal.prepare (48000.0, row.first);
        block.prepare (48000.0, row.first);
        // Seeded afresh for each row, so the rows share the same block edges and their failures
        // can be compared by frame.
        std::mt19937 random (11);
        // The block form works in place on this copy; the untouched input is what the frame form
        // reads afterwards.
        auto output = input;
        auto largestError = 0.0;
        int blockCount = 0;

        for (int frame = 0; frame < 48000;)
        {
            // Both chains change targets before the same frame. Block 7 gives 7 / 7 = 1, odd, so
            // second applies; block 14 returns to first, block 21 to second.
            if (++blockCount % 7 == 0)
                literal.targetSettings = block.targetSettings = (blockCount / 7) % 2 == 0 ? row.first : row.second;

            const auto count = std::min (48000 - frame, nextBlockLength (random));
            block.processBlock (output.data() + 2 * frame, count);

            for (int i = frame; i < frame + count; ++i)
            {
                const auto expected = literal.processSample (input[(size_t) i * 2], input[(size_t) i * 2 + 1]);
                const float actual[] = { output[(size_t) i * 2], output[(size_t) i * 2 + 1] };

                if (row.exactOutput)
                {
                    ASSERT_EQ (bitsOf (actual[0]), bitsOf (expected.left)) << "frame " << i;
                    ASSERT_EQ (bitsOf (actual[1]), bitsOf (expected.right)) << "frame " << i;
                }

                // After the infinity the differences are NaN. A comparison with NaN is false, so
                // std::max keeps the earlier largestError and the final check stays meaningful;
                // those frames are covered by the bit comparison above.
                largestError = std::max ({ largestError, std::abs ((double) actual[0] - expected.left), std::abs ((double) actual[1] - expected.right) });
            }

            // State is compared at block ends only, the one moment when both chains have taken in
            // the same frames.
            if (row.exactState)
                ASSERT_TRUE (sameState (block, literal)) << "after frame " << frame + count;
            else
                ASSERT_LE (largestStateDifference (block, literal), 1.0e-9) << "after frame " << frame + count;
            frame += count;
        }

        // 1e-6 of full scale is -120 dB. For rows with exactOutput this adds nothing, as their
        // bits already matched.
        EXPECT_LE (largestError, 1.0e-6);
    }
}

//==============================================================================
namespace
{
// A stereoMono of 0 leaves the full stereo width, which is why the pass-through row below uses it.
StereoSettings stereoSettings (double stereoMono, bool bassMonoOn, double bassMonoHz)
{
    StereoSettings s;
    s.stereoMono = stereoMono;
    s.bassMonoOn = bassMonoOn;
    s.bassMonoHz = bassMonoHz;
    return s;
}
} // namespace

// Unlike the tone chain, this stage has no tolerance in any row: output, ramp and cutoff must
// match to the bit even while they move.
TEST (BlockPath, StereoStageMatchesProcessSample)
{
    juce::ScopedNoDenormals noDenormals;

    struct Row
    {
        const char* what;
        StereoSettings first, second;
    };

    const Row rows[] = {
        { "full width, bass-mono off: passed through", stereoSettings (0, false, 120), stereoSettings (0, false, 120) },
        { "width and bass-mono at rest", stereoSettings (40, true, 150), stereoSettings (40, true, 150) },
        { "ramps restarting and the cutoff gliding", stereoSettings (0, false, 60), stereoSettings (70, true, 400) },
        { "bass-mono switching at a fixed width", stereoSettings (30, false, 120), stereoSettings (30, true, 120) },
    };

    const auto input = kickFrames (24000, 5);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        StereoMonoStage literal, block;
        literal.prepare (48000.0, row.first);
        block.prepare (48000.0, row.first);
        std::mt19937 random (13);
        auto output = input;
        int blockCount = 0;

        for (int frame = 0; frame < 24000;)
        {
            // Changes every few blocks, often in the middle of a ramp.
            if (++blockCount % 5 == 0)
            {
                // Block 5 takes second, block 10 first, and so on. In the rows whose two settings
                // are equal, setTargets still runs with unchanged values, so both forms must also
                // agree on a repeated target.
                const auto& next = (blockCount / 5) % 2 == 0 ? row.first : row.second;
                literal.setTargets (next);
                block.setTargets (next);
            }

            const auto count = std::min (24000 - frame, nextBlockLength (random));
            block.processBlock (output.data() + 2 * frame, count);

            for (int i = frame; i < frame + count; ++i)
            {
                const auto expected = literal.processSample (input[(size_t) i * 2], input[(size_t) i * 2 + 1]);
                ASSERT_EQ (bitsOf (output[(size_t) i * 2]), bitsOf (expected.left)) << "frame " << i;
                ASSERT_EQ (bitsOf (output[(size_t) i * 2 + 1]), bitsOf (expected.right)) << "frame " << i;
            }

            // A ramp or counter that is one step off need not show in this block's output, so the
            // state that carries over is compared as well.
            ASSERT_EQ (bitsOf (block.cutoff), bitsOf (literal.cutoff));
            ASSERT_EQ (bitsOf (block.width.current), bitsOf (literal.width.current));
            ASSERT_EQ (block.width.remaining, literal.width.remaining);
            ASSERT_EQ (block.coefficientCounter, literal.coefficientCounter);
            frame += count;
        }
    }
}

//==============================================================================
TEST (BlockPath, OutputMeterMatchesProcess)
{
    // Full scale and beyond for the clip flag, and a NaN and an infinity, whose handling the
    // comparisons' argument order decides.
    auto input = kickFrames (30000, 7);
    // The left sample of frame 700 and the right one of frame 9001 reach full scale, the second on
    // the negative side. kickFrames alone stays below 0.95. The NaN and the infinity come later,
    // so plain peaks are compared first.
    input[2 * 700] = 1.0f;
    input[2 * 9001 + 1] = -1.25f;
    input[2 * 15000] = std::numeric_limits<float>::quiet_NaN();
    input[2 * 20000 + 1] = std::numeric_limits<float>::infinity();

    // A rate of 0 has no sensible time constant, yet both forms must still arrive at the same
    // values.
    for (const auto rate : { 48000.0, 0.0 })
    {
        SCOPED_TRACE (rate);
        OutputMeter literal, block;
        literal.prepare (rate);
        block.prepare (rate);
        std::mt19937 random (17);

        for (int frame = 0; frame < 30000;)
        {
            const auto count = std::min (30000 - frame, nextBlockLength (random));
            block.processBlock (input.data() + 2 * frame, count);

            // Metering returns no frames, so both forms can read the one buffer and no copy is
            // needed.
            for (int i = frame; i < frame + count; ++i)
                literal.process (input[(size_t) i * 2], input[(size_t) i * 2 + 1]);

            // The list compiles only while these seven members share one type. They are compared
            // by bits, because once the NaN is in the running means == would fail on equal meters.
            for (const auto member : { &OutputMeter::peakL, &OutputMeter::peakR, &OutputMeter::rmsL, &OutputMeter::rmsR, &OutputMeter::maxPeak, &OutputMeter::meanSqL, &OutputMeter::meanSqR })
                ASSERT_EQ (bitsOf (block.*member), bitsOf (literal.*member)) << "after frame " << frame + count;
            ASSERT_EQ (block.clip, literal.clip) << "after frame " << frame + count;
            frame += count;
        }
    }
}

// After each block the two fifos must agree on the half-filled storage as well as on the finished
// block that waits for the reader.
TEST (BlockPath, SpectrumPushBlockMatchesPush)
{
    auto literal = std::make_unique<SpectrumFifo>();
    auto block = std::make_unique<SpectrumFifo>();
    const auto input = kickFrames (40000, 9);
    std::mt19937 random (19);
    SpectrumFifo::Block taken;
    double takenRate = 0.0;
    int blockCount = 0;

    for (int frame = 0; frame < 40000;)
    {
        const auto count = std::min (40000 - frame, nextBlockLength (random));
        // The rate changes every 25 blocks: blocks 0 to 24 use 48000, 25 to 49 use 44100. A change
        // can fall while the fifo is partly filled, so the rate stored with a finished block is
        // compared too.
        const auto rate = blockCount++ % 50 < 25 ? 48000.0 : 44100.0;
        block->pushBlock (input.data() + 2 * frame, count, rate);

        for (int i = frame; i < frame + count; ++i)
            literal->push (input[(size_t) i * 2], input[(size_t) i * 2 + 1], rate);

        ASSERT_EQ (block->writeIndex, literal->writeIndex);
        ASSERT_EQ (block->readyFlag.load(), literal->readyFlag.load());
        // Plain == is enough for the contents here, since these frames hold no NaN.
        ASSERT_EQ (block->fifo, literal->fifo);
        ASSERT_EQ (block->readyBlock, literal->readyBlock);
        ASSERT_EQ (block->readySampleRate, literal->readySampleRate);

        // The reader comes now and then, so that completed blocks are both taken and dropped.
        if (blockCount % 9 == 0)
        {
            // Both pulls write to the same variables and the second overwrites the first. Nothing
            // is lost, as readyBlock and its rate were compared just above; the pulls only keep
            // the two readers in step.
            literal->pull (taken, takenRate);
            block->pull (taken, takenRate);
        }

        frame += count;
    }
}

//==============================================================================
namespace
{
using Access = KickProcessorTestAccess;

// processBlock as the per-frame functions have it, for a block without requests on a processor
// with a sample: each event served at its frame, then renderVoices and each stage's
// processSample on one frame at a time.
void referenceBlock (KickProcessor& p, juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    auto& voices = Access::voices (p);
    auto& tone = Access::toneChain (p);
    auto& stereo = Access::stereoStage (p);
    auto& gain = Access::outputGain (p);
    // Used without a null check: the caller must have loaded a sample, as playingProcessor does.
    const auto sample = p.getCurrentSample();
    const auto frameCount = sample->buffer.getNumSamples();
    const auto* left = sample->buffer.getReadPointer (0);
    const auto* right = sample->buffer.getNumChannels() > 1 ? sample->buffer.getReadPointer (1) : nullptr;
    const auto hostRate = p.getSampleRate();

    // Settings are read once, before the first event, so notes at different frames of a block
    // share them.
    const auto settings = p.readVoiceSettings();
    tone.targetSettings = p.readToneSettings();
    stereo.setTargets (p.readStereoSettings());
    gain.setTargetValue (juce::Decibels::decibelsToGain (p.parameters.getRawParameterValue ("gain")->load()));
    buffer.clear();
    auto event = midi.cbegin();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The iterator moves on across frames, so each event is served once and those on one frame
        // in the order of the buffer. An event at or past the block's length is never reached, and
        // a block of 0 frames serves none.
        for (; event != midi.cend() && (*event).samplePosition <= i; ++event)
        {
            const auto message = (*event).getMessage();

            // By default isNoteOn is false for velocity 0, which MIDI treats as a note-off, so
            // such a note starts nothing here. Note 60 plays with an offset of 0, note 72 with 12.
            if (message.isNoteOn())
                startVoice (voices, settings, sample->sampleRate, frameCount, hostRate, message.getNoteNumber() - 60, message.getFloatVelocity());
            else if (message.isAllNotesOff() || message.isAllSoundOff())
            {
                // Voices, filters and envelopes start over, but the gain ramp, the meter and the
                // spectrum carry on.
                resetVoices (voices);
                tone.reset();
                stereo.reset();
            }
        }

        auto frame = renderVoices (voices, left, right, frameCount);
        frame = tone.processSample (frame.left, frame.right);
        frame = stereo.processSample (frame.left, frame.right);

        // Taken once per frame and used for both channels. A call per channel would run the ramp
        // at twice its speed and give left and right different gains.
        const auto g = gain.getNextValue();
        auto l = frame.left * g;
        auto r = frame.right * g;

        if (buffer.getNumChannels() == 1)
        {
            // Both variables take the mean, so the meter and the spectrum below also get the mono
            // signal that is heard, after the gain.
            l = r = (l + r) * 0.5f;
            buffer.setSample (0, i, l);
        }
        else
        {
            buffer.setSample (0, i, l);
            buffer.setSample (1, i, r);
        }

        Access::outputMeter (p).process (l, r);
        p.spectrumFifo.push (l, r, hostRate);
    }
}

// Takes the value in the parameter's own units, such as -12 for a gain in dB, and converts it to
// the 0 to 1 range that hosts use. The id must exist, as the pointer is used unchecked.
void setParameter (KickProcessor& p, const char* id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The middle case has the shaper switched on with attack and sustain at 0, so its gain goal stands
// still and bit-exact results can be asked for.
enum class Stages
{
    neutral,
    allButAMovingShaper,
    all
};

std::unique_ptr<KickProcessor> playingProcessor (const juce::MemoryBlock& wav, Stages stages)
{
    auto p = std::make_unique<KickProcessor>();
    // prepareToPlay does not store the rate in the base class; this call does, and referenceBlock
    // reads it back through getSampleRate.
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return a processor.
    EXPECT_TRUE (p->loadSampleFromMemory (wav, "kick.wav", "/samples/kick.wav"));
    setParameter (*p, "length", 300.0f);

    if (stages == Stages::neutral)
        return p;

    // Naming std::pair in the first entry fixes the type of the list, so the others can be plain
    // braces.
    for (const auto& [id, value] : { std::pair { "eqOn", 1.0f }, { "lowDb", 5.0f }, { "midDb", -4.0f }, { "highDb", 3.0f }, { "transientOn", 1.0f }, { "stereoMono", 35.0f }, { "bassMonoOn", 1.0f }, { "velocity", 1.0f } })
        setParameter (*p, id, value);

    setParameter (*p, "attack", stages == Stages::all ? 6.0f : 0.0f);
    setParameter (*p, "sustain", stages == Stages::all ? -5.0f : 0.0f);
    // Runs again after the setters, since the first call saw the parameters before they were
    // changed.
    p->prepareToPlay (48000.0, 512);
    return p;
}
} // namespace

TEST (BlockPath, ProcessBlockMatchesTheFrameByFrameChain)
{
    juce::ScopedNoDenormals noDenormals;

    const auto frames = kickFrames (20000, 21);
    juce::AudioBuffer<float> audio (2, 20000);
    for (int i = 0; i < 20000; ++i)
    {
        audio.setSample (0, i, frames[(size_t) i * 2]);
        audio.setSample (1, i, frames[(size_t) i * 2 + 1]);
    }
    const auto wav = makeWavBytes (audio, 48000.0);

    struct Row
    {
        const char* what;
        Stages stages;
        int outputChannels;
    };

    const Row rows[] = {
        { "neutral settings", Stages::neutral, 2 },
        { "every stage on, shaper flat", Stages::allButAMovingShaper, 2 },
        { "mono output", Stages::allButAMovingShaper, 1 },
        { "every stage on, shaper moving", Stages::all, 2 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // Each side needs a processor of its own, built by the same steps, because voices, ramps
        // and filters live in it and move on with each block.
        auto fast = playingProcessor (wav, row.stages);
        auto reference = playingProcessor (wav, row.stages);
        const auto exact = row.stages != Stages::all;
        std::mt19937 random (23);
        auto largestError = 0.0;

        for (int blockIndex = 0; blockIndex < 120; ++blockIndex)
        {
            // The processors were prepared for 512 frames, so the list has shorter blocks, an
            // empty one and one eight times as long. The 120 blocks go through it 20 times.
            const int sizes[] = { 512, 64, 1, 333, 0, 4096 };
            const auto numFrames = sizes[blockIndex % 6];

            // Notes at random frames, now and then several in one frame or all eight voices'
            // worth and one more, an all-notes-off, and events the block ignores.
            juce::MidiBuffer midi;
            const auto notes = std::uniform_int_distribution<int> (0, blockIndex % 10 == 3 ? 9 : 2) (random);
            // The max keeps the range valid for the empty block, where numFrames - 1 would put the
            // upper end below the lower.
            const auto sameFrame = std::uniform_int_distribution<int> (0, std::max (0, numFrames - 1)) (random);
            for (int n = 0; n < notes; ++n)
            {
                // Positions reach up to numFrames + 5, so some notes lie past the end and both
                // sides must pass over them. Velocity 0 can be drawn too, which also starts no
                // voice.
                const auto position = blockIndex % 10 == 3 ? sameFrame : std::uniform_int_distribution<int> (0, std::max (0, numFrames + 5)) (random);
                midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, std::uniform_int_distribution<int> (36, 84) (random), (juce::uint8) std::uniform_int_distribution<int> (0, 127) (random)), position);
            }
            // Placed mid-block, so voices are cut off between frames of one block and later notes
            // can start again after the reset.
            if (blockIndex % 17 == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (3), numFrames / 2);
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), std::max (0, numFrames - 1));

            if (blockIndex % 13 == 7)
            {
                // The change comes every 13 blocks, an odd step, so the two volumes take turns:
                // block 7 sets -1.5, block 20 sets -12. The gain ramp therefore gets a new goal
                // each time.
                const auto volume = blockIndex % 2 == 0 ? -12.0f : -1.5f;
                setParameter (*fast, "gain", volume);
                setParameter (*reference, "gain", volume);
            }

            // New buffers hold unspecified samples, so the result must not depend on what was in
            // them.
            juce::AudioBuffer<float> fastOut (row.outputChannels, numFrames), referenceOut (row.outputChannels, numFrames);
            // processBlock takes a buffer it may alter, so it gets a copy and the reference reads
            // the original events.
            auto fastMidi = midi;
            fast->processBlock (fastOut, fastMidi);
            referenceBlock (*reference, referenceOut, midi);

            for (int c = 0; c < row.outputChannels; ++c)
                for (int i = 0; i < numFrames; ++i)
                {
                    const auto actual = fastOut.getSample (c, i);
                    const auto expected = referenceOut.getSample (c, i);
                    if (exact)
                    {
                        ASSERT_EQ (bitsOf (actual), bitsOf (expected)) << "block " << blockIndex << ", channel " << c << ", frame " << i;
                    }

                    largestError = std::max (largestError, std::abs ((double) actual - expected));
                }

            // Compared to the bit in each row, even with the shaper moving, because the voices
            // come before the tone chain and do not depend on it.
            for (size_t v = 0; v < numKickVoices; ++v)
                ASSERT_TRUE (sameVoice (Access::voices (*fast)[v], Access::voices (*reference)[v])) << "block " << blockIndex << ", voice " << v;

            ASSERT_EQ (fast->spectrumFifo.writeIndex, reference->spectrumFifo.writeIndex);
            // No reader runs in this test. Clearing the flag stands in for one, so that the next
            // full block is taken up rather than dropped.
            fast->spectrumFifo.readyFlag.store (false);
            reference->spectrumFifo.readyFlag.store (false);

            if (exact)
            {
                // With the shaper moving, the tolerance reaches whatever comes after the tone
                // chain, so state, meter and spectrum contents are compared only in the exact
                // rows.
                ASSERT_TRUE (sameState (Access::toneChain (*fast), Access::toneChain (*reference)));
                ASSERT_EQ (Access::toneChain (*fast).coefficientCounter, Access::toneChain (*reference).coefficientCounter);
                const auto& a = Access::outputMeter (*fast);
                const auto& b = Access::outputMeter (*reference);
                ASSERT_EQ (bitsOf (a.peakL), bitsOf (b.peakL));
                ASSERT_EQ (bitsOf (a.rmsR), bitsOf (b.rmsR));
                ASSERT_EQ (bitsOf (a.maxPeak), bitsOf (b.maxPeak));
                ASSERT_EQ (fast->spectrumFifo.fifo, reference->spectrumFifo.fifo);
            }
        }

        EXPECT_LE (largestError, 1.0e-6);
    }
}
