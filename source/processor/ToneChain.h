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

    void prepare (double rate, const ToneSettings& settings);
    void reset();
    void updateCoefficients();
    StereoFrame processSample (float left, float right);
};
