/*
 * Follows a stereo signal with decaying peaks and smoothed mean squares, and latches clipping
 * until reset. process updates the fields directly; processBlock goes through a Feed, which in the
 * SSE2 build works on copies, so the fields are stale until finish.
 */
#include "processor/OutputMeter.h"

#include <cmath>

namespace
{
// A NaN on either side gives a, so a NaN input leaves the decayed peak standing.
double largerOf (double a, double b) { return a < b ? b : a; }
} // namespace

void OutputMeter::prepare (double sampleRate)
{
    // Without a usable rate the meter just follows the last frame; the explicit test also
    // catches NaN and keeps the division away from 0.
    if (sampleRate > 0.0)
    {
        // At 48000 Hz an old mean square shrinks to about 37 % in 14400 frames, a peak in 28800.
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
    // Weights the old mean by rmsCoeff and the new square by the rest: 0.25, input 1 and
    // coefficient 0.5 give 0.625. Feed::add keeps this operation order to match bit for bit.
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
    Feed feed (*this);

    for (int i = 0; i < numFrames; ++i)
        feed.add (frames[2 * i], frames[2 * i + 1]);

    feed.finish();
}

OutputMeter::Feed::Feed (OutputMeter& m) : meter (m)
{
#if THUDWELL_METER_SSE2
    // The high lane comes first here, so left sits in the low lane, where finish reads it.
    peaks = _mm_set_pd (meter.peakR, meter.peakL);
    meanSquares = _mm_set_pd (meter.meanSqR, meter.meanSqL);
    decay = _mm_set1_pd (meter.peakDecay);
    coeff = _mm_set1_pd (meter.rmsCoeff);
    magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    one = _mm_set1_pd (1.0);
    clipped = _mm_setzero_pd();
    held = meter.maxPeak;
#endif
}

void OutputMeter::Feed::finish()
{
    // Without a frame the levels stand, RMS included.
    if (! any)
        return;

#if THUDWELL_METER_SSE2
    meter.peakL = _mm_cvtsd_f64 (peaks);
    meter.peakR = _mm_cvtsd_f64 (_mm_unpackhi_pd (peaks, peaks));
    meter.meanSqL = _mm_cvtsd_f64 (meanSquares);
    meter.meanSqR = _mm_cvtsd_f64 (_mm_unpackhi_pd (meanSquares, meanSquares));
    meter.maxPeak = held;
    // Keeps a clip latched before this feed began.
    meter.clip = meter.clip || _mm_movemask_pd (clipped) != 0;
#endif

    meter.rmsL = std::sqrt (largerOf (meter.meanSqL, 0.0));
    meter.rmsR = std::sqrt (largerOf (meter.meanSqR, 0.0));
}
