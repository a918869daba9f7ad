#include "processor/StereoBiquad.h"

#include <cstddef>

void StereoBiquad::reset()
{
    z1 = {};
    z2 = {};
}

double StereoBiquad::processSample (double x, int channel)
{
    const auto& c = coefficients;
    auto& s1 = z1[(std::size_t) channel];
    auto& s2 = z2[(std::size_t) channel];

    const auto y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return y;
}
