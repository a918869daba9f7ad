#pragma once

#include "processor/LinearRamp.h"
#include "processor/StereoBiquad.h"
#include "processor/StereoFrame.h"
#include "processor/StereoSettings.h"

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
};
