#include "processor/OutputMeter.h"

#include <cmath>

namespace
{
double largerOf (double a, double b) { return a < b ? b : a; }
} // namespace

void OutputMeter::prepare (double sampleRate)
{
    // Without a usable rate the meter just follows the last frame; the explicit test also
    // catches NaN and keeps the division away from 0.
    if (sampleRate > 0.0)
    {
        rmsCoeff = std::exp (-1.0 / (sampleRate * 0.3));
        peakDecay = std::exp (-1.0 / (sampleRate * 0.6));
    }
    else
    {
        rmsCoeff = 0.0;
        peakDecay = 0.0;
    }

    reset();
}

void OutputMeter::reset()
{
    peakL = 0.0;
    peakR = 0.0;
    rmsL = 0.0;
    rmsR = 0.0;
    maxPeak = 0.0;
    meanSqL = 0.0;
    meanSqR = 0.0;
    clip = false;
}

void OutputMeter::process (float left, float right)
{
    const auto a = std::abs ((double) left);
    peakL = largerOf (peakL * peakDecay, a);
    meanSqL = (meanSqL - a * a) * rmsCoeff + a * a;
    rmsL = std::sqrt (largerOf (meanSqL, 0.0)); // rounding can leave it a hair below 0

    const auto m = largerOf (a, maxPeak);

    if (a >= 1.0)
        clip = true;

    const auto b = std::abs ((double) right);
    peakR = largerOf (peakR * peakDecay, b);
    meanSqR = (meanSqR - b * b) * rmsCoeff + b * b;
    rmsR = std::sqrt (largerOf (meanSqR, 0.0));

    maxPeak = largerOf (b, m);

    if (b >= 1.0)
        clip = true;
}
