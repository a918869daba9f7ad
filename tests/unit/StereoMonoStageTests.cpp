/*
 * Checks a linear ramp and a stereo stage that splits each sample pair into mid and side, narrows
 * the side, and can high-pass it so that the bass turns mono. Helpers build settings, hand out
 * prepared stages, and give a measured side gain to hold against the theoretical one. Each stage
 * is prepared before it gets samples one at a time: prepare takes over its settings at once, while
 * changes through setTargets are reached gradually. Several tests also read the stage's ramps,
 * cutoff and filters, because some rules do not show in the output.
 */
#include "processor/LinearRamp.h"
#include "processor/StereoMonoStage.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

// stereoMono is a percentage: 0 keeps the full width, 100 gives mono, and 30 leaves a width of
// 0.7. Bass mono is off by default, so a test that passes one value sees the width alone.
StereoSettings stereo (double stereoMono, bool bassMonoOn = false, double bassMonoHz = 120.0)
{
    StereoSettings s;
    s.stereoMono = stereoMono;
    s.bassMonoOn = bassMonoOn;
    s.bassMonoHz = bassMonoHz;
    return s;
}

StereoMonoStage preparedStage (const StereoSettings& settings, double rate = 48000.0)
{
    StereoMonoStage stage;
    // After this the width and the bass mono mix stand at their settings with no ramp to wait for,
    // so tests can compare from the first sample.
    stage.prepare (rate, settings);
    return stage;
}

// Digital fourth-order Butterworth high-pass made by the bilinear transform with the corner prewarped.
double butterworthHighPassDb (double frequency, double cutoff, double rate)
{
    // A fourth-order response falls with the eighth power of the ratio in squared magnitude. At
    // the corner the ratio is 1, which gives -10 log10 (2) = -3.01 dB. The frequency must be above
    // zero, as its tangent is the divisor.
    const auto ratio = std::tan (pi * cutoff / rate) / std::tan (pi * frequency / rate);
    return -10.0 * std::log10 (1.0 + std::pow (ratio, 8.0));
}

// Feeds a left-only sine and measures the amplitude of the output side (L' - R') / 2 against the
// input side, by projecting the last second onto the sine and cosine.
double measuredSideGainDb (StereoMonoStage& stage, double frequency, double rate = 48000.0)
{
    // Two seconds pass unmeasured so that the filters' start-up has died away. The one-second
    // window then holds a whole number of cycles for each whole-number frequency used here, which
    // keeps the sine and cosine projections apart.
    const auto settle = (int) (2.0 * rate);
    const auto measure = (int) rate;
    double inPhase = 0.0, quadrature = 0.0;

    for (int n = 0; n < settle + measure; ++n)
    {
        const auto phase = 2.0 * pi * frequency * n / rate;
        // With the right channel at zero the input side is a sine of amplitude 0.5, the reference
        // in the final division. The stage keeps its filter state, so callers pass a fresh one for
        // each measurement.
        const auto out = stage.processSample ((float) std::sin (phase), 0.0f);

        if (n >= settle)
        {
            const auto side = ((double) out.left - (double) out.right) * 0.5;
            inPhase += side * std::sin (phase);
            quadrature += side * std::cos (phase);
        }
    }

    // Combining both projections makes the result independent of the filter's phase shift. An
    // unchanged side of 0.5 x sine sums to 0.25 x measure, which the factor turns back into 0.5,
    // or 0 dB.
    const auto amplitude = 2.0 / measure * std::sqrt (inPhase * inPhase + quadrature * quadrature);
    return 20.0 * std::log10 (amplitude / 0.5);
}

float noiseSample (std::mt19937& generator)
{
    return std::uniform_real_distribution<float> (-1.0f, 1.0f) (generator);
}
}

TEST (LinearRamp, RestartsOnlyWhenTheTargetChangesAndLandsExactly)
{
    LinearRamp ramp;
    // The step count must be set before the first target, because setTarget works out the step
    // from it: from 0 to 1 in three steps is 1/3 each.
    ramp.steps = 3;
    ramp.setTarget (1.0);

    ramp.advance();
    EXPECT_NEAR (ramp.current, 1.0 / 3.0, 1e-15);
    ramp.advance();
    ramp.setTarget (1.0); // unchanged: the running ramp goes on
    ramp.advance();
    EXPECT_EQ (ramp.current, 1.0);
    EXPECT_EQ (ramp.remaining, 0);

    ramp.advance(); // standing still
    EXPECT_EQ (ramp.current, 1.0);

    ramp.setTarget (0.0);
    ramp.advance();
    ramp.setTarget (0.1); // changed half-way: a full new ramp from where it stands
    EXPECT_EQ (ramp.remaining, 3);
    // One step down from 1 left the ramp at 2/3, so the new step is (0.1 - 0.667) / 3, about
    // -0.189.
    EXPECT_NEAR (ramp.step, (0.1 - 2.0 / 3.0) / 3.0, 1e-15);

    for (int i = 0; i < 3; ++i)
        ramp.advance();

    // Exact equality matters: a sum of rounded steps could miss the target by a bit, and the
    // stage's bit-exact path depends on a ramp ending on its very target.
    EXPECT_EQ (ramp.current, 0.1);

    // A NaN target never compares equal, so each NaN restarts the ramp.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    ramp.setTarget (nan);
    ramp.advance();
    EXPECT_EQ (ramp.remaining, 2);
    ramp.setTarget (nan);
    EXPECT_EQ (ramp.remaining, 3);
}

TEST (StereoMonoStage, NarrowsALeftOnlySignalTowardsMono)
{
    juce::ScopedNoDenormals noDenormals;

    struct Row
    {
        double stereoMono, leftShare, rightShare;
    };

    // A left-only input has mid and side of L / 2 each, so with a width w the outputs are L x (1 +
    // w) / 2 and L x (1 - w) / 2. At 50, w is 0.5 and the shares are 0.75 and 0.25. Settings of
    // 150 and -20 are clamped and must act as 100 and 0.
    const Row rows[] = {
        { 0.0, 1.0, 0.0 },
        { 50.0, 0.75, 0.25 },
        { 100.0, 0.5, 0.5 },
        { 150.0, 0.5, 0.5 },
        { -20.0, 1.0, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.stereoMono);
        auto stage = preparedStage (stereo (row.stereoMono));
        std::mt19937 generator (7);

        for (int n = 0; n < 2000; ++n)
        {
            const auto left = noiseSample (generator);
            const auto out = stage.processSample (left, 0.0f);
            ASSERT_FLOAT_EQ (out.left, (float) (row.leftShare * left));
            ASSERT_FLOAT_EQ (out.right, (float) (row.rightShare * left));
        }
    }
}

TEST (StereoMonoStage, WidthRampTakes20MillisecondsAndRestartsFromWhereItStands)
{
    juce::ScopedNoDenormals noDenormals;
    auto stage = preparedStage (stereo (0.0));
    // 20 ms at 48 kHz are 48000 x 0.02 = 960 steps.
    EXPECT_EQ (stage.width.steps, 960);

    // With L = 1 and R = 0 the left output is 0.5 + width / 2.
    const auto widthNow = [&stage]
    {
        // Reading the width costs a sample, so each call also moves the ramp on by one.
        const auto out = stage.processSample (1.0f, 0.0f);
        return 2.0 * (double) out.left - 1.0;
    };

    stage.setTargets (stereo (100.0));

    for (int n = 1; n <= 480; ++n)
    {
        const auto w = widthNow();
        // The ramp advances before the sample is scaled, so the first sample already has a width
        // of 1 - 1/960. The tolerance covers the rounding of the float output.
        ASSERT_NEAR (w, 1.0 - n / 960.0, 1e-6) << "sample " << n;

        // This falls at a width of 0.75, in the middle of the ramp, where a restart would flatten
        // the slope from the next sample on.
        if (n == 240)
            stage.setTargets (stereo (100.0)); // the same setting again must not restart anything
    }

    // Back to stereo half-way: a new full-length ramp from 0.5 up to 1.
    stage.setTargets (stereo (0.0));

    // The loop ends at 959 samples with the width at 1 - 0.5/960, which leaves the landing on 1 to
    // the next sample.
    for (int n = 1; n < 960; ++n)
    {
        const auto w = widthNow();
        ASSERT_NEAR (w, 0.5 + 0.5 * n / 960.0, 1e-6) << "sample " << n;
        ASSERT_LT (stage.width.current, 1.0);
    }

    // The 960th sample completes the ramp and must itself come out untouched, bit for bit.
    EXPECT_EQ (stage.processSample (0.3f, -0.7f).left, 0.3f);
    EXPECT_EQ (stage.width.current, 1.0);

    // Other rates: trunc (rate x 20 ms), with the 8 kHz floor.
    EXPECT_EQ (preparedStage (stereo (0.0), 44100.0).width.steps, 882);
    EXPECT_EQ (preparedStage (stereo (0.0), 1000.0).bassMonoMix.steps, 160);
    EXPECT_EQ (preparedStage (stereo (0.0), std::numeric_limits<double>::quiet_NaN()).sampleRate, 8000.0);
}

TEST (StereoMonoStage, BassMonoHighPassesTheSideAsAFourthOrderButterworth)
{
    juce::ScopedNoDenormals noDenormals;

    struct Row
    {
        double bassMonoHz, probe, effectiveCutoff;
    };

    const Row rows[] = {
        { 120.0, 30.0, 120.0 },
        { 120.0, 60.0, 120.0 },
        { 120.0, 120.0, 120.0 },
        { 120.0, 1000.0, 120.0 },
        { 10.0, 20.0, 20.0 },
        { 1000.0, 500.0, 500.0 },
        { 1000.0, 250.0, 500.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "set " << row.bassMonoHz << " Hz, probe " << row.probe << " Hz");
        // With stereoMono at 0 the width is 1, so the high-pass alone changes the side's level.
        auto stage = preparedStage (stereo (0.0, true, row.bassMonoHz));
        // The cutoff is held between 20 and 500 Hz: a setting of 10 works as 20, and 1000 as 500.
        EXPECT_EQ (stage.cutoff, row.effectiveCutoff);

        EXPECT_NEAR (measuredSideGainDb (stage, row.probe), butterworthHighPassDb (row.probe, row.effectiveCutoff, 48000.0), 0.02);
    }

    // Hand-checked anchors: -3 dB at the corner, two octaves below it 8 x 6 dB down.
    auto atCorner = preparedStage (stereo (0.0, true, 120.0));
    EXPECT_NEAR (measuredSideGainDb (atCorner, 120.0), -3.01, 0.02);
    auto farBelow = preparedStage (stereo (0.0, true, 120.0));
    // At a quarter of the corner the ratio is about 4, and 10 log10 (1 + 4^8) is 48.2 dB.
    EXPECT_NEAR (measuredSideGainDb (farBelow, 30.0), -48.2, 0.3);
    auto farAbove = preparedStage (stereo (0.0, true, 120.0));
    EXPECT_NEAR (measuredSideGainDb (farAbove, 1000.0), 0.0, 0.01);

    // Far below the cutoff both channels carry the mid, L / 2.
    auto stage = preparedStage (stereo (0.0, true, 120.0));

    for (int n = 0; n < 96000; ++n)
    {
        const auto left = (float) std::sin (2.0 * pi * 30.0 * n / 48000.0);
        const auto out = stage.processSample (left, 0.0f);

        if (n > 48000)
        {
            // A side of 0.5 lowered by 48.2 dB is still about 0.002, and each channel may be that
            // far from the mid. The tolerance sits just above it.
            ASSERT_NEAR (out.left, 0.5f * left, 0.0025f);
            ASSERT_NEAR (out.right, 0.5f * left, 0.0025f);
        }
    }
}

TEST (StereoMonoStage, CutoffGlidesToItsClampedTarget)
{
    juce::ScopedNoDenormals noDenormals;
    auto stage = preparedStage (stereo (0.0, true, 120.0));

    stage.setTargets (stereo (0.0, true, 1000.0));
    EXPECT_EQ (stage.cutoffTarget, 500.0);

    // This is a copy, while the reference in the loop shows the live coefficients. Two references
    // would compare equal at each sample.
    auto previous = stage.sideFilter1.coefficients;

    for (int n = 1; n <= 960; ++n)
    {
        stage.processSample (0.0f, 0.0f);
        const auto& now = stage.sideFilter1.coefficients;
        const auto changed = now.b0 != previous.b0 || now.a1 != previous.a1 || now.a2 != previous.a2;
        // The coefficients are recalculated once in 32 samples and must stay the same in between.
        ASSERT_EQ (changed, n % 32 == 0) << "sample " << n;
        previous = now;
    }

    // Unlike the width, the cutoff approaches its target exponentially. 960 samples are one time
    // constant of 20 ms, so about 140 of the 380 Hz remain and the cutoff stands near 360 Hz.
    EXPECT_NEAR (stage.cutoff, 500.0 - 380.0 * std::exp (-1.0), 0.5);

    stage.setTargets (stereo (0.0, true, 10.0));
    EXPECT_EQ (stage.cutoffTarget, 20.0);
}

TEST (StereoMonoStage, MonoInputPassesUnchangedWithBassMonoOn)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto stereoMono : { 0.0, 40.0, 100.0 })
    {
        SCOPED_TRACE (stereoMono);
        auto stage = preparedStage (stereo (stereoMono, true, 300.0));
        std::mt19937 generator (8);

        for (int n = 0; n < 4000; ++n)
        {
            const auto x = noiseSample (generator);
            // Equal channels give a side of exactly zero and a mid of exactly x, so neither the
            // width nor the filters have anything to change.
            const auto out = stage.processSample (x, x);
            ASSERT_EQ (out.left, x);
            ASSERT_EQ (out.right, x);
        }

        // Exact zeros mean that no rounding residue of the mid has entered the side filters.
        EXPECT_EQ (stage.sideFilter1.z1[0], 0.0);
        EXPECT_EQ (stage.sideFilter2.z2[0], 0.0);
    }
}

TEST (StereoMonoStage, FullWidthWithoutBassMonoIsBitExact)
{
    juce::ScopedNoDenormals noDenormals;
    std::mt19937 generator (9);

    const auto expectBitExact = [&generator] (StereoMonoStage& stage)
    {
        for (int n = 0; n < 4000; ++n)
        {
            // Values whose mid and side do not round-trip through (mid + side, mid - side).
            const auto left = noiseSample (generator) * 1.0e3f;
            const auto right = noiseSample (generator) * 1.0e-3f;
            const auto out = stage.processSample (left, right);
            ASSERT_EQ (out.left, left);
            ASSERT_EQ (out.right, right);
        }
    };

    auto prepared = preparedStage (stereo (0.0, false, 120.0));
    expectBitExact (prepared);

    // Also once ramps back to full width and off have ended.
    auto returning = preparedStage (stereo (100.0, true, 120.0));
    returning.setTargets (stereo (0.0, false, 120.0));

    // 960 samples end both ramps, the width on exactly 1 and the bass mono mix on exactly 0.
    // Stopping a rounding error short of either would keep the processing active and break the
    // exact comparison.
    for (int n = 0; n < 960; ++n)
        returning.processSample (0.25f, -0.5f);

    expectBitExact (returning);
}

TEST (StereoMonoStage, SideFiltersKeepRunningWhileBypassed)
{
    juce::ScopedNoDenormals noDenormals;

    // One stage runs with bass mono off and switches it on; the other had it on all along.
    auto switched = preparedStage (stereo (0.0, false, 120.0));
    // Both stages use 120 Hz, so their coefficients agree and only the mix differs.
    auto alwaysOn = preparedStage (stereo (0.0, true, 120.0));
    std::mt19937 generator (10);

    for (int n = 0; n < 20000; ++n)
    {
        if (n == 10000)
            switched.setTargets (stereo (0.0, true, 120.0));

        const auto left = noiseSample (generator);
        const auto right = noiseSample (generator);
        const auto a = switched.processSample (left, right);
        const auto b = alwaysOn.processSample (left, right);

        // Once the switch-on ramp has ended the two must agree: the filters were warm.
        if (n >= 10960)
        {
            // The switch comes at 10000 and its ramp takes 960 samples. Exact equality then needs
            // identical filter memory, which the switched stage has only if its filters were fed
            // the side from the first sample.
            ASSERT_EQ (a.left, b.left) << "sample " << n;
            ASSERT_EQ (a.right, b.right) << "sample " << n;
        }
    }
}

TEST (StereoMonoStage, ResetClearsFilterMemoryButKeepsTheImage)
{
    juce::ScopedNoDenormals noDenormals;
    const auto settings = stereo (30.0, true, 200.0);

    auto used = preparedStage (settings);
    std::mt19937 generator (11);

    // The noise only has to fill the filter memory. Its output is not compared, so it does not
    // matter which channel gets which draw.
    for (int n = 0; n < 5000; ++n)
        used.processSample (noiseSample (generator), noiseSample (generator));

    used.reset();
    EXPECT_EQ (used.width.current, 0.7);
    EXPECT_EQ (used.bassMonoMix.current, 1.0);

    // After the reset it behaves as a freshly prepared stage: same image, no old side tail.
    auto fresh = preparedStage (settings);

    for (int n = 0; n < 2000; ++n)
    {
        // After the single impulse the input is silent, so the output is filter tail alone and any
        // memory left from the noise would show as a difference.
        const auto x = n == 0 ? 1.0f : 0.0f;
        const auto a = used.processSample (x, 0.0f);
        const auto b = fresh.processSample (x, 0.0f);
        ASSERT_EQ (a.left, b.left) << "sample " << n;
        ASSERT_EQ (a.right, b.right) << "sample " << n;
    }
}
