#pragma once

#include "processor/BiquadCoefficients.h"

#include <array>

// One second-order section in transposed direct form II, with state for two channels.
struct StereoBiquad
{
    BiquadCoefficients coefficients;
    std::array<double, 2> z1 {};
    std::array<double, 2> z2 {};

    // Clears both channels' states; the coefficients stay.
    void reset();

    double processSample (double x, int channel);
};
