#pragma once

#include "processor/StereoBiquad.h"
#include "processor/StereoFrame.h"
#include "processor/ToneSettings.h"

#include <array>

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
};
