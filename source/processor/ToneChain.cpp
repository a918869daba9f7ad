/*
 * Shapes the attack and sustain of stereo frames, then runs them through three filter bands in
 * series. For each frame the smoothed settings glide towards their targets, two envelope followers
 * of different speed yield one gain for both channels, and the bands filter the result. prepare
 * has to come first, since it sets the rate, the glide coefficients and the filters.
 */
#include "processor/ToneChain.h"

#include "processor/BiquadCoefficients.h"

#include <cmath>

namespace
{
double onePoleCoefficient (double rate, double seconds)
{
    // The share of the distance to the goal left after one sample; about 37 percent is left after
    // the given time. At 48 kHz, 0.02 s gives exp(-1/960), about 0.999.
    return std::exp (-1.0 / (rate * seconds));
}
} // namespace

void ToneChain::prepare (double rate, const ToneSettings& settings)
{
    // Below 8 kHz the bands would crowd against Nyquist; a NaN rate also lands on the floor.
    sampleRate = rate > 8000.0 ? rate : 8000.0;
    targetSettings = settings;
    // Starting at the targets means that nothing glides in after prepare.
    smoothedSettings = settings;

    smoothingCoeff = onePoleCoefficient (sampleRate, 0.02);
    fastAttackCoeff = onePoleCoefficient (sampleRate, 0.0005);
    fastReleaseCoeff = onePoleCoefficient (sampleRate, 0.02);
    slowAttackCoeff = onePoleCoefficient (sampleRate, 0.02);
    slowReleaseCoeff = onePoleCoefficient (sampleRate, 0.15);
    gainSmoothingCoeff = onePoleCoefficient (sampleRate, 0.0002);

    eqMix = settings.eqOn ? 1.0 : 0.0;
    transientMix = settings.transientOn ? 1.0 : 0.0;

    reset();
    // Reads the smoothed settings and the rate, so it must follow their assignment above.
    updateCoefficients();
}

void ToneChain::reset()
{
    for (auto& band : bands)
        band.reset();

    fastEnvelope = 0.0;
    slowEnvelope = 0.0;
    // 1 is the neutral gain; starting from 0 would fade the first frames in.
    transientGain = 1.0;
    coefficientCounter = 0;
}

void ToneChain::updateCoefficients()
{
    makeCoefficients (currentCoefficientInputs());
}

ToneChain::CoefficientInputs ToneChain::currentCoefficientInputs() const
{
    const auto& s = smoothedSettings;
    return { s.lowHz, s.lowDb, s.midHz, s.midDb, s.midQ, s.highHz, s.highDb, sampleRate };
}

void ToneChain::makeCoefficients (const CoefficientInputs& in)
{
    coefficientInputs = in;
    coefficientInputsKnown = true;
    // The outer bands have no Q setting and get a fixed 1.0 in its place.
    bands[0].coefficients = makeBandCoefficients (0, in.lowHz, in.lowDb, 1.0, in.sampleRate);
    bands[1].coefficients = makeBandCoefficients (1, in.midHz, in.midDb, in.midQ, in.sampleRate);
    bands[2].coefficients = makeBandCoefficients (2, in.highHz, in.highDb, 1.0, in.sampleRate);
}

void ToneChain::glideTowardsTargets()
{
    auto& s = smoothedSettings;
    const auto& t = targetSettings;
    const auto k = smoothingCoeff;

    glide (s.attack, t.attack, k);
    glide (s.sustain, t.sustain, k);
    glide (s.lowHz, t.lowHz, k);
    glide (s.lowDb, t.lowDb, k);
    glide (s.midHz, t.midHz, k);
    glide (s.midDb, t.midDb, k);
    glide (s.midQ, t.midQ, k);
    glide (s.highHz, t.highHz, k);
    glide (s.highDb, t.highDb, k);

    // The switches become goals of 0 or 1, so flipping one fades its section over the same 20 ms
    // glide as the settings.
    glide (eqMix, t.eqOn ? 1.0 : 0.0, k);
    glide (transientMix, t.transientOn ? 1.0 : 0.0, k);
}

StereoFrame ToneChain::processSample (float left, float right)
{
    // A reference, so the gain below already uses the values that this frame's glide leaves.
    const auto& s = smoothedSettings;
    glideTowardsTargets();

    // The cookbook formulas are too costly per sample; the bands follow the glide in steps.
    if (++coefficientCounter >= 32)
    {
        coefficientCounter = 0;
        updateCoefficients();
    }

    const auto absLeft = std::abs (left);
    const auto absRight = std::abs (right);
    // The louder channel drives the followers, so both channels get the same gain and the stereo
    // balance holds.
    const auto level = (double) (absLeft > absRight ? absLeft : absRight);

    glide (fastEnvelope, level, level > fastEnvelope ? fastAttackCoeff : fastReleaseCoeff);
    glide (slowEnvelope, level, level > slowEnvelope ? slowAttackCoeff : slowReleaseCoeff);

    // How far the fast follower runs ahead of the slow one: near 1 on a rising hit.
    auto weight = 0.0;

    // Near silence the weight stays 0, which avoids dividing by almost nothing and leaves the
    // sustain setting alone in charge.
    if (! (fastEnvelope <= 1e-9))
    {
        // A fast level of 0.8 over a slow one of 0.2 gives 0.75. While the signal falls the fast
        // one can drop below the slow one, and the negative result is clamped to 0.
        weight = (fastEnvelope - slowEnvelope) / fastEnvelope;
        weight = weight > 1.0 ? 1.0 : (weight < 0.0 ? 0.0 : weight);
    }

    // With weight 0.75, attack 6 dB and sustain -2 dB, the goal is 4 dB, a factor of about 1.58.
    const auto gainDb = (1.0 - weight) * s.sustain + weight * s.attack;
    glide (transientGain, std::pow (10.0, gainDb / 20.0), gainSmoothingCoeff);

    // Fades the gain towards 1 rather than 0: a gain of 1.5 at a mix of 0.5 becomes 1.25.
    const auto shaperGain = (transientGain - 1.0) * transientMix + 1.0;

    const auto processChannel = [this, shaperGain] (float input, int channel)
    {
        const auto shaped = shaperGain * (double) input;
        auto equalised = shaped;

        for (auto& band : bands)
            equalised = band.processSample (equalised, channel);

        // The crossfade starts from the shaped signal, so switching the EQ off leaves the
        // transient shaping in place.
        return (float) (shaped + (equalised - shaped) * eqMix);
    };

    StereoFrame out;
    out.left = processChannel (left, 0);
    out.right = processChannel (right, 1);
    return out;
}
