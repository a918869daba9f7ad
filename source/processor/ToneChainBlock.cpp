// ToneChain's block path: processBlock and what a caller needs to run the chain's level
// followers in a loop of its own.

#include "processor/ToneChain.h"

#include "processor/PowerOfTen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
inline void glide (double& value, double goal, double coefficient) { ToneChain::glide (value, goal, coefficient); }

bool sameBits (double a, double b)
{
    std::uint64_t x, y;
    std::memcpy (&x, &a, sizeof (x));
    std::memcpy (&y, &b, sizeof (y));
    return x == y;
}

// True when a glide step leaves the value exactly as it is: then it stays so while its goal
// stands, and the steps can be left out.
bool restsAt (double value, double goal, double coefficient)
{
    auto next = value;
    glide (next, goal, coefficient);
    return sameBits (next, value);
}

// The coefficients are a pure function of their inputs: unchanged inputs, unchanged result.
void refreshCoefficients (ToneChain& chain, const ToneChain::CoefficientInputs& in)
{
    if (! chain.coefficientInputsKnown || std::memcmp (&in, &chain.coefficientInputs, sizeof (in)) != 0)
        chain.makeCoefficients (in);
}

// The shaper's gain goal for a level in dB. While the attack weight rests at either end of its
// range (silence, a steady or falling level, a rising one past the clamp) the level stays put
// from frame to frame: it gets std::pow itself, remembered, so that the block path matches
// processSample bit for bit there. A weight in between moves every frame and gets the fast
// power.
double gainGoal (ToneChain& chain, double gainDb, bool weightAtAnEnd)
{
    // +0 and -0 compare equal here, and both give exactly 1.
    if (gainDb == chain.exactGoalDb)
        return chain.exactGoal;

    if (! weightAtAnEnd)
        return powerOfTen (gainDb / 20.0);

    chain.exactGoalDb = gainDb;
    chain.exactGoal = std::pow (10.0, gainDb / 20.0);
    return chain.exactGoal;
}

#if THUDWELL_TONE_SSE2
struct SseBand
{
    __m128d b0, b1, b2, a1, a2, z1, z2;
};

void storeStates (const SseBand (&bands)[3], ToneChain& chain)
{
    for (size_t b = 0; b < 3; ++b)
    {
        _mm_storeu_pd (chain.bands[b].z1.data(), bands[b].z1);
        _mm_storeu_pd (chain.bands[b].z2.data(), bands[b].z2);
    }
}
#endif

// (1, 0, 0, 0, 0) with every state at +0, to the bit.
bool isIdentity (const StereoBiquad& band)
{
    const auto& c = band.coefficients;
    return sameBits (c.b0, 1.0) && sameBits (c.b1, 0.0) && sameBits (c.b2, 0.0) && sameBits (c.a1, 0.0) && sameBits (c.a2, 0.0)
           && sameBits (band.z1[0], 0.0) && sameBits (band.z1[1], 0.0) && sameBits (band.z2[0], 0.0) && sameBits (band.z2[1], 0.0);
}

// weight > 1 ? 1 : (weight < 0 ? 0 : weight), without branches: _mm_max_sd (a, b) is
// a > b ? a : b and _mm_min_sd (a, b) is a < b ? a : b, a NaN weight passing through as there.
inline double clampWeight (double weight)
{
#if THUDWELL_TONE_SSE2
    const auto w = _mm_set_sd (weight);
    return _mm_cvtsd_f64 (_mm_min_sd (_mm_set_sd (1.0), _mm_max_sd (_mm_setzero_pd(), w)));
#else
    return weight > 1.0 ? 1.0 : (weight < 0.0 ? 0.0 : weight);
#endif
}

// True when no setting and no mix would move in a glide step: the targets stand for a whole
// block, so they then stay as they are for it.
bool settledAt (const ToneChain& chain)
{
    const auto& s = chain.smoothedSettings;
    const auto& t = chain.targetSettings;
    const auto k = chain.smoothingCoeff;

    return restsAt (s.attack, t.attack, k) && restsAt (s.sustain, t.sustain, k) && restsAt (s.lowHz, t.lowHz, k)
           && restsAt (s.lowDb, t.lowDb, k) && restsAt (s.midHz, t.midHz, k) && restsAt (s.midDb, t.midDb, k)
           && restsAt (s.midQ, t.midQ, k) && restsAt (s.highHz, t.highHz, k) && restsAt (s.highDb, t.highDb, k)
           && restsAt (chain.eqMix, t.eqOn ? 1.0 : 0.0, k) && restsAt (chain.transientMix, t.transientOn ? 1.0 : 0.0, k);
}

// True when the coefficients were made from the settings as they now stand.
bool coefficientsStand (const ToneChain& chain)
{
    const auto current = chain.currentCoefficientInputs();
    return chain.coefficientInputsKnown && std::memcmp (&current, &chain.coefficientInputs, sizeof (current)) == 0;
}

bool allBandsPassThrough (const ToneChain& chain)
{
    return std::all_of (chain.bands.begin(), chain.bands.end(), isIdentity);
}

// With a flat shaper at rest (goals of 1 and a glide step leaving the gain as it is), a shaper
// gain of exactly 1, bands that pass through, a finite EQ mix and coefficients that stand, a
// frame of plain numbers (finite, not -0) leaves the chain as it came and changes nothing but
// the followers: x + (x - x) x eqMix is x.
bool restsAsIdentity (const ToneChain& chain, bool goalsAllOne)
{
    return goalsAllOne && restsAt (chain.transientGain, 1.0, chain.gainSmoothingCoeff)
           && sameBits ((chain.transientGain - 1.0) * chain.transientMix + 1.0, 1.0) && allBandsPassThrough (chain)
           && std::isfinite (chain.eqMix) && coefficientsStand (chain);
}

// How many frames from the first are plain numbers (finite, not -0) on both channels.
int leadingPlainFrames (const float* frames, int numFrames)
{
    int i = 0;

#if THUDWELL_TONE_SSE2
    const auto magnitude = _mm_set1_epi32 (0x7fffffff);
    const auto infinity = _mm_set1_epi32 (0x7f800000);
    const auto negativeZero = _mm_set1_epi32 ((int) 0x80000000u);

    const auto plain = [&] (__m128i bits)
    {
        const auto finite = _mm_cmplt_epi32 (_mm_and_si128 (bits, magnitude), infinity);
        return _mm_movemask_ps (_mm_castsi128_ps (_mm_andnot_si128 (_mm_cmpeq_epi32 (bits, negativeZero), finite)));
    };

    for (; i + 2 <= numFrames; i += 2)
        if (plain (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (frames + 2 * i))) != 0xf)
            break;
#endif

    const auto plainNumber = [] (float x)
    { return std::isfinite (x) && ! (x == 0.0f && std::signbit (x)); };

    for (; i < numFrames; ++i)
        if (! (plainNumber (frames[2 * i]) && plainNumber (frames[2 * i + 1])))
            break;

    return i;
}

constexpr int chunkFrames = 64;

// processBlock on at most chunkFrames frames, in three passes: settings, envelopes and the
// shaper's level in dB, frame by frame; the gain goals; then the shaper's gain and the bands.
void processChunk (ToneChain& chain, float* frames, int numFrames)
{
    auto& s = chain.smoothedSettings;
    const auto settled = settledAt (chain);

    // With both gains at 0 dB the goal is 10^0 = 1, whatever the attack weight.
    const auto flatShaper = settled && s.attack == 0.0 && s.sustain == 0.0;

    double gainDb[chunkFrames], goals[chunkFrames], eqMixes[chunkFrames], transientMixes[chunkFrames];
    bool weightAtAnEnd[chunkFrames];
    int updateFrames[chunkFrames / 32 + 1];
    ToneChain::CoefficientInputs updateInputs[chunkFrames / 32 + 1];
    int numUpdates = 0;
    const auto infinity = std::numeric_limits<double>::infinity();
    auto goalsAllOne = flatShaper;

    if (flatShaper)
        std::fill (goals, goals + numFrames, 1.0);

#if THUDWELL_TONE_SSE2
    auto envelopes = _mm_set_pd (chain.slowEnvelope, chain.fastEnvelope);
    const auto attackCoefficients = _mm_set_pd (chain.slowAttackCoeff, chain.fastAttackCoeff);
    const auto releaseCoefficients = _mm_set_pd (chain.slowReleaseCoeff, chain.fastReleaseCoeff);
#endif

    for (int i = 0; i < numFrames; ++i)
    {
        if (! settled)
            chain.glideTowardsTargets();

        eqMixes[i] = chain.eqMix;
        transientMixes[i] = chain.transientMix;

        if (++chain.coefficientCounter >= 32)
        {
            chain.coefficientCounter = 0;
            updateFrames[numUpdates] = i;
            updateInputs[numUpdates++] = chain.currentCoefficientInputs();
        }

        const auto absLeft = std::abs (frames[2 * i]);
        const auto absRight = std::abs (frames[2 * i + 1]);
        const auto level = (double) (absLeft > absRight ? absLeft : absRight);

#if THUDWELL_TONE_SSE2
        envelopes = ToneChain::followLevel (envelopes, level, attackCoefficients, releaseCoefficients);
        const auto fastEnvelope = _mm_cvtsd_f64 (envelopes);
        const auto slowEnvelope = _mm_cvtsd_f64 (_mm_unpackhi_pd (envelopes, envelopes));
#else
        glide (chain.fastEnvelope, level, level > chain.fastEnvelope ? chain.fastAttackCoeff : chain.fastReleaseCoeff);
        glide (chain.slowEnvelope, level, level > chain.slowEnvelope ? chain.slowAttackCoeff : chain.slowReleaseCoeff);
        const auto fastEnvelope = chain.fastEnvelope;
        const auto slowEnvelope = chain.slowEnvelope;
#endif

        // A flat shaper's goal is 1 while the weight is a number, that is while both followers
        // are finite; an infinite input makes them NaN, and the goal with them.
        if (flatShaper && std::abs (fastEnvelope) < infinity && std::abs (slowEnvelope) < infinity)
            continue;

        auto weight = 0.0;

        if (! (fastEnvelope <= 1e-9))
            weight = clampWeight ((fastEnvelope - slowEnvelope) / fastEnvelope);

        gainDb[i] = (1.0 - weight) * s.sustain + weight * s.attack;
        weightAtAnEnd[i] = weight == 0.0 || weight == 1.0;

        if (flatShaper)
        {
            goals[i] = std::pow (10.0, gainDb[i] / 20.0);
            goalsAllOne = false;
        }
    }

#if THUDWELL_TONE_SSE2
    chain.fastEnvelope = _mm_cvtsd_f64 (envelopes);
    chain.slowEnvelope = _mm_cvtsd_f64 (_mm_unpackhi_pd (envelopes, envelopes));
#endif

    if (! flatShaper)
        for (int i = 0; i < numFrames; ++i)
            goals[i] = gainGoal (chain, gainDb[i], weightAtAnEnd[i]);

    int nextUpdate = 0;
    const auto gainCoeff = chain.gainSmoothingCoeff;

#if THUDWELL_TONE_SSE2
    // Both channels in one register: lane for lane the operations of StereoBiquad::processSample.
    SseBand bands[3];

    const auto loadCoefficients = [&]
    {
        for (size_t b = 0; b < 3; ++b)
        {
            const auto& c = chain.bands[b].coefficients;
            bands[b].b0 = _mm_set1_pd (c.b0);
            bands[b].b1 = _mm_set1_pd (c.b1);
            bands[b].b2 = _mm_set1_pd (c.b2);
            bands[b].a1 = _mm_set1_pd (c.a1);
            bands[b].a2 = _mm_set1_pd (c.a2);
        }
    };

    loadCoefficients();

    for (size_t b = 0; b < 3; ++b)
    {
        bands[b].z1 = _mm_loadu_pd (chain.bands[b].z1.data());
        bands[b].z2 = _mm_loadu_pd (chain.bands[b].z2.data());
    }

    // With a flat shaper at rest, a glide step would leave the gain as it is.
    const auto gainResting = goalsAllOne && restsAt (chain.transientGain, 1.0, gainCoeff);
    const auto restingShaperGain = (chain.transientGain - 1.0) * chain.transientMix + 1.0;

    // Identity sections whose states are +0 pass a finite input that is not -0 straight
    // through and keep their states at +0: they can be left out for such a frame.
    auto bandsPassThrough = allBandsPassThrough (chain);
    const auto magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const auto infinities = _mm_set1_pd (infinity);

    // Frames that leave the chain as they came are only checked.
    int i = 0;

    if (restsAsIdentity (chain, goalsAllOne))
    {
        i = leadingPlainFrames (frames, numFrames);

        // The coefficient updates that fell on the frames passed were of the same inputs.
        while (nextUpdate < numUpdates && updateFrames[nextUpdate] < i)
            ++nextUpdate;
    }

    for (; i < numFrames; ++i)
    {
        if (nextUpdate < numUpdates && updateFrames[nextUpdate] == i)
        {
            refreshCoefficients (chain, updateInputs[nextUpdate++]);
            loadCoefficients();
            storeStates (bands, chain);
            bandsPassThrough = allBandsPassThrough (chain);
        }

        auto shaperGain = restingShaperGain;

        if (! gainResting)
        {
            glide (chain.transientGain, goals[i], gainCoeff);
            shaperGain = (chain.transientGain - 1.0) * transientMixes[i] + 1.0;
        }

        const auto input = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (frames + 2 * i))));
        const auto shaped = _mm_mul_pd (_mm_set1_pd (shaperGain), input);
        auto equalised = shaped;

        const auto finite = _mm_movemask_pd (_mm_cmplt_pd (_mm_and_pd (shaped, magnitude), infinities)) == 3;
        const auto negativeZero = (_mm_movemask_pd (_mm_cmpeq_pd (shaped, _mm_setzero_pd())) & _mm_movemask_pd (shaped)) != 0;

        if (! (bandsPassThrough && finite && ! negativeZero))
        {
            bandsPassThrough = false;

            for (auto& band : bands)
            {
                const auto y = _mm_add_pd (_mm_mul_pd (band.b0, equalised), band.z1);
                band.z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (band.b1, equalised), _mm_mul_pd (band.a1, y)), band.z2);
                band.z2 = _mm_sub_pd (_mm_mul_pd (band.b2, equalised), _mm_mul_pd (band.a2, y));
                equalised = y;
            }
        }

        const auto out = _mm_add_pd (shaped, _mm_mul_pd (_mm_sub_pd (equalised, shaped), _mm_set1_pd (eqMixes[i])));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (frames + 2 * i), _mm_castps_si128 (_mm_cvtpd_ps (out)));
    }

    storeStates (bands, chain);
#else
    static_cast<void> (goalsAllOne); // the plain path takes no shortcut

    for (int i = 0; i < numFrames; ++i)
    {
        if (nextUpdate < numUpdates && updateFrames[nextUpdate] == i)
            refreshCoefficients (chain, updateInputs[nextUpdate++]);

        glide (chain.transientGain, goals[i], gainCoeff);
        const auto shaperGain = (chain.transientGain - 1.0) * transientMixes[i] + 1.0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto shaped = shaperGain * (double) frames[2 * i + channel];
            auto equalised = shaped;

            for (auto& band : chain.bands)
                equalised = band.processSample (equalised, channel);

            frames[2 * i + channel] = (float) (shaped + (equalised - shaped) * eqMixes[i]);
        }
    }
#endif
}
} // namespace

void ToneChain::processBlock (float* frames, int numFrames)
{
    for (int start = 0; start < numFrames; start += chunkFrames)
        processChunk (*this, frames + 2 * start, std::min (chunkFrames, numFrames - start));
}

bool ToneChain::passesThrough (const float* frames, int numFrames) const
{
    // The followers stay finite on finite frames, and so the flat shaper's goals stay 1.
    const auto infinity = std::numeric_limits<double>::infinity();
    const auto goalsAllOne = settledAt (*this) && smoothedSettings.attack == 0.0 && smoothedSettings.sustain == 0.0
                             && std::abs (fastEnvelope) < infinity && std::abs (slowEnvelope) < infinity;

    return restsAsIdentity (*this, goalsAllOne) && coefficientCounter >= 0 && coefficientCounter < 32
           && leadingPlainFrames (frames, numFrames) == numFrames;
}
