/*
 * Checks the equaliser's band filters: first the coefficients that makeBandCoefficients returns,
 * then StereoBiquad running them on samples. Most tests turn coefficients into a level in dB with
 * magnitudeDb and compare it with the requested gain, with the analog formula in
 * prototypeMagnitudeDb or with a second set of coefficients. The StereoBiquad tests compare output
 * sample by sample, against directFormOne or against another section. No test shares state with
 * another, so they can run in any order.
 */
#include "processor/BiquadCoefficients.h"
#include "processor/StereoBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "support/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
// The band numbers that makeBandCoefficients takes as its first argument.
constexpr int lowShelf = 0;
constexpr int peak = 1;
constexpr int highShelf = 2;

// The default tolerance of 0 asks for equal values, and a NaN on either side fails as well.
void expectSameCoefficients (const BiquadCoefficients& a, const BiquadCoefficients& b, double tolerance = 0.0)
{
    EXPECT_NEAR (a.b0, b.b0, tolerance);
    EXPECT_NEAR (a.b1, b.b1, tolerance);
    EXPECT_NEAR (a.b2, b.b2, tolerance);
    EXPECT_NEAR (a.a1, b.a1, tolerance);
    EXPECT_NEAR (a.a2, b.a2, tolerance);
}

// With these values the output is the input itself. The comparison with == also accepts -0.0 as
// zero.
bool isIdentity (const BiquadCoefficients& c)
{
    return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}

// The fixed seed gives the same samples on each run, so a failure can be repeated; different seeds
// give the two channels different signals.
std::vector<double> noise (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> samples ((size_t) length);

    for (auto& s : samples)
        s = distribution (generator);

    return samples;
}

// Direct form I, written from the difference equation.
std::vector<double> directFormOne (const BiquadCoefficients& c, const std::vector<double>& x)
{
    std::vector<double> y (x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    for (size_t n = 0; n < x.size(); ++n)
    {
        // The history starts at zero, and the five coefficients are already divided by a0, so
        // there is no division here.
        y[n] = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        // The older values move first: x2 must take x1 before x1 is overwritten, and likewise for
        // y.
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = y[n];
    }

    return y;
}

// The analog prototype of each band, mapped by the bilinear transform with the centre or corner
// prewarped: an independent route to the exact digital response. Shelves have slope 1 (Q = 1 / sqrt 2).
double prototypeMagnitudeDb (int band, double frequency, double centre, double gainDb, double q, double sampleRate)
{
    // A is the square root of the linear gain. At 6 dB it is 10^0.15, about 1.413, and A squared
    // is about 1.995, which is 6 dB again.
    const auto A = std::pow (10.0, gainDb / 40.0);
    // At the centre both tangents are equal and s is exactly j. The peak below then reduces to (A
    // / q) / (1 / (A q)) = A squared, the full gain whatever q is.
    const std::complex<double> s (0.0, std::tan (pi * frequency / sampleRate) / std::tan (pi * centre / sampleRate));
    std::complex<double> h;

    if (band == peak)
    {
        h = (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
    }
    else
    {
        const auto shelfTerm = std::sqrt (A) * std::sqrt (2.0);
        // The low shelf gives A squared at s = 0 and 1 for very large s; the high shelf does the
        // reverse. At s = j the numerator and denominator have equal magnitudes, which leaves A,
        // half the gain in dB.
        h = band == lowShelf ? A * (s * s + shelfTerm * s + A) / (A * s * s + shelfTerm * s + 1.0)
                             : A * (A * s * s + shelfTerm * s + 1.0) / (s * s + shelfTerm * s + A);
    }

    return 20.0 * std::log10 (std::abs (h));
}
}

TEST (BandCoefficients, PeakReachesItsGainAtItsCentreForAnyQ)
{
    struct Row
    {
        double frequency, gainDb, sampleRate;
    };

    const Row rows[] = { { 1000.0, 6.0, 48000.0 }, { 1000.0, -6.0, 48000.0 }, { 60.0, 18.0, 44100.0 }, { 6000.0, -18.0, 96000.0 } };
    const double qs[] = { 0.2, 0.5, 0.707, 1.0, 3.0, 8.0 };

    for (const auto& row : rows)
    {
        for (const auto q : qs)
        {
            SCOPED_TRACE (::testing::Message() << row.frequency << " Hz, " << row.gainDb << " dB, Q " << q);
            const auto c = makeBandCoefficients (peak, row.frequency, row.gainDb, q, row.sampleRate);

            EXPECT_NEAR (magnitudeDb (c, row.frequency, row.sampleRate), row.gainDb, 1e-9);

            // The centre is the extreme: an octave away the band has moved back towards 0 dB.
            for (const auto away : { row.frequency / 2.0, row.frequency * 2.0 })
            {
                const auto there = magnitudeDb (c, away, row.sampleRate);
                EXPECT_LT (std::abs (there), std::abs (row.gainDb));
                // A positive product means both have the same sign: a boost may shrink towards 0
                // dB but must not turn into a cut, nor a cut into a boost.
                EXPECT_GT (there * row.gainDb, 0.0);
            }
        }
    }
}

TEST (BandCoefficients, ShelvesReachTheirGainAtTheFarEndAndHalfOfItAtTheCorner)
{
    struct Row
    {
        int band;
        double corner, gainDb, sampleRate;
    };

    const Row rows[] = {
        { lowShelf, 80.0, 6.0, 48000.0 },
        { lowShelf, 250.0, -18.0, 44100.0 },
        { highShelf, 5000.0, 6.0, 48000.0 },
        { highShelf, 16000.0, -12.0, 96000.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "band " << row.band << ", " << row.corner << " Hz, " << row.gainDb << " dB");
        const auto c = makeBandCoefficients (row.band, row.corner, row.gainDb, 1.0, row.sampleRate);
        const auto nyquist = row.sampleRate / 2.0;
        // The bilinear transform maps infinite analog frequency to Nyquist, so the shelf's end
        // values are exact there. For the 250 Hz low shelf at -18 dB the checks expect -18 dB at 0
        // Hz, -9 at 250 and 0 at 22050.
        const auto farEnd = row.band == lowShelf ? 0.0 : nyquist;
        const auto nearEnd = row.band == lowShelf ? nyquist : 0.0;

        EXPECT_NEAR (magnitudeDb (c, farEnd, row.sampleRate), row.gainDb, 1e-9);
        EXPECT_NEAR (magnitudeDb (c, row.corner, row.sampleRate), row.gainDb / 2.0, 1e-9);
        EXPECT_NEAR (magnitudeDb (c, nearEnd, row.sampleRate), 0.0, 1e-9);
    }
}

TEST (BandCoefficients, ResponseMatchesTheAnalogPrototypeEverywhere)
{
    struct Row
    {
        int band;
        double centre, gainDb, q, sampleRate;
    };

    const Row rows[] = {
        { peak, 350.0, 9.0, 1.0, 48000.0 },
        { peak, 1000.0, -12.0, 0.2, 48000.0 },
        { peak, 3000.0, 18.0, 8.0, 44100.0 },
        { lowShelf, 80.0, 6.0, 1.0, 48000.0 },
        { lowShelf, 250.0, -18.0, 1.0, 96000.0 },
        { highShelf, 5000.0, 6.0, 1.0, 48000.0 },
        { highShelf, 2000.0, -12.0, 1.0, 44100.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "band " << row.band << ", " << row.centre << " Hz, " << row.gainDb << " dB, Q " << row.q);
        const auto c = makeBandCoefficients (row.band, row.centre, row.gainDb, row.q, row.sampleRate);

        for (const auto ratio : { 0.1, 0.25, 0.5, 0.8, 1.25, 2.0, 4.0 })
        {
            const auto f = row.centre * ratio;

            // Above Nyquist the tangent in the prototype changes sign and the comparison means
            // nothing. The highest point in these rows is 4 x 5000 = 20000 Hz, still below 24000.
            if (f < row.sampleRate / 2.0)
            {
                EXPECT_NEAR (magnitudeDb (c, f, row.sampleRate), prototypeMagnitudeDb (row.band, f, row.centre, row.gainDb, row.q, row.sampleRate), 1e-9) << f << " Hz";
            }
        }
    }
}

TEST (BandCoefficients, FlatGainGivesTheIdentityWhateverTheOtherArguments)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Both signs of zero, and values just inside the 1e-9 threshold on either side.
    const double gains[] = { 0.0, -0.0, 9.9e-10, -9.9e-10 };
    const double frequencies[] = { 80.0, 1.0, 1.0e6, nan };
    const double qs[] = { 1.0, 0.0, 100.0, nan };

    for (const auto band : { lowShelf, peak, highShelf, 7 })
        for (const auto gain : gains)
            for (size_t i = 0; i < std::size (frequencies); ++i)
            {
                // Frequency and Q are paired by index, so both arrays need the same length. The
                // last pair is NaN with NaN, which would spoil the coefficients if either were
                // used in the calculation.
                SCOPED_TRACE (::testing::Message() << "band " << band << ", gain " << gain << ", row " << i);
                EXPECT_TRUE (isIdentity (makeBandCoefficients (band, frequencies[i], gain, qs[i], 48000.0)));
            }

    // The threshold is strict: 1e-9 dB itself is already a (tiny) filter.
    EXPECT_FALSE (isIdentity (makeBandCoefficients (peak, 1000.0, 1e-9, 1.0, 48000.0)));

    juce::ScopedNoDenormals noDenormals;
    StereoBiquad section;
    section.coefficients = makeBandCoefficients (peak, 1000.0, 0.0, 1.0, 48000.0);
    const auto input = noise (256, 1);

    for (const auto x : input)
        for (int channel = 0; channel < 2; ++channel)
            ASSERT_EQ (section.processSample (x, channel), x);

    // The state has to stay at zero too, so a flat band holds nothing back that could sound once
    // its gain moves.
    EXPECT_EQ (section.z1[0], 0.0);
    EXPECT_EQ (section.z1[1], 0.0);
    EXPECT_EQ (section.z2[0], 0.0);
    EXPECT_EQ (section.z2[1], 0.0);
}

TEST (BandCoefficients, FrequencyAndQAreClamped)
{
    struct Row
    {
        const char* what;
        int band;
        double frequency, q, sameFrequency, sameQ, sampleRate;
    };

    // Each row names two argument pairs that must give the same filter. The upper frequency limit
    // follows the sample rate: 0.45 x 48000 = 21600, but 0.45 x 8000 = 3600.
    const Row rows[] = {
        { "5 Hz acts as 10 Hz", peak, 5.0, 1.0, 10.0, 1.0, 48000.0 },
        { "low shelf below 10 Hz", lowShelf, -100.0, 1.0, 10.0, 1.0, 48000.0 },
        { "30 kHz acts as 0.45 x 48 kHz", peak, 30000.0, 1.0, 21600.0, 1.0, 48000.0 },
        { "high shelf at 8 kHz", highShelf, 16000.0, 1.0, 3600.0, 1.0, 8000.0 },
        { "Q 0.1 acts as 0.2", peak, 1000.0, 0.1, 1000.0, 0.2, 48000.0 },
        { "Q 12 acts as 8", peak, 1000.0, 12.0, 1000.0, 8.0, 48000.0 },
        { "low shelf ignores Q", lowShelf, 80.0, 0.1, 80.0, 5.0, 48000.0 },
        { "high shelf ignores Q", highShelf, 5000.0, 12.0, 5000.0, 0.7, 48000.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The gain must not be flat here: at 0 dB both sides would be the identity and the rows
        // would pass without any clamping.
        expectSameCoefficients (makeBandCoefficients (row.band, row.frequency, 6.0, row.q, row.sampleRate),
                                makeBandCoefficients (row.band, row.sameFrequency, 6.0, row.sameQ, row.sampleRate),
                                1e-12);
    }

    // The clamped peak still behaves as a peak at its clamped centre.
    EXPECT_NEAR (magnitudeDb (makeBandCoefficients (peak, 30000.0, 6.0, 1.0, 48000.0), 21600.0, 48000.0), 6.0, 1e-9);
}

TEST (BandCoefficients, EveryBandNumberOtherThanZeroAndOneIsTheHighShelf)
{
    const auto reference = makeBandCoefficients (highShelf, 5000.0, 6.0, 1.0, 48000.0);
    // Shows first that the reference is a high shelf, with its full gain at Nyquist, so that
    // equality with it below means something.
    EXPECT_NEAR (magnitudeDb (reference, 24000.0, 48000.0), 6.0, 1e-9);

    for (const auto band : { 3, -1, 100, std::numeric_limits<int>::min() })
    {
        SCOPED_TRACE (band);
        expectSameCoefficients (makeBandCoefficients (band, 5000.0, 6.0, 1.0, 48000.0), reference);
    }
}

TEST (BandCoefficients, CutIsTheExactInverseOfTheBoost)
{
    struct Row
    {
        int band;
        double frequency, gainDb, q;
    };

    const Row rows[] = {
        { peak, 1000.0, 6.0, 1.0 },
        { peak, 350.0, 18.0, 8.0 },
        { peak, 6000.0, 12.0, 0.2 },
        { lowShelf, 80.0, 9.0, 1.0 },
        { highShelf, 5000.0, 15.0, 1.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (::testing::Message() << "band " << row.band << ", " << row.frequency << " Hz, Q " << row.q);
        const auto boost = makeBandCoefficients (row.band, row.frequency, row.gainDb, row.q, 48000.0);
        // Negating the gain turns A into 1 / A, which swaps numerator and denominator. The two
        // responses multiply to 1, so their levels in dB add up to 0.
        const auto cut = makeBandCoefficients (row.band, row.frequency, -row.gainDb, row.q, 48000.0);

        for (double f = 0.0; f <= 24000.0; f += 250.0)
            EXPECT_NEAR (magnitudeDb (boost, f, 48000.0) + magnitudeDb (cut, f, 48000.0), 0.0, 1e-9) << f << " Hz";
    }
}

TEST (StereoBiquad, MatchesTheDifferenceEquationAndKeepsItsChannelsApart)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto& coefficients : { makeBandCoefficients (peak, 1000.0, 9.0, 2.0, 48000.0),
                                      makeBandCoefficients (lowShelf, 80.0, -12.0, 1.0, 48000.0),
                                      makeBandCoefficients (highShelf, 5000.0, 6.0, 1.0, 44100.0) })
    {
        const auto left = noise (512, 2);
        const auto right = noise (512, 3);
        const auto expectedLeft = directFormOne (coefficients, left);
        const auto expectedRight = directFormOne (coefficients, right);

        // Interleaved use of both channels must give each channel exactly what it gives alone.
        StereoBiquad both, leftAlone, rightAlone;
        // The same coefficients but separate state, so any difference between the sections comes
        // from the channels affecting each other.
        both.coefficients = leftAlone.coefficients = rightAlone.coefficients = coefficients;

        for (size_t n = 0; n < left.size(); ++n)
        {
            const auto l = both.processSample (left[n], 0);
            const auto r = both.processSample (right[n], 1);

            EXPECT_NEAR (l, expectedLeft[n], 1e-12 * (1.0 + std::abs (expectedLeft[n])));
            EXPECT_NEAR (r, expectedRight[n], 1e-12 * (1.0 + std::abs (expectedRight[n])));
            // The same arithmetic on the same input, hence exact equality. Each call advances its
            // section's state, so every section must be called once per sample and channel.
            EXPECT_EQ (l, leftAlone.processSample (left[n], 0));
            EXPECT_EQ (r, rightAlone.processSample (right[n], 1));
        }
    }
}

TEST (StereoBiquad, ResetClearsBothChannelsAndKeepsTheCoefficients)
{
    juce::ScopedNoDenormals noDenormals;
    const auto coefficients = makeBandCoefficients (peak, 200.0, 12.0, 4.0, 48000.0);

    StereoBiquad used;
    used.coefficients = coefficients;

    // Opposite signals leave both channels with state of their own to clear.
    for (const auto x : noise (300, 4))
    {
        used.processSample (x, 0);
        used.processSample (-x, 1);
    }

    used.reset();
    expectSameCoefficients (used.coefficients, coefficients);

    StereoBiquad fresh;
    fresh.coefficients = coefficients;

    for (int n = 0; n < 64; ++n)
    {
        // A single impulse followed by zeros: state left over in either channel would add its own
        // ringing to the response and break the equality with the fresh section.
        const auto x = n == 0 ? 1.0 : 0.0;

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (used.processSample (x, channel), fresh.processSample (x, channel));
    }
}
