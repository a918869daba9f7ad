/*
 * Narrows a stereo signal and can take the bass out of its side part, leaving the lows mono.
 * prepare jumps straight to the given settings, while setTargets only moves the goals that later
 * frames approach. processSample filters the side, blends and scales it, then rebuilds left and
 * right as mid plus and minus side.
 */
#include "processor/StereoMonoStage.h"

#include <cmath>

namespace
{
// Upper bound first: the order decides what a NaN turns into.
double clampPercent (double percent)
{
    return percent > 100.0 ? 100.0 : (percent < 0.0 ? 0.0 : percent);
}

double clampCutoff (double hz)
{
    return hz > 500.0 ? 500.0 : (hz < 20.0 ? 20.0 : hz);
}

double widthFor (const StereoSettings& s)
{
    // 0 percent gives width 1, 25 gives 0.75 and 100 gives 0, which leaves only the mid.
    return 1.0 - clampPercent (s.stereoMono) / 100.0;
}

void makeHighPass (BiquadCoefficients& c, double cosW0, double sinW0, double divisor)
{
    // The divisor is 2Q: 1.0824 means a Q of about 0.541 and 2.6131 one of about 1.307.
    const auto alpha = sinW0 / divisor;
    const auto a0 = 1.0 + alpha;
    // Dividing by a0 scales the section so that a0 is 1, the form StereoBiquad computes with.
    c.b0 = ((1.0 + cosW0) / 2.0) / a0;
    c.b1 = -(1.0 + cosW0) / a0;
    c.b2 = c.b0;
    c.a1 = -2.0 * cosW0 / a0;
    c.a2 = (1.0 - alpha) / a0;
}
}

void StereoMonoStage::prepare (double rate, const StereoSettings& settings)
{
    // A NaN rate also lands on the floor.
    sampleRate = rate > 8000.0 ? rate : 8000.0;
    cutoff = cutoffTarget = clampCutoff (settings.bassMonoHz);
    cutoffCoeff = std::exp (-1.0 / (sampleRate * 0.02));

    // Ramps last 20 ms, which is 960 steps at 48 kHz.
    const auto rampLength = (int) (sampleRate * 0.02);
    const auto steps = rampLength > 1 ? rampLength : 1;

    width.current = width.target = widthFor (settings);
    width.step = 0.0;
    width.steps = steps;
    width.remaining = 0;

    bassMonoMix.current = bassMonoMix.target = settings.bassMonoOn ? 1.0 : 0.0;
    bassMonoMix.step = 0.0;
    bassMonoMix.steps = steps;
    bassMonoMix.remaining = 0;

    reset();
    // Needs the sampleRate and cutoff set above; made here, the filters are right from the first
    // frame instead of from the 32nd.
    updateCoefficients();
}

void StereoMonoStage::updateCoefficients()
{
    coefficientCutoff = cutoff;
    coefficientRate = sampleRate;
    coefficientsKnown = true;

    const auto w0 = 6.283185307179586 * cutoff / sampleRate;
    const auto c = std::cos (w0);
    const auto s = std::sin (w0);

    // Two cookbook high-passes whose Qs make a fourth-order Butterworth together.
    makeHighPass (sideFilter1.coefficients, c, s, 1.082392200292394);
    makeHighPass (sideFilter2.coefficients, c, s, 2.613125929752754);
}

void StereoMonoStage::setTargets (const StereoSettings& settings)
{
    width.setTarget (widthFor (settings));
    bassMonoMix.setTarget (settings.bassMonoOn ? 1.0 : 0.0);
    cutoffTarget = clampCutoff (settings.bassMonoHz);
}

StereoFrame StereoMonoStage::processSample (float left, float right)
{
    // The cutoff glides on each frame with a 20 ms time constant, but the filters take it up only
    // every 32nd frame, sparing a sine and cosine per frame.
    cutoff = (cutoff - cutoffTarget) * cutoffCoeff + cutoffTarget;

    if (++coefficientCounter >= 32)
    {
        coefficientCounter = 0;
        updateCoefficients();
    }

    const auto l = (double) left;
    const auto r = (double) right;
    const auto side = (l - r) * 0.5;

    // The filters run even when bypassed below, so switching on starts from warm states.
    const auto highPassed = sideFilter2.processSample (sideFilter1.processSample (side, 0), 0);

    bassMonoMix.advance();
    width.advance();
    const auto m = bassMonoMix.current;
    const auto w = width.current;

    // At full width with bass-mono fully faded out the input goes back exactly, without a trip
    // through mid and side.
    if (w == 1.0 && m == 0.0)
        return { left, right };

    const auto mid = (r + l) * 0.5;
    // m fades from the plain to the high-passed side, then w scales it. Left 1 and right 0 give
    // mid and side 0.5; with m 0 and w 0.5 side2 is 0.25, so the output is 0.75 and 0.25.
    const auto side2 = (side + (highPassed - side) * m) * w;
    return { (float) (mid + side2), (float) (mid - side2) };
}

void StereoMonoStage::reset()
{
    // Only the filter memory and the counter are cleared; the cutoff, the ramps and the
    // coefficients stay.
    sideFilter1.reset();
    sideFilter2.reset();
    coefficientCounter = 0;
}

void StereoMonoStage::processBlock (float* frames, int numFrames)
{
    const auto nothing = [] (float, float) {};
    const auto nothingAfter = [] (int, float, float) {};
    processBlock (frames, numFrames, nothing, nothingAfter);
}
