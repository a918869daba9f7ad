#pragma once

#include "processor/LinearRamp.h"
#include "processor/StereoBiquad.h"
#include "processor/StereoFrame.h"
#include "processor/StereoSettings.h"

#include <cstdint>
#include <cstring>

// Stereo-to-mono and bass-mono on mid and side: the side is optionally high-passed (fourth-order
// Butterworth at the cutoff) and then scaled by the width.
struct StereoMonoStage
{
    StereoBiquad sideFilter1;
    StereoBiquad sideFilter2;
    LinearRamp width;
    LinearRamp bassMonoMix;
    int coefficientCounter = 0;
    double sampleRate = 48000.0;
    double cutoff = 120.0;
    double cutoffTarget = 120.0;
    double cutoffCoeff = 0.0;

    // The cutoff and rate the side filters' coefficients were last made for, so that the block
    // path can skip recomputing them while the cutoff stands.
    double coefficientCutoff = 0.0;
    double coefficientRate = 0.0;
    bool coefficientsKnown = false;

    void prepare (double rate, const StereoSettings& settings);
    void updateCoefficients();
    void setTargets (const StereoSettings& settings);
    StereoFrame processSample (float left, float right);
    void reset();

    // The same as processSample on each of numFrames interleaved left/right frames, in place,
    // bit for bit.
    void processBlock (float* frames, int numFrames);

    // processBlock, showing each frame's input to before (left, right) and handing its result
    // to then (i, left, right) as soon as it is known, so that a caller can run the stages
    // around this one in the same loop: their dependency chains then overlap with this
    // stage's instead of waiting behind them.
    template <typename Before, typename Then>
    void processBlock (float* frames, int numFrames, Before&& before, Then&& then)
    {
        // What a step would leave exactly as it is stays so for the whole block: the targets
        // only change between blocks.
        const auto nextCutoff = (cutoff - cutoffTarget) * cutoffCoeff + cutoffTarget;
        const auto cutoffResting = sameBits (nextCutoff, cutoff);
        const auto rampsStill = width.remaining <= 0 && bassMonoMix.remaining <= 0;

        for (int i = 0; i < numFrames; ++i)
        {
            if (! cutoffResting)
                cutoff = (cutoff - cutoffTarget) * cutoffCoeff + cutoffTarget;

            if (++coefficientCounter >= 32)
            {
                coefficientCounter = 0;

                // The coefficients are a pure function of the cutoff and the rate.
                if (! coefficientsKnown || ! sameBits (cutoff, coefficientCutoff) || ! sameBits (sampleRate, coefficientRate))
                    updateCoefficients();
            }

            const auto left = frames[2 * i];
            const auto right = frames[2 * i + 1];
            before (left, right);

            const auto l = (double) left;
            const auto r = (double) right;
            const auto side = (l - r) * 0.5;
            const auto highPassed = sideFilter2.processSample (sideFilter1.processSample (side, 0), 0);

            if (! rampsStill)
            {
                bassMonoMix.advance();
                width.advance();
            }

            const auto m = bassMonoMix.current;
            const auto w = width.current;

            if (w == 1.0 && m == 0.0)
            {
                then (i, left, right);
                continue;
            }

            const auto mid = (r + l) * 0.5;
            const auto side2 = (side + (highPassed - side) * m) * w;
            const auto outLeft = (float) (mid + side2);
            const auto outRight = (float) (mid - side2);
            frames[2 * i] = outLeft;
            frames[2 * i + 1] = outRight;
            then (i, outLeft, outRight);
        }
    }

private:
    static bool sameBits (double a, double b)
    {
        std::uint64_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }
};
