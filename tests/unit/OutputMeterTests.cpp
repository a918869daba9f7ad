/*
 * Drives an OutputMeter frame by frame and reads its public fields, so that its ballistics can be
 * compared with closed formulas. prepare turns a sample rate into two per-frame decay factors,
 * process folds one stereo frame into the levels, and reset empties the levels but leaves the
 * factors alone. Most checks on decay therefore depend on prepare having run first; the last test
 * shows what happens without a usable rate.
 */
#include "processor/OutputMeter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (OutputMeter, CoefficientsFollowTheRate)
{
    OutputMeter meter;
    meter.prepare (48000.0);

    // 300 ms and 600 ms time constants at 48 kHz.
    EXPECT_NEAR (meter.rmsCoeff, 0.9999306, 1.0e-7);
    // The factor is exp (-1 / (rate * time)): 0.6 s at 48 kHz is 28800 frames, and exp (-1 /
    // 28800) is about 1 - 0.0000347.
    EXPECT_NEAR (meter.peakDecay, 0.9999653, 1.0e-7);
}

TEST (OutputMeter, PeakFallsByEEvery600msWhileMaxPeakHolds)
{
    juce::ScopedNoDenormals noDenormals;
    OutputMeter meter;
    meter.prepare (48000.0);

    meter.process (0.5f, -0.25f);
    // Peaks rise at once and drop the sign. Both inputs are exact in binary, so plain equality
    // holds.
    EXPECT_EQ (meter.peakL, 0.5);
    EXPECT_EQ (meter.peakR, 0.25);

    // 28800 frames are exactly one peak time constant at 48 kHz, so 0.5 should shrink to 0.5 / e,
    // about 0.184.
    for (int i = 0; i < 28800; ++i)
        meter.process (0.0f, 0.0f);

    EXPECT_NEAR (meter.peakL, 0.5 * std::exp (-1.0), 1.0e-6);
    EXPECT_NEAR (meter.peakR, 0.25 * std::exp (-1.0), 1.0e-6);
    EXPECT_EQ (meter.maxPeak, 0.5);
    EXPECT_FALSE (meter.clip);

    // A lower hit does not lift a peak that is still above it.
    meter.process (0.1f, 0.0f);
    // The peak still decays during this frame, by about 0.184 * 0.0000347 = 0.0000064, hence a
    // wider tolerance than above.
    EXPECT_NEAR (meter.peakL, 0.5 * std::exp (-1.0), 1.0e-5);
    EXPECT_EQ (meter.maxPeak, 0.5);
}

TEST (OutputMeter, RmsSettlesOnTheSignalLevel)
{
    juce::ScopedNoDenormals noDenormals;
    OutputMeter meter;
    meter.prepare (48000.0);

    // 3 s = 10 time constants of a 997 Hz full-scale sine on the left, half-scale DC on the right.
    for (int i = 0; i < 144000; ++i)
        meter.process ((float) std::sin (juce::MathConstants<double>::twoPi * 997.0 * i / 48000.0), 0.5f);

    EXPECT_NEAR (meter.rmsL, std::sqrt (0.5), 1.0e-3);
    // After ten time constants the mean square still lacks exp (-10), about 0.000045 of its final
    // 0.25, which leaves the root some 0.00001 below 0.5.
    EXPECT_NEAR (meter.rmsR, 0.5, 1.0e-4);
    EXPECT_NEAR (meter.peakL, 1.0, 0.01);
    EXPECT_EQ (meter.peakR, 0.5);
}

TEST (OutputMeter, FullScaleSetsClipOnEitherChannel)
{
    struct Case
    {
        float left;
        float right;
        bool clip;
    };

    // The threshold is inclusive and looks at the magnitude: exactly 1 clips with either sign,
    // 0.999 does not.
    const Case cases[] = {
        { 1.0f, 0.0f, true },
        { -1.0f, 0.0f, true },
        { 0.0f, 1.0f, true },
        { 0.0f, -1.0f, true },
        { 0.999f, -0.999f, false },
        { 1.5f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.left << ", " << c.right);
        OutputMeter meter;
        meter.prepare (48000.0);
        meter.process (c.left, c.right);

        // Sticky through the silence that follows.
        for (int i = 0; i < 1000; ++i)
            meter.process (0.0f, 0.0f);

        EXPECT_EQ (meter.clip, c.clip);
        // Exact equality also proves that the maximum did not decay during the 1000 silent frames.
        EXPECT_EQ (meter.maxPeak, std::max (std::abs ((double) c.left), std::abs ((double) c.right)));
    }
}

TEST (OutputMeter, ResetClearsLevelsButKeepsBallistics)
{
    juce::ScopedNoDenormals noDenormals;
    OutputMeter meter;
    meter.prepare (44100.0);
    const auto rmsCoeff = meter.rmsCoeff;
    const auto peakDecay = meter.peakDecay;

    for (int i = 0; i < 100; ++i)
        meter.process (1.0f, -0.5f);

    meter.reset();
    EXPECT_EQ (meter.peakL, 0.0);
    EXPECT_EQ (meter.peakR, 0.0);
    EXPECT_EQ (meter.rmsL, 0.0);
    EXPECT_EQ (meter.rmsR, 0.0);
    EXPECT_EQ (meter.maxPeak, 0.0);
    EXPECT_EQ (meter.meanSqL, 0.0);
    EXPECT_EQ (meter.meanSqR, 0.0);
    EXPECT_FALSE (meter.clip);
    EXPECT_EQ (meter.rmsCoeff, rmsCoeff);
    EXPECT_EQ (meter.peakDecay, peakDecay);

    // Still decaying as before: the first frame after a reset starts the average from 0.
    meter.process (0.5f, 0.0f);
    EXPECT_EQ (meter.peakL, 0.5);
    // From a mean of 0, one frame leaves (1 - rmsCoeff) * 0.25, whose root is 0.5 * sqrt (1 -
    // rmsCoeff).
    EXPECT_NEAR (meter.rmsL, 0.5 * std::sqrt (1.0 - rmsCoeff), 1.0e-12);

    // Preparing again clears the meter too.
    meter.prepare (48000.0);
    EXPECT_EQ (meter.peakL, 0.0);
    EXPECT_EQ (meter.meanSqL, 0.0);
    EXPECT_EQ (meter.maxPeak, 0.0);
}

TEST (OutputMeter, WithoutARateItFollowsTheLastFrame)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        OutputMeter meter;
        meter.rmsCoeff = 0.5; // stale values that prepare must replace
        meter.peakDecay = 0.5;
        meter.prepare (rate);
        EXPECT_EQ (meter.rmsCoeff, 0.0);
        EXPECT_EQ (meter.peakDecay, 0.0);

        meter.process (0.5f, -0.25f);
        meter.process (0.125f, 0.0f);
        // Factors of 0 keep nothing of the frame before: 0.5 gives way to 0.125 at once, while
        // maxPeak still holds 0.5.
        EXPECT_EQ (meter.peakL, 0.125);
        EXPECT_EQ (meter.rmsL, 0.125);
        EXPECT_EQ (meter.peakR, 0.0);
        EXPECT_EQ (meter.rmsR, 0.0);
        EXPECT_EQ (meter.maxPeak, 0.5);
    }

    // An unprepared meter behaves the same way.
    OutputMeter unprepared;
    unprepared.process (0.5f, 0.5f);
    unprepared.process (0.25f, 0.25f);
    EXPECT_EQ (unprepared.peakL, 0.25);
    EXPECT_EQ (unprepared.rmsR, 0.25);
}
