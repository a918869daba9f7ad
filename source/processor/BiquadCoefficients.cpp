/*
 * Turns an EQ band's settings into the weights of a second-order filter. Inputs are limited first,
 * then the band picks a peak or shelf formula, and all weights are finally divided by a0 so that
 * the result needs no sixth value.
 */
#include "processor/BiquadCoefficients.h"

#include <cmath>

BiquadCoefficients makeBandCoefficients (int band, double frequency, double gainDb, double q, double sampleRate)
{
    // A flat band is exactly the identity, so an EQ at 0 dB stays bit-transparent.
    if (std::abs (gainDb) < 1e-9)
        return {};

    // Upper bound first: the order decides what a NaN turns into.
    const auto maxFrequency = 0.45 * sampleRate;
    const auto f = frequency > maxFrequency ? maxFrequency : (frequency < 10.0 ? 10.0 : frequency);
    const auto clampedQ = q > 8.0 ? 8.0 : (q < 0.2 ? 0.2 : q);

    // The square root of the linear gain, since the formulas apply it twice: 12 dB gives A of
    // about 2 and a gain of about 4.
    const auto A = std::pow (10.0, gainDb / 40.0);
    const auto w0 = f * 6.283185307179586 / sampleRate;
    const auto c = std::cos (w0);
    const auto s = std::sin (w0);

    double b0, b1, b2, a0, a1, a2;

    if (band == 1)
    {
        // Only the peak uses q; a higher one means a smaller alpha and a narrower band. Negating
        // the gain swaps numerator and denominator, so a cut mirrors the boost.
        const auto alpha = s / (2.0 * clampedQ);
        b0 = 1.0 + alpha * A;
        b1 = -2.0 * c;
        b2 = 1.0 - alpha * A;
        a0 = 1.0 + alpha / A;
        a1 = -2.0 * c;
        a2 = 1.0 - alpha / A;
    }
    else
    {
        // Shelf slope 1: alpha = s / sqrt (2).
        const auto alpha = s / std::sqrt (2.0);
        const auto k = 2.0 * std::sqrt (A) * alpha;

        if (band == 0)
        {
            // Gain is A * A at 0 Hz and 1 at half the sample rate.
            b0 = A * ((A + 1.0) - (A - 1.0) * c + k);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * c);
            b2 = A * ((A + 1.0) - (A - 1.0) * c - k);
            a0 = (A + 1.0) + (A - 1.0) * c + k;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * c);
            a2 = (A + 1.0) + (A - 1.0) * c - k;
        }
        else
        {
            // The low shelf mirrored: the signs of the cosine terms and of b1 and a1 flip, which
            // moves the gain to the top end.
            b0 = A * ((A + 1.0) + (A - 1.0) * c + k);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * c);
            b2 = A * ((A + 1.0) + (A - 1.0) * c - k);
            a0 = (A + 1.0) - (A - 1.0) * c + k;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * c);
            a2 = (A + 1.0) - (A - 1.0) * c - k;
        }
    }

    BiquadCoefficients result;
    result.b0 = b0 / a0;
    result.b1 = b1 / a0;
    result.b2 = b2 / a0;
    result.a1 = a1 / a0;
    result.a2 = a2 / a0;
    return result;
}
