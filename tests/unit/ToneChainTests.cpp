/*
 * Checks a chain that shapes transients and equalises stereo samples in three bands. Tests prepare
 * a chain and feed it one sample pair at a time: prepare adopts the settings at once, whereas
 * values written to targetSettings are approached as samples are processed. Besides the output,
 * tests read the mixes, smoothed settings and band coefficients to follow that approach. Helpers
 * supply a signal with silence, a burst and noise, and a set of settings in which both parts are
 * active.
 */
#include "processor/ToneChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "support/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>

namespace
{

bool sameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    // The comparison is exact, so even the smallest recalculated difference counts as a change.
    // The test of the 32-sample steps relies on this.
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

double toGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

// A kick-like test signal: silence, a decaying burst, then noise.
float testSignal (int n, int channel, std::mt19937& generator)
{
    // Random numbers are drawn only from sample 4000 on, so silence and burst leave the generator
    // untouched. In the burst, channel shifts the phase by one radian, which makes left and right
    // differ.
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);

    if (n < 200)
        return 0.0f;

    if (n < 4000)
        return (float) (0.9 * std::exp (-(n - 200) / 800.0) * std::sin (0.02 * n + channel));

    return 0.5f * distribution (generator);
}

ToneSettings shapedAndEqualised()
{
    // Each gain is well away from 0 dB, so a part that runs when it should not leaves a mark. The
    // frequencies keep their defaults, and tests that need a particular one set it themselves.
    ToneSettings s;
    s.eqOn = true;
    s.transientOn = true;
    s.attack = 6.0;
    s.sustain = -6.0;
    s.lowDb = 12.0;
    s.midDb = -9.0;
    s.midQ = 3.0;
    s.highDb = 6.0;
    return s;
}
}

TEST (ToneChain, NeutralSettingsPassTheInputThroughExactly)
{
    juce::ScopedNoDenormals noDenormals;

    auto bothOffButExtreme = shapedAndEqualised();
    bothOffButExtreme.eqOn = false;
    bothOffButExtreme.transientOn = false;
    bothOffButExtreme.attack = 12.0;
    bothOffButExtreme.sustain = -12.0;

    ToneSettings eqFlat;
    eqFlat.eqOn = true;

    ToneSettings shaperFlat;
    shaperFlat.transientOn = true;

    ToneSettings bothFlat;
    bothFlat.eqOn = true;
    bothFlat.transientOn = true;

    const std::pair<const char*, ToneSettings> rows[] = {
        { "both switches off, other settings far from neutral", bothOffButExtreme },
        { "EQ on at 0 dB", eqFlat },
        { "shaper on at 0 / 0 dB", shaperFlat },
        { "both on, all flat", bothFlat },
    };

    for (const auto& [what, settings] : rows)
    {
        SCOPED_TRACE (what);
        ToneChain chain;
        chain.prepare (48000.0, settings);
        std::mt19937 generator (5);

        // 9600 samples take in the silence, the whole burst and 5600 samples of noise.
        for (int n = 0; n < 9600; ++n)
        {
            // Two separate statements fix the order of the draws, left before right. Inside one
            // argument list C++ would leave that order open.
            const auto left = testSignal (n, 0, generator);
            const auto right = testSignal (n, 1, generator);
            const auto out = chain.processSample (left, right);
            ASSERT_EQ (out.left, left) << "sample " << n;
            ASSERT_EQ (out.right, right) << "sample " << n;
        }
    }
}

TEST (ToneChain, ShaperSettlesAtTheSustainGainOnASteadyLevel)
{
    juce::ScopedNoDenormals noDenormals;

    ToneSettings settings;
    settings.transientOn = true;
    settings.attack = 0.0;
    settings.sustain = -12.0;

    ToneChain chain;
    chain.prepare (48000.0, settings);

    StereoFrame out;

    // After one second at a constant level no onset is left, so the sustain gain alone remains.
    // -12 dB is a factor of 0.251189, applied alike to both channels with the sign kept.
    for (int n = 0; n < 48000; ++n)
        out = chain.processSample (0.5f, -0.5f);

    EXPECT_NEAR (out.left, 0.5 * 0.251189, 1e-5);
    EXPECT_NEAR (out.right, -0.5 * 0.251189, 1e-5);
}

TEST (ToneChain, OnsetAfterSilenceRisesTowardsTheAttackGainAndSinksBack)
{
    juce::ScopedNoDenormals noDenormals;

    struct Row
    {
        double attack, sustain;
    };

    // In the last row the attack gain lies below the sustain gain, so there the onset has to pull
    // the level down. Attack and sustain must differ in each row, because their difference is a
    // divisor below.
    for (const auto& row : { Row { 0.0, -12.0 }, Row { 9.0, 0.0 }, Row { -12.0, 6.0 } })
    {
        SCOPED_TRACE (::testing::Message() << "attack " << row.attack << ", sustain " << row.sustain);

        ToneSettings settings;
        settings.transientOn = true;
        settings.attack = row.attack;
        settings.sustain = row.sustain;

        ToneChain chain;
        chain.prepare (48000.0, settings);

        for (int n = 0; n < 4800; ++n)
            ASSERT_EQ (chain.processSample (0.0f, 0.0f).left, 0.0f);

        EXPECT_NEAR (chain.transientGain, toGain (row.sustain), 1e-9);

        // A step to a steady level: the gain the chain applies is out / in.
        constexpr float level = 0.5f;
        std::vector<double> gainDb;

        // The equaliser is off and the input is constant and positive, so this ratio is the
        // shaper's gain alone and its logarithm is defined.
        for (int n = 0; n < 48000; ++n)
            gainDb.push_back (20.0 * std::log10 (chain.processSample (level, level).left / level));

        // 0 where the gain is the sustain gain, 1 where it is the attack gain.
        const auto towardsAttack = [&] (double db)
        { return (db - row.sustain) / (row.attack - row.sustain); };

        // Silence left the gain at the sustain value, so the hit starts from it.
        EXPECT_LT (towardsAttack (gainDb[0]), 0.3);

        // Within about a millisecond the gain has moved most of the way to the attack gain.
        auto best = 0.0;
        // The 0 to 1 scale lets rising and falling gains share the same limits: with attack -12
        // and sustain 6, a gain of -9.3 dB gives (-9.3 - 6) / -18 = 0.85.
        auto bestIndex = 0;

        for (int n = 0; n < 480; ++n)
        {
            if (towardsAttack (gainDb[(size_t) n]) > best)
            {
                best = towardsAttack (gainDb[(size_t) n]);
                bestIndex = n;
            }
        }

        // The peak must come within 96 samples, or 2 ms, and stay just short of the attack gain.
        // At 48 samples, or 1 ms, over 80 % of the way is done.
        EXPECT_GT (best, 0.85);
        EXPECT_LT (best, 1.0);
        EXPECT_LT (bestIndex, 96);
        EXPECT_GT (towardsAttack (gainDb[48]), 0.8);

        // Then the slow follower catches up and the gain sinks back to the sustain value.
        EXPECT_LT (towardsAttack (gainDb[4800]), 0.05);
        // Less than 5 % of the way may be left after 100 ms, and after a full second the gain is
        // back at the sustain value.
        EXPECT_NEAR (gainDb.back(), row.sustain, 1e-3);
    }
}

TEST (ToneChain, SwitchesCrossfadeWithATwentyMillisecondTimeConstant)
{
    juce::ScopedNoDenormals noDenormals;

    ToneChain chain;
    chain.prepare (48000.0, ToneSettings {});
    EXPECT_EQ (chain.eqMix, 0.0);
    EXPECT_EQ (chain.transientMix, 0.0);

    // Writing the targets directly, without another prepare, leaves the mixes at 0, so they have
    // to fade in as samples pass.
    chain.targetSettings.eqOn = true;
    chain.targetSettings.transientOn = true;

    for (int n = 0; n < 960; ++n)
        chain.processSample (0.1f, 0.1f);

    // 960 samples are one time constant, which brings the mix to 1 - e^-1, about 0.632. A second
    // stretch of the same length brings it to about 0.865.
    EXPECT_NEAR (chain.eqMix, 1.0 - std::exp (-1.0), 1e-3);
    EXPECT_NEAR (chain.transientMix, 1.0 - std::exp (-1.0), 1e-3);

    for (int n = 0; n < 960; ++n)
        chain.processSample (0.1f, 0.1f);

    EXPECT_NEAR (chain.eqMix, 1.0 - std::exp (-2.0), 1e-3);

    // Switching off fades out the same way.
    chain.targetSettings.eqOn = false;
    // The fade-out starts from where the mix stands, about 0.865 and not 1, so one time constant
    // later it is near 0.318.
    const auto from = chain.eqMix;

    for (int n = 0; n < 960; ++n)
        chain.processSample (0.1f, 0.1f);

    EXPECT_NEAR (chain.eqMix, from * std::exp (-1.0), 1e-3);

    // A preparation puts the mixes at their switches at once.
    chain.prepare (48000.0, shapedAndEqualised());
    EXPECT_EQ (chain.eqMix, 1.0);
    EXPECT_EQ (chain.transientMix, 1.0);
}

TEST (ToneChain, BandsFollowTheSettingsGlideInStepsOf32Samples)
{
    juce::ScopedNoDenormals noDenormals;

    auto settings = shapedAndEqualised();
    settings.midHz = 350.0;
    settings.midDb = 12.0;
    settings.midQ = 4.0;

    ToneChain chain;
    chain.prepare (48000.0, settings);
    // A peak band has its set gain at its centre, so 12 dB at 350 Hz shows that prepare placed the
    // band there without a glide.
    EXPECT_NEAR (magnitudeDb (chain.bands[1].coefficients, 350.0, 48000.0), 12.0, 1e-9);

    chain.targetSettings.midHz = 3500.0;
    auto previous = chain.bands[1].coefficients;

    for (int n = 1; n <= 128; ++n)
    {
        chain.processSample (0.0f, 0.0f);
        const auto changed = ! sameCoefficients (chain.bands[1].coefficients, previous);
        // The coefficients may change at samples 32, 64, 96 and 128 and nowhere else. Silence is
        // enough to show it, as the glide moves with the sample count and not with the signal.
        ASSERT_EQ (changed, n % 32 == 0) << "sample " << n;
        previous = chain.bands[1].coefficients;
    }

    // After 20 ms the centre has covered about 63 % of the way.
    for (int n = 128; n < 960; ++n)
        chain.processSample (0.0f, 0.0f);

    // The glide is exponential in plain Hz: of the 3150 Hz to cover, about 1159 remain, which puts
    // the centre near 2341 Hz.
    EXPECT_NEAR (chain.smoothedSettings.midHz, 3500.0 - 3150.0 * std::exp (-1.0), 1.0);

    for (int n = 0; n < 48000; ++n)
        chain.processSample (0.0f, 0.0f);

    // Another second is 50 time constants, so what is left of the glide is too small to matter
    // here.
    EXPECT_NEAR (magnitudeDb (chain.bands[1].coefficients, 3500.0, 48000.0), 12.0, 1e-6);
}

TEST (ToneChain, WorksAtNoLessThan8000Hz)
{
    juce::ScopedNoDenormals noDenormals;

    auto settings = shapedAndEqualised();
    settings.highHz = 16000.0;

    // NaN is included because comparisons with it are false, so a simple test for a rate below
    // 8000 would let it pass.
    for (const auto rate : { 1000.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        ToneChain chain;
        chain.prepare (rate, settings);

        EXPECT_EQ (chain.sampleRate, 8000.0);
        // At the floor rate the 20 ms time constant is 8000 x 0.02 = 160 samples.
        EXPECT_NEAR (chain.smoothingCoeff, std::exp (-1.0 / 160.0), 1e-12);

        // The high shelf's corner lands on 0.45 x 8 kHz: full gain at Nyquist, half at the corner.
        EXPECT_NEAR (magnitudeDb (chain.bands[2].coefficients, 4000.0, 8000.0), 6.0, 1e-9);
        // The set 16000 Hz lies far above the Nyquist frequency of 4000, so the corner is limited
        // to 3600. A 6 dB shelf has half its decibels there, hence 3.
        EXPECT_NEAR (magnitudeDb (chain.bands[2].coefficients, 3600.0, 8000.0), 3.0, 1e-9);

        for (int n = 0; n < 2000; ++n)
        {
            const auto out = chain.processSample (0.5f, -0.25f);
            ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right));
        }
    }
}

TEST (ToneChain, ResetClearsTheTailsButKeepsTheSettingsAndMixes)
{
    juce::ScopedNoDenormals noDenormals;
    const auto settings = shapedAndEqualised();

    ToneChain used;
    used.prepare (48000.0, settings);
    std::mt19937 generator (6);

    // This run only has to fill the filters and level followers. Its output is not compared, so
    // the order of the two draws does not matter.
    for (int n = 0; n < 6000; ++n)
        used.processSample (testSignal (n, 0, generator), testSignal (n, 1, generator));

    used.reset();
    EXPECT_EQ (used.eqMix, 1.0);
    EXPECT_EQ (used.transientMix, 1.0);
    EXPECT_EQ (used.targetSettings.lowDb, 12.0);
    EXPECT_EQ (used.smoothedSettings.lowDb, 12.0);

    // After the reset the chain behaves exactly as a freshly prepared one: no tail, same tone.
    ToneChain fresh;
    fresh.prepare (48000.0, settings);

    for (int n = 0; n < 2000; ++n)
    {
        // Ten silent samples would expose a leftover tail by itself, the impulse then excites the
        // chain, and the constant level from sample 501 on shows how both chains treat a lasting
        // signal.
        const auto x = n == 10 ? 0.8f : (n > 500 ? 0.3f : 0.0f);
        const auto a = used.processSample (x, -x);
        const auto b = fresh.processSample (x, -x);

        if (n < 10)
        {
            ASSERT_EQ (a.left, 0.0f) << "a tail survived the reset at sample " << n;
        }

        ASSERT_EQ (a.left, b.left) << "sample " << n;
        ASSERT_EQ (a.right, b.right) << "sample " << n;
    }

    // And that tone is still equalised: the settled DC level carries the +12 dB low shelf.
    EXPECT_GT (std::abs (used.processSample (0.3f, -0.3f).left), 0.3f * 2.0f);
}
