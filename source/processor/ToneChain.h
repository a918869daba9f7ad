#pragma once

#include "processor/StereoBiquad.h"
#include "processor/StereoFrame.h"
#include "processor/ToneSettings.h"

#include <array>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define THUDWELL_TONE_SSE2 1
#else
    #define THUDWELL_TONE_SSE2 0
#endif

// Transient shaper and three-band EQ. The switches crossfade their sections in and out while
// the filters and envelopes keep running.
struct ToneChain
{
    ToneSettings targetSettings;
    ToneSettings smoothedSettings;
    double sampleRate = 48000.0;
    double smoothingCoeff = 0.0;
    double fastAttackCoeff = 0.0;
    double fastReleaseCoeff = 0.0;
    double slowAttackCoeff = 0.0;
    double slowReleaseCoeff = 0.0;
    double gainSmoothingCoeff = 0.0;
    double eqMix = 0.0;
    double transientMix = 0.0;
    double fastEnvelope = 0.0;
    double slowEnvelope = 0.0;
    double transientGain = 1.0;
    int coefficientCounter = 0;
    std::array<StereoBiquad, 3> bands {};

    // What the bands' coefficients were last made from, so that the block path can skip
    // recomputing them when nothing they depend on has moved.
    struct CoefficientInputs
    {
        double lowHz, lowDb, midHz, midDb, midQ, highHz, highDb, sampleRate;
    };
    CoefficientInputs coefficientInputs {};
    bool coefficientInputsKnown = false;

    // The last gain goal computed with std::pow and the level in dB it was computed for.
    double exactGoalDb = 0.0;
    double exactGoal = 1.0;

    void prepare (double rate, const ToneSettings& settings);
    void reset();
    void updateCoefficients();
    StereoFrame processSample (float left, float right);

    // The same as processSample on each of numFrames interleaved left/right frames, in place,
    // with the same operations in the same order; only the shaper's gain goal may differ, by a
    // few units in the last place, while it moves from frame to frame.
    void processBlock (float* frames, int numFrames);

    // True when the chain as it stands would hand these frames on unchanged and only its level
    // followers would move: nothing glides, the shaper is flat and at rest, the bands pass
    // through and every frame is a plain number (finite, not -0). A caller may then feed the
    // frames to a Follower, in a loop of its own, instead of calling processBlock.
    bool passesThrough (const float* frames, int numFrames) const;

    // processBlock for frames that passesThrough accepted: add every frame, then finish.
    class Follower
    {
    public:
        explicit Follower (ToneChain& c)
            : chain (c)
#if THUDWELL_TONE_SSE2
              ,
              envelopes (_mm_set_pd (c.slowEnvelope, c.fastEnvelope)),
              attack (_mm_set_pd (c.slowAttackCoeff, c.fastAttackCoeff)),
              release (_mm_set_pd (c.slowReleaseCoeff, c.fastReleaseCoeff))
#endif
        {
        }

        void add (float left, float right)
        {
            const auto absLeft = std::abs (left);
            const auto absRight = std::abs (right);
            const auto level = (double) (absLeft > absRight ? absLeft : absRight);
#if THUDWELL_TONE_SSE2
            envelopes = followLevel (envelopes, level, attack, release);
#else
            glide (chain.fastEnvelope, level, level > chain.fastEnvelope ? chain.fastAttackCoeff : chain.fastReleaseCoeff);
            glide (chain.slowEnvelope, level, level > chain.slowEnvelope ? chain.slowAttackCoeff : chain.slowReleaseCoeff);
#endif
            ++frames;
        }

        void finish()
        {
#if THUDWELL_TONE_SSE2
            chain.fastEnvelope = _mm_cvtsd_f64 (envelopes);
            chain.slowEnvelope = _mm_cvtsd_f64 (_mm_unpackhi_pd (envelopes, envelopes));
#endif
            // Every 32nd frame would have recomputed the coefficients from unchanged inputs.
            chain.coefficientCounter = (chain.coefficientCounter + frames) % 32;
        }

    private:
        ToneChain& chain;
        int frames = 0;
#if THUDWELL_TONE_SSE2
        __m128d envelopes, attack, release;
#endif
    };

    // The one-pole step towards a goal that every glide and follower takes.
    static void glide (double& value, double goal, double coefficient) { value = (value - goal) * coefficient + goal; }

#if THUDWELL_TONE_SSE2
    // Both level followers, fast in the low lane and slow in the high one, one step towards the
    // level: the coefficients picked by a mask rather than a branch, which the rise and fall of
    // every cycle of a kick would keep mispredicting.
    static __m128d followLevel (__m128d envelopes, double level, __m128d attack, __m128d release)
    {
        const auto levels = _mm_set1_pd (level);
        const auto rising = _mm_cmpgt_pd (levels, envelopes);
        const auto coefficients = _mm_or_pd (_mm_and_pd (rising, attack), _mm_andnot_pd (rising, release));
        return _mm_add_pd (_mm_mul_pd (_mm_sub_pd (envelopes, levels), coefficients), levels);
    }
#endif

    // The settings' and the mixes' glide of one sample.
    void glideTowardsTargets();

    CoefficientInputs currentCoefficientInputs() const;
    void makeCoefficients (const CoefficientInputs& inputs);
};
