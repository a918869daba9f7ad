#pragma once

#include "processor/BiquadCoefficients.h"

#include <cmath>
#include <complex>

// |H(e^jw)| in dB, evaluated straight from a section's transfer function, independent of any
// filtering code.
inline double magnitudeDb (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto w = 2.0 * 3.14159265358979323846 * frequency / sampleRate;
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    const auto h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10 (std::abs (h));
}
