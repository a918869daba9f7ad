/*
 * Turns the sample blocks handed over by the processor into falling spectrum levels and draws the
 * whole EQ view from them and from the current parameter values. updateSpectrum lowers the levels
 * in spectrumDb, folds a waiting block in through analyseCapture and asks for a repaint; paint
 * then only reads that array. The response curves keep no state between paints: the band sections
 * are rebuilt from the parameters and evaluated with magnitudeDb at every pixel column. Spectrum,
 * grid, curves and handles share one logarithmic frequency axis, so a change to that axis has to
 * reach both columnFrequency and frequencyToX.
 */
#include "editor/GraphicEQ.h"

#include <cmath>
#include <complex>

// The spectrum analyser and the drawing of the EQ view.

namespace
{
const juce::Colour backgroundColour { 0xff0d1721 };
const juce::Colour gridLabelColour { 0xff91a4b5 };
const juce::Colour spectrumColour = juce::Colour (0xff7493ad).withAlpha (0.26f);
const juce::Colour spectrumLabelColour { 0xff718ba0 };
const juce::Colour bandColours[3] { juce::Colour (0xffffbd69), juce::Colour (0xff49a2ff), juce::Colour (0xff77e778) };
const juce::Colour totalCurveOnColour { 0xff31d5f1 };
const juce::Colour totalCurveOffColour { 0xff6a7c89 };
const juce::Colour textColour { 0xffa6b8c8 };

constexpr double gridFrequencies[] { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 };
constexpr int gridGains[] { -24, -12, 0, 12, 24 };
constexpr int spectrumLabelLevels[] { 0, -45, -90 };
constexpr float fontHeight = 11.0f;
// Taken off once per updateSpectrum call, so the speed of the fall depends on the tick rate: at 25
// ticks a second it is 20 dB per second.
constexpr float decayPerTickDb = 0.8f;
constexpr double spectrumRangeDb = 90.0; // the spectrum's scale: -90 dBFS at the plot bottom, 0 at the top
} // namespace

//==============================================================================
void GraphicEQ::updateSpectrum()
{
    // A drag keeps its change gestures open, so one still running when EQ goes off is ended at the
    // next tick instead of waiting for the mouse button.
    if (dragBand >= 0 && ! isEqOn())
        endDrag();

    // The fall comes before the new block, so a fresh peak appears at its full level. Without new
    // input a bin at -30 dB reads -30.8 after one tick and comes to rest at floorDb.
    for (auto& level : spectrumDb)
        level = juce::jmax (level - decayPerTickDb, floorDb);

    // Taken whatever is shown: a block left waiting would stop the audio thread publishing.
    if (processor.spectrumFifo.pull (capture, spectrumSampleRate) && showSpectrum)
        analyseCapture();

    // Needed even when no block was waiting, because the held levels have fallen.
    repaint();
}

// Raises spectrumDb wherever the captured block is louder and never lowers it, so levels rise at
// once and the fall is left to updateSpectrum. hannWindow and windowSum must be filled before the
// first call.
void GraphicEQ::analyseCapture()
{
    // The arrays are twice fftSize long and each transform overwrites them, so they are cleared in
    // full before the windowed samples take the lower half.
    fftL.fill (0.0f);
    fftR.fill (0.0f);

    for (size_t i = 0; i < (size_t) fftSize; ++i)
    {
        fftL[i] = hannWindow[i] * capture[i][0];
        fftR[i] = hannWindow[i] * capture[i][1];
    }

    // The flag limits the work to the non-negative frequencies, bins 0 to fftSize / 2, which are
    // the numBins values that matter here.
    fft.performFrequencyOnlyForwardTransform (fftL.data(), true);
    fft.performFrequencyOnlyForwardTransform (fftR.data(), true);

    // 2 / windowSum brings a full-scale sine to 1; the channels mix as their mean power.
    for (size_t b = 1; b < (size_t) numBins; ++b)
    {
        // The loop starts at 1, so the DC bin is never written; paint keeps its lowest index at 1
        // to match.
        const auto l = 2.0 * fftL[b] / windowSum;
        const auto r = 2.0 * fftR[b] / windowSum;
        // A full-scale sine in both channels gives 1, or 0 dB; in one channel alone it gives the
        // root of 0.5, about -3 dB.
        const auto level = std::sqrt ((l * l + r * r) * 0.5);
        // The limit of 0.00001 equals -100 dB, the same as floorDb, and keeps the logarithm away
        // from zero.
        const auto db = (float) (20.0 * std::log10 (level > 0.00001 ? level : 0.00001)); // a NaN reads as the floor
        spectrumDb[b] = juce::jmax (db, spectrumDb[b]);
    }
}

// Evaluates the section's transfer function on the unit circle. The coefficients must be scaled so
// that a0 is 1, with a1 and a2 carrying the sign that the denominator adds.
double GraphicEQ::magnitudeDb (const BiquadCoefficients& c, double frequency, double sampleRate)
{
    // The negative angle makes z the one-sample delay, so its powers pair directly with b1, b2, a1
    // and a2. At a quarter of the sample rate the angle is -pi / 2 and z is -i.
    const auto theta = -juce::MathConstants<double>::twoPi * frequency / sampleRate;
    const std::complex<double> z { std::cos (theta), std::sin (theta) };
    const auto h = (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
    const auto magnitude = std::abs (h);
    // The limit keeps a perfect null finite, so the three bands' dB values can still be summed in
    // paint.
    return 20.0 * std::log10 (magnitude > 1.0e-12 ? magnitude : 1.0e-12); // a NaN reads as the floor
}

//==============================================================================
juce::String GraphicEQ::frequencyLabel (double frequency)
{
    if (frequency < 1000.0)
        return juce::String ((int) frequency);

    // The grid's values from 1000 Hz up are whole thousands, so 20000 becomes "20k".
    return juce::String (frequency / 1000.0, 0) + "k";
}

juce::String GraphicEQ::gainLabel (int gainDb)
{
    // Negative numbers bring their own sign, so only positive ones need a prefix: 12 gives "+12"
    // and 0 stays "0".
    return (gainDb > 0 ? "+" : "") + juce::String (gainDb);
}

// The band indexes the name and id tables unchecked, so it must be 0 to 2; paint passes its
// limited selection.
juce::String GraphicEQ::infoText (int band) const
{
    static const char* const names[3] { "LOW", "MID", "HIGH" };

    auto text = juce::String (names[band]) + "  " + juce::String (readValue (freqIds[band]), 0) + " Hz / "
                + juce::String (readValue (gainIds[band]), 1) + " dB";

    if (band == 1)
        text << " / Q " << juce::String (readValue ("midQ"), 2);

    return text;
}

juce::String GraphicEQ::captionText (bool eqOn) const
{
    return eqOn ? "EQ dB  |  OUTPUT SPECTRUM dBFS" : "EQ OFF - saved curve";
}

//==============================================================================
void GraphicEQ::paint (juce::Graphics& g)
{
    const auto w = plotWidth();
    const auto h = (float) plotHeight();
    const auto plotBottom = plotTop + h;
    const auto plotRight = plotLeft + (float) w;
    const auto top = topFrequency();
    const auto rate = curveSampleRate();

    // The column's frequency on the same logarithmic axis as frequencyToX.
    const auto columnFrequency = [w, top] (int column)
    {
        // Column 0 gives 20 Hz and column w the top frequency. With a top of 20000 Hz the middle
        // column is their geometric mean, about 632 Hz. A plot without width gets 20 Hz instead of
        // a division by zero.
        const auto t = w > 0 ? juce::jlimit (0.0, 1.0, (double) column / w) : 0.0;
        return bottomFrequency * std::pow (top / bottomFrequency, t);
    };

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 7.0f);

    const auto eqOn = isEqOn();
    jassert (selectedBand >= 0 && selectedBand < 3);
    const auto selected = juce::jlimit (0, 2, selectedBand); // it indexes the band tables
    g.setFont (juce::Font (fontHeight));

    for (const auto f : gridFrequencies)
    {
        // The top of the axis can lie below the highest grid lines, which would then fall outside
        // the plot.
        if (f > top)
            continue;

        const auto x = (int) frequencyToX (f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawVerticalLine (x, plotTop, plotBottom);
        g.setColour (gridLabelColour);
        g.drawText (frequencyLabel (f), x - 18, (int) (plotBottom + 4.0f), 36, 17, juce::Justification::centred, true);
    }

    for (const auto gain : gridGains)
    {
        const auto y = (int) gainToY (gain);
        g.setColour (juce::Colours::white.withAlpha (gain == 0 ? 0.22f : 0.07f));
        g.drawHorizontalLine (y, plotLeft, plotRight);
        g.setColour (gridLabelColour);
        g.drawText (gainLabel (gain), 0, y - 8, 33, 16, juce::Justification::right, true);
    }

    if (showSpectrum)
    {
        // Bins follow the rate the block came with; the axis follows the current rate.
        const auto binsPerHz = fftSize / juce::jmax (8000.0, spectrumSampleRate);
        juce::Path area;
        // The outline starts and ends on the plot's bottom edge, so the closed path fills the
        // region under the levels.
        area.startNewSubPath (plotLeft, plotBottom);

        for (int i = 0; i <= w; ++i)
        {
            // A fractional bin position: at 48000 Hz, 1000 Hz lies at 85.33, so the level is taken
            // a third of the way from bin 85 to bin 86.
            const auto p = columnFrequency (i) * binsPerHz;
            // The upper limit keeps k + 1 inside the array. Past the last bin frac stops at 1,
            // which holds that bin's level to the right edge.
            const auto k = juce::jlimit (1, numBins - 2, (int) p);
            const auto frac = (float) juce::jlimit (0.0, 1.0, p - k);
            const auto level = spectrumDb[(size_t) k] + (spectrumDb[(size_t) k + 1] - spectrumDb[(size_t) k]) * frac;
            // -90 dB maps to 0 and 0 dB to 1, so -45 dB reaches half the height. Levels between
            // the -100 dB floor and -90 dB lie on the bottom edge.
            const auto height = juce::jlimit (0.0f, 1.0f, (level + (float) spectrumRangeDb) / (float) spectrumRangeDb);
            area.lineTo (plotLeft + (float) i, plotBottom - h * height);
        }

        area.lineTo (plotRight, plotBottom);
        area.closeSubPath();
        g.setColour (spectrumColour);
        g.fillPath (area);

        g.setColour (spectrumLabelColour);
        for (const auto v : spectrumLabelLevels)
        {
            const auto y = (int) (plotBottom - (float) ((v + spectrumRangeDb) / spectrumRangeDb) * h) - 8;
            g.drawText (juce::String (v), (int) (plotRight + 3.0f), y, 31, 16, juce::Justification::left, true);
        }
    }

    // The engine's own coefficients, so the curve is the filter that plays; drawn with EQ off
    // too, as the stored settings.
    BiquadCoefficients bands[3];
    for (int band = 0; band < 3; ++band)
        bands[band] = makeBandCoefficients (band, readValue (freqIds[band]), readValue (gainIds[band]), band == 1 ? readValue ("midQ") : 1.0, rate);

    juce::Path totalCurve, selectedCurve;

    for (int i = 0; i <= w; ++i)
    {
        const auto f = columnFrequency (i);
        double response[3];
        for (int band = 0; band < 3; ++band)
            response[band] = magnitudeDb (bands[band], f, rate);

        const auto x = plotLeft + (float) i;
        // The bands act in series, so their magnitudes multiply and their dB values add: +6, -3
        // and 0 dB give +3 dB.
        const auto yTotal = gainToY (response[0] + response[1] + response[2]);
        const auto ySelected = gainToY (response[selected]);

        if (i == 0)
        {
            totalCurve.startNewSubPath (x, yTotal);
            selectedCurve.startNewSubPath (x, ySelected);
        }
        else
        {
            totalCurve.lineTo (x, yTotal);
            selectedCurve.lineTo (x, ySelected);
        }
    }

    g.setColour (bandColours[selected].withAlpha (eqOn ? 0.3f : 0.15f));
    g.strokePath (selectedCurve, juce::PathStrokeType (1.0f));
    g.setColour (eqOn ? totalCurveOnColour : totalCurveOffColour);
    g.strokePath (totalCurve, juce::PathStrokeType (2.0f));

    for (int band = 0; band < 3; ++band)
    {
        // A handle sits at its band's own frequency and gain, not on the total curve, which
        // overlapping bands can pull away from it.
        const auto x = frequencyToX (readValue (freqIds[band]));
        const auto y = gainToY (readValue (gainIds[band]));

        g.setColour (bandColours[band].withAlpha (eqOn ? 1.0f : 0.45f));
        if (band == selected)
            g.drawEllipse (x - 10.0f, y - 10.0f, 20.0f, 20.0f, 1.5f);
        g.fillEllipse (x - 6.0f, y - 6.0f, 12.0f, 12.0f);

        g.setColour (juce::Colours::white);
        g.drawText (juce::String (band + 1), (int) x - 8, (int) y - 24, 16, 16, juce::Justification::centred, true);
    }

    g.setColour (textColour);
    g.drawText (infoText (selected), 10, 3, getWidth() - 20, 18, juce::Justification::left, true);
    g.drawText (captionText (eqOn), 10, 3, getWidth() - 20, 18, juce::Justification::right, true);
}
