#include "processor/OutputMeter.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define THUDWELL_METER_SSE2 1
#else
    #define THUDWELL_METER_SSE2 0
#endif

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

void OutputMeter::processBlock (const float* frames, int numFrames)
{
    if (numFrames <= 0)
        return;

#if THUDWELL_METER_SSE2
    // Left and right side by side. _mm_max_pd (a, b) is a > b ? a : b, so with its arguments
    // swapped it is largerOf exactly, a NaN included.
    auto peaks = _mm_set_pd (peakR, peakL);
    auto meanSquares = _mm_set_pd (meanSqR, meanSqL);
    const auto decay = _mm_set1_pd (peakDecay);
    const auto coeff = _mm_set1_pd (rmsCoeff);
    const auto magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const auto one = _mm_set1_pd (1.0);
    auto clipped = _mm_setzero_pd();
    auto held = maxPeak;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto input = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (frames + 2 * i))));
        const auto a = _mm_and_pd (input, magnitude);
        peaks = _mm_max_pd (a, _mm_mul_pd (peaks, decay));
        const auto squares = _mm_mul_pd (a, a);
        meanSquares = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (meanSquares, squares), coeff), squares);
        clipped = _mm_or_pd (clipped, _mm_cmpge_pd (a, one));

        const auto m = largerOf (_mm_cvtsd_f64 (a), held);
        held = largerOf (_mm_cvtsd_f64 (_mm_unpackhi_pd (a, a)), m);
    }

    peakL = _mm_cvtsd_f64 (peaks);
    peakR = _mm_cvtsd_f64 (_mm_unpackhi_pd (peaks, peaks));
    meanSqL = _mm_cvtsd_f64 (meanSquares);
    meanSqR = _mm_cvtsd_f64 (_mm_unpackhi_pd (meanSquares, meanSquares));
    maxPeak = held;
    clip = clip || _mm_movemask_pd (clipped) != 0;
#else
    for (int i = 0; i < numFrames; ++i)
    {
        const auto a = std::abs ((double) frames[2 * i]);
        const auto b = std::abs ((double) frames[2 * i + 1]);
        peakL = largerOf (peakL * peakDecay, a);
        peakR = largerOf (peakR * peakDecay, b);
        meanSqL = (meanSqL - a * a) * rmsCoeff + a * a;
        meanSqR = (meanSqR - b * b) * rmsCoeff + b * b;
        maxPeak = largerOf (b, largerOf (a, maxPeak));
        clip = clip || a >= 1.0 || b >= 1.0;
    }
#endif

    rmsL = std::sqrt (largerOf (meanSqL, 0.0));
    rmsR = std::sqrt (largerOf (meanSqR, 0.0));
}
