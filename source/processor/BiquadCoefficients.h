#pragma once

// Normalised coefficients of one second-order section (a0 = 1); the feedback weights carry
// the sign of the denominator 1 + a1 z^-1 + a2 z^-2.
struct BiquadCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// One EQ band: 0 low shelf, 1 peak, anything else high shelf. The engine plays and the editor
// draws these same coefficients.
BiquadCoefficients makeBandCoefficients (int band, double frequency, double gainDb, double q, double sampleRate);
