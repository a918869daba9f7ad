#pragma once

#include "processor/BiquadCoefficients.h"

#include <array>
#include <cstddef>

// One second-order section in transposed direct form II, with state for two channels.
struct StereoBiquad
{
    BiquadCoefficients coefficients;
    std::array<double, 2> z1 {};
    std::array<double, 2> z2 {};

    // Clears both channels' states; the coefficients stay.
    void reset();

    // Inline: the tone chain and the stereo stage run eight of these per output frame.
    double processSample (double x, int channel)
    {
        const auto& c = coefficients;
        auto& s1 = z1[(std::size_t) channel];
        auto& s2 = z2[(std::size_t) channel];

        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }
};
