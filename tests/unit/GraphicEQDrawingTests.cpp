/*
 * Checks the equaliser view by its numbers, its drawing calls and its pixels. Audio is pushed into
 * the processor's spectrum FIFO, updateSpectrum turns a finished block into held levels per bin,
 * and paint draws them with the grid, curves, handles and text. RecordedPaint keeps both an image
 * and a log of the calls, and the tests find a shape in that log by its exact colour. A block must
 * be complete before updateSpectrum can take it, and updateSpectrum must run before a paint can
 * show it.
 */
#include "editor/GraphicEQ.h"
#include "support/GraphicEQFixture.h"
#include "support/GraphicEQTestAccess.h"
#include "support/RecordingGraphicsContext.h"
#include "support/ViewSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using eqtest::EqRig;
using eqtest::raw;
using eqtest::setParameter;
using Kind = RecordingGraphicsContext::Kind;

namespace
{
// These colours serve as search keys into the recorded calls. If the view's palette changes,
// lookups come back empty until the values here follow.
const juce::Colour background { 0xff0d1721 };
// Indexed by band: 0 is Low, 1 is Mid and 2 is High.
const juce::Colour bandColours[3] { juce::Colour (0xffffbd69), juce::Colour (0xff49a2ff), juce::Colour (0xff77e778) };
const juce::Colour totalOn { 0xff31d5f1 };
const juce::Colour totalOff { 0xff6a7c89 };
const juce::Colour gridLabel { 0xff91a4b5 };
const juce::Colour spectrumLabel { 0xff718ba0 };
const juce::Colour spectrumArea = juce::Colour (0xff7493ad).withAlpha (0.26f);

constexpr int sineBin = 93; // 1089.84 Hz at 48 kHz

// One whole hand-off block of a sine at the centre of a bin, pushed as the audio thread does.
void pushSineBlock (KickProcessor& processor, int bin, double rate, float leftAmplitude, float rightAmplitude)
{
    for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
    {
        // The sine makes exactly `bin` whole cycles in the block, so its energy stays in that bin
        // and the window's neighbours and does not leak across the spectrum.
        const auto s = (float) std::sin (juce::MathConstants<double>::twoPi * bin * i / SpectrumFifo::blockFrames);
        processor.spectrumFifo.push (leftAmplitude * s, rightAmplitude * s, rate);
    }
}

void pushSilentBlock (KickProcessor& processor, double rate = 48000.0)
{
    for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
        processor.spectrumFifo.push (0.0f, 0.0f, rate);
}

// Paints into an image and logs the calls on the way.
struct RecordedPaint
{
    // An image needs at least one pixel each way, hence the minimum of 1 for a view of size 0. The
    // software image type keeps the pixels in memory, where they can be read back on every
    // platform.
    explicit RecordedPaint (GraphicEQ& eq)
        : image (juce::Image::ARGB, juce::jmax (1, eq.getWidth()), juce::jmax (1, eq.getHeight()), true, juce::SoftwareImageType()),
          renderer (image),
          recorder (renderer)
    {
        juce::Graphics g (recorder);
        eq.paint (g);
    }

    std::vector<RecordingGraphicsContext::Call> callsIn (juce::Colour colour, Kind kind) const
    {
        std::vector<RecordingGraphicsContext::Call> found;
        // The match includes alpha: a band's colour at 0.3 is its curve and the same colour when
        // opaque is its handle, and the two never mix.
        for (const auto& call : recorder.callsOf (kind))
            if (call.colour() == colour)
                found.push_back (call);
        return found;
    }

    // Gives a position among all drawing calls, so that two colours can be compared for order. -1
    // means the colour was never used.
    int firstIndexOf (juce::Colour colour) const
    {
        const auto calls = recorder.drawingCalls();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].colour() == colour)
                return (int) i;
        return -1;
    }

    juce::StringArray textsIn (juce::Colour colour) const
    {
        juce::StringArray texts;
        for (const auto& run : recorder.textRuns())
            if (run.colour == colour)
                texts.add (run.text);
        return texts;
    }

    // The order of these three members matters. They are built in this order, and the renderer
    // needs the image just as the recorder needs the renderer.
    juce::Image image;
    juce::LowLevelGraphicsSoftwareRenderer renderer;
    RecordingGraphicsContext recorder;
};

// Shows both colours when a probe fails.
bool near (juce::Colour actual, juce::Colour expected) { return ViewSnapshots::near (actual, expected); }
// The wider tolerance of 40 is for thin antialiased strokes, whose pixels are partly background.
bool roughly (juce::Colour actual, juce::Colour expected) { return ViewSnapshots::near (actual, expected, 40); }
// Works out the colour expected where a translucent layer lies on a known one.
juce::Colour over (juce::Colour below, juce::Colour above) { return ViewSnapshots::over (below, { above }); }
} // namespace

//==============================================================================
TEST (GraphicEQAnalyser, AFullScaleSineAtABinCentreReadsZeroDbWithTheChannelsMixedByPower)
{
    struct Case
    {
        float left, right;
        float expectedDb;
    };

    // The level is the mean of the two channels' powers. One full channel gives (1 + 0) / 2 = 0.5,
    // or -3.01 dB, and two at half amplitude give 0.25, or -6.02 dB. Adding amplitudes instead
    // would put the single channel at -6.02 dB.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.0f },
        { 1.0f, 0.0f, -3.01f },
        { 0.0f, 1.0f, -3.01f },
        { 0.5f, 0.5f, -6.02f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.left) + " / " + juce::String (c.right));
        EqRig rig;
        pushSineBlock (*rig.processor, sineBin, 48000.0, c.left, c.right);
        // The flag shows that the pushes made one whole block. Without it updateSpectrum would
        // have nothing to analyse.
        ASSERT_TRUE (rig.processor->spectrumFifo.readyFlag.load());

        rig.eq->updateSpectrum();

        EXPECT_FALSE (rig.processor->spectrumFifo.readyFlag.load());
        const auto& db = GraphicEQTestAccess::spectrumDb (*rig.eq);
        EXPECT_NEAR (db[sineBin], c.expectedDb, 0.05f);
        // 6.02 dB down is half the amplitude, which is what a Hann window leaves in the bin next
        // to a centred sine.
        EXPECT_NEAR (db[sineBin + 1], c.expectedDb - 6.02f, 0.1f); // the window's first neighbours
        EXPECT_LT (db[sineBin + 10], c.expectedDb - 60.0f);
        EXPECT_EQ (db[0], -100.0f); // the constant component is never analysed
    }
}

TEST (GraphicEQAnalyser, HeldLevelsFallByAFixedStepPerTickToTheFloor)
{
    EqRig rig;
    pushSineBlock (*rig.processor, sineBin, 48000.0, 1.0f, 1.0f);
    rig.eq->updateSpectrum();
    // A reference, so each later read sees the levels after the newest tick.
    const auto& db = GraphicEQTestAccess::spectrumDb (*rig.eq);
    const auto peak = db[sineBin];

    // From 0 dB at 0.8 dB per tick the floor of -100 is reached at tick 125. The last five ticks
    // show that the level stops there.
    for (int tick = 1; tick <= 130; ++tick)
    {
        // A silent block now and then: it never lowers what is held.
        if (tick % 10 == 0)
            pushSilentBlock (*rig.processor);

        rig.eq->updateSpectrum();
        // The sum is clamped like the view's own. Tick 10 expects -8 dB even though a silent block
        // arrived, since new levels can raise the held ones but not pull them down.
        ASSERT_NEAR (db[sineBin], juce::jmax (peak - 0.8f * (float) tick, -100.0f), 0.001f) << "tick " << tick;
    }

    // Exact equality is meant: a level that has reached the floor is clamped to it and carries no
    // rounding error.
    for (const auto level : db)
        ASSERT_EQ (level, -100.0f);
}

TEST (GraphicEQAnalyser, HiddenSpectrumStillHandsEveryBlockBack)
{
    EqRig rig;
    rig.eq->showSpectrum = false;
    // The unusual rate shows that the block was really taken, as the view reports 96000
    // afterwards.
    pushSineBlock (*rig.processor, sineBin, 96000.0, 1.0f, 1.0f);

    rig.eq->updateSpectrum();

    EXPECT_FALSE (rig.processor->spectrumFifo.readyFlag.load()); // the audio thread may publish again
    EXPECT_EQ (GraphicEQTestAccess::spectrumSampleRate (*rig.eq), 96000.0);
    EXPECT_EQ (GraphicEQTestAccess::spectrumDb (*rig.eq)[sineBin], -100.0f); // but nothing was analysed

    // A second block gets through because the first was handed back. If a hidden view left the
    // flag set, the spectrum would still be stuck on the old block when shown again.
    pushSineBlock (*rig.processor, sineBin, 44100.0, 1.0f, 1.0f);
    EXPECT_TRUE (rig.processor->spectrumFifo.readyFlag.load());

    // Shown again, the display builds up from the next block.
    rig.eq->showSpectrum = true;
    rig.eq->updateSpectrum();
    EXPECT_EQ (GraphicEQTestAccess::spectrumSampleRate (*rig.eq), 44100.0);
    EXPECT_NEAR (GraphicEQTestAccess::spectrumDb (*rig.eq)[sineBin], 0.0f, 0.05f);
}

//==============================================================================
TEST (GraphicEQPaint, GridLinesAndLabelsFollowTheCurrentRate)
{
    struct Case
    {
        double rate;
        const char* labels;
        double lastLine;
    };

    // Both tops noted here are 0.45 times the rate. At 44100 Hz that is 19845, just short of
    // 20000, so the 20k line and its label drop out together.
    const Case cases[] = {
        { 48000.0, "20 50 100 200 500 1k 2k 5k 10k 20k", 20000.0 },
        { 44100.0, "20 50 100 200 500 1k 2k 5k 10k", 10000.0 }, // the top is 19845 Hz
        { 8000.0, "20 50 100 200 500 1k 2k", 2000.0 }, // the top is 3600 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        EqRig rig;
        // Set directly, without preparing the processor, because the view takes its frequency axis
        // from this value.
        rig.processor->currentSampleRate = c.rate;
        const RecordedPaint paint (*rig.eq);

        // Alpha 0.08 picks out the frequency lines. The gain lines use 0.07, and 0.22 at 0 dB, so
        // they stay out of this list.
        const auto lines = paint.callsIn (juce::Colours::white.withAlpha (0.08f), Kind::fillRect);
        const auto labels = paint.textsIn (gridLabel);
        // Both sets of labels share one colour and the frequencies are drawn first. The five gain
        // labels are therefore split off from the end, whatever the number of frequencies.
        const auto frequencyLabels = juce::StringArray (labels.begin(), labels.size() - 5).joinIntoString (" ");
        const auto gainLabels = juce::StringArray (labels.begin() + labels.size() - 5, 5).joinIntoString (" ");

        EXPECT_EQ (frequencyLabels, c.labels);
        EXPECT_EQ (gainLabels, "-24 -12 0 +12 +24");
        ASSERT_EQ (lines.size(), (size_t) juce::StringArray::fromTokens (c.labels, false).size());

        // Each line is one unit wide at its frequency's truncated x, over the plot's height.
        EXPECT_EQ (lines.front().bounds, juce::Rectangle<float> (38.0f, 24.0f, 1.0f, 85.0f));
        EXPECT_EQ (lines.back().bounds.getX(), (float) (int) rig.eq->frequencyToX (c.lastLine));
        for (const auto& run : paint.recorder.textRuns())
            EXPECT_EQ (run.font.getHeight(), 11.0f) << run.text;
    }
}

TEST (GraphicEQPaint, ZeroDbLineBackgroundAndHandlesShowInThePicture)
{
    EqRig rig;
    setParameter (*rig.processor, "lowDb", 18.0f);
    setParameter (*rig.processor, "highDb", -18.0f);
    // The Low band is chosen so that the ring check cannot pass on the default selection, which is
    // the Mid band.
    rig.eq->selectedBand = 0;

    const RecordedPaint on (*rig.eq);
    const auto& image = on.image;

    // The rounded background leaves the very corner empty.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_PRED2 (near, image.getPixelAt (410, 0), background);

    // Left of the handles the curves lie high (the Low shelf's +18 dB), so the gain grid shows:
    // 0 dB brighter than the other lines.
    EXPECT_PRED2 (near, image.getPixelAt (60, 66), over (background, juce::Colours::white.withAlpha (0.22f)));
    EXPECT_PRED2 (near, image.getPixelAt (60, 80), over (background, juce::Colours::white.withAlpha (0.07f)));
    // Row 88 falls between two gain lines, which shows that the two rows above were read on lines
    // and not on an even tint.
    EXPECT_PRED2 (near, image.getPixelAt (60, 88), background);
    const auto zeroLine = on.callsIn (juce::Colours::white.withAlpha (0.22f), Kind::fillRect);
    ASSERT_EQ (zeroLine.size(), 1u);
    EXPECT_EQ (zeroLine[0].bounds, juce::Rectangle<float> (38.0f, 66.0f, 744.0f, 1.0f));

    // Handle centres in their band colours; the High handle at -18 dB lies off both curves.
    const auto centre = [&] (int band)
    { return rig.handleOf (band).roundToInt(); };
    // The centres come from the rig, so they follow the gains set above and need no fixed pixel
    // positions.
    for (int band = 0; band < 3; ++band)
        EXPECT_PRED2 (near, image.getPixelAt (centre (band).x, centre (band).y), bandColours[band]) << band;

    // Only the selected band has a ring: a stroke 20 units across plus its width.
    for (int band = 0; band < 3; ++band)
    {
        int rings = 0;
        // The ring is found by size: 20 units plus a stroke of 1.5 makes 21.5. Other paths in the
        // same colour have other widths and are not counted.
        for (const auto& call : on.callsIn (bandColours[band], Kind::fillPath))
            rings += std::abs (call.bounds.getWidth() - 21.5f) < 0.1f ? 1 : 0;
        EXPECT_EQ (rings, band == 0 ? 1 : 0) << band;
    }
    // Ten units above the centre lies on the ring itself. It is antialiased there, hence the loose
    // comparison.
    EXPECT_PRED2 (roughly, image.getPixelAt (centre (0).x, centre (0).y - 10), bandColours[0]);

    // With EQ off the same picture in the off colours: handles at 45 %, the curve grey.
    setParameter (*rig.processor, "eqOn", 0.0f);
    const RecordedPaint off (*rig.eq);
    // At 45 % anything under the handle shines through, so only the High handle, clear of both
    // curves, can be compared with the plain background.
    EXPECT_PRED2 (near, off.image.getPixelAt (centre (2).x, centre (2).y), over (background, bandColours[2].withAlpha (0.45f)));
    EXPECT_EQ (off.callsIn (totalOn, Kind::fillPath).size(), 0u);
    EXPECT_EQ (off.callsIn (totalOff, Kind::fillPath).size(), 1u);
    EXPECT_EQ (off.callsIn (bandColours[0].withAlpha (0.15f), Kind::fillPath).size(), 1u);
    // The first recording keeps what it drew before EQ was switched off. The selected curve goes
    // from 0.3 to 0.15, half its alpha.
    EXPECT_EQ (on.callsIn (bandColours[0].withAlpha (0.3f), Kind::fillPath).size(), 1u);
}

TEST (GraphicEQPaint, DrawsInLayersFromBackgroundToText)
{
    EqRig rig;
    // The spectrum needs a block first. Silence would leave its area with nothing to show and its
    // place in the order could not be found.
    pushSineBlock (*rig.processor, sineBin, 48000.0, 1.0f, 1.0f);
    rig.eq->updateSpectrum();
    const RecordedPaint paint (*rig.eq);

    const int order[] = {
        paint.firstIndexOf (background),
        paint.firstIndexOf (juce::Colours::white.withAlpha (0.08f)),
        paint.firstIndexOf (juce::Colours::white.withAlpha (0.22f)),
        paint.firstIndexOf (spectrumArea),
        paint.firstIndexOf (spectrumLabel),
        paint.firstIndexOf (bandColours[1].withAlpha (0.3f)), // the selected band's own curve
        paint.firstIndexOf (totalOn),
        paint.firstIndexOf (bandColours[0]),
        paint.firstIndexOf (bandColours[1]),
        paint.firstIndexOf (bandColours[2]),
        paint.firstIndexOf (juce::Colour (0xffa6b8c8)),
    };

    for (size_t i = 0; i < std::size (order); ++i)
    {
        // Checked first because a missing colour gives -1, which would pass as being drawn before
        // the next layer.
        ASSERT_GE (order[i], 0) << i;
        if (i > 0)
        {
            EXPECT_LT (order[i - 1], order[i]) << i;
        }
    }
}

TEST (GraphicEQPaint, CurvesAreTheEnginesOwnBandResponses)
{
    EqRig rig;

    // Every gain at 0 dB: all three sections are the identity and the curve is the 0 dB line.
    {
        const RecordedPaint paint (*rig.eq);
        const auto total = paint.callsIn (totalOn, Kind::fillPath);
        ASSERT_EQ (total.size(), 1u);
        // 0 dB lies at 66.5, the middle of a plot from 24 to 109. A stroke 2 wide reaches one unit
        // to each side, from 65.5 to 67.5.
        EXPECT_NEAR (total[0].bounds.getY(), 65.5f, 0.01f);
        EXPECT_NEAR (total[0].bounds.getBottom(), 67.5f, 0.01f);
        EXPECT_NEAR (total[0].bounds.getX(), 38.0f, 0.01f);
        EXPECT_NEAR (total[0].bounds.getRight(), 782.0f, 0.01f);
    }

    // A +12 dB peak at 1 kHz: the curve's top is the peak (stroke 2 wide) and the selected
    // curve is the same band alone.
    setParameter (*rig.processor, "midHz", 1000.0f);
    setParameter (*rig.processor, "midDb", 12.0f);
    setParameter (*rig.processor, "midQ", 2.0f);
    {
        const RecordedPaint paint (*rig.eq);
        const auto total = paint.callsIn (totalOn, Kind::fillPath);
        const auto selected = paint.callsIn (bandColours[1].withAlpha (0.3f), Kind::fillPath);
        ASSERT_EQ (total.size(), 1u);
        ASSERT_EQ (selected.size(), 1u);
        EXPECT_NEAR (total[0].bounds.getY(), rig.eq->gainToY (12.0) - 1.0f, 0.05f);
        // The selected band's stroke is 1 wide, so its top edge is half a unit above the peak,
        // against a whole unit for the total curve.
        EXPECT_NEAR (selected[0].bounds.getY(), rig.eq->gainToY (12.0) - 0.5f, 0.05f);
    }

    const auto peak = makeBandCoefficients (1, 1000.0, 12.0, 2.0, 48000.0);
    EXPECT_NEAR (GraphicEQ::magnitudeDb (peak, 1000.0, 48000.0), 12.0, 1.0e-9);
    // A shelf has half its gain, in dB, at its corner frequency: +6 dB at 80 Hz reads 3 dB there.
    EXPECT_NEAR (GraphicEQ::magnitudeDb (makeBandCoefficients (0, 80.0, 6.0, 1.0, 48000.0), 80.0, 48000.0), 3.0, 0.01);

    // A response that is not a number counts as the floor, never below it.
    const BiquadCoefficients broken { std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0, 0.0 };
    // -240 dB is an amplitude of 1e-12. The floor also catches the all-zero filter on the next
    // line, whose magnitude of 0 would give a logarithm of minus infinity.
    EXPECT_EQ (GraphicEQ::magnitudeDb (broken, 1000.0, 48000.0), -240.0);
    EXPECT_EQ (GraphicEQ::magnitudeDb ({ 0.0, 0.0, 0.0, 0.0, 0.0 }, 1000.0, 48000.0), -240.0);
}

TEST (GraphicEQPaint, SpectrumAreaFollowsTheBlocksRateOnTheCurrentAxis)
{
    EqRig rig;

    // A block at 96 kHz on an axis at 48 kHz: bin 43 is 1007.8 Hz, not 503.9 Hz.
    pushSineBlock (*rig.processor, 43, 96000.0, 1.0f, 1.0f);
    rig.eq->updateSpectrum();
    const auto peakX = juce::roundToInt (rig.eq->frequencyToX (43.0 * 96000.0 / 4096.0));
    // Where the peak would land if the bins were read at the axis rate instead of the block's own.
    const auto wrongX = juce::roundToInt (rig.eq->frequencyToX (43.0 * 48000.0 / 4096.0));

    const auto shown = ViewSnapshots::paint (*rig.eq);
    // The scale spreads 90 dB over 85 units, so row 30, six units below the top, stands for about
    // -6.4 dB. The 0 dB peak covers it and the quiet bins elsewhere do not.
    EXPECT_PRED2 (near, shown.getPixelAt (peakX, 30), over (background, spectrumArea));
    EXPECT_PRED2 (near, shown.getPixelAt (wrongX, 30), background);

    rig.eq->showSpectrum = false;
    EXPECT_PRED2 (near, ViewSnapshots::paint (*rig.eq).getPixelAt (peakX, 30), background);

    // -45 dBFS in every bin fills exactly half the plot, up to the "-45" label.
    rig.eq->showSpectrum = true;
    // Writes the held levels directly, since no simple signal gives the same level in every bin.
    // No updateSpectrum follows, so they don't fall before the paint.
    GraphicEQTestAccess::spectrumDb (*rig.eq).fill (-45.0f);
    const RecordedPaint half (*rig.eq);
    const auto area = half.callsIn (spectrumArea, Kind::fillPath);
    ASSERT_EQ (area.size(), 1u);
    // Half of the 85 units is 42.5, so the area starts at 24 + 42.5 = 66.5 and ends at the plot's
    // lower edge, 109.
    EXPECT_EQ (area[0].bounds, juce::Rectangle<float> (38.0f, 66.5f, 744.0f, 42.5f));
    EXPECT_PRED2 (near, half.image.getPixelAt (600, 75), over (background, spectrumArea));
    EXPECT_PRED2 (near, half.image.getPixelAt (600, 58), background);

    const auto runs = half.recorder.textRuns();
    juce::StringArray levels;
    for (const auto& run : runs)
        if (run.colour == spectrumLabel)
        {
            levels.add (run.text);
            // The plot ends at 782, so these labels stand outside it on the right.
            EXPECT_GE (run.bounds.getX(), 785.0f);
        }
    EXPECT_EQ (levels.joinIntoString (" "), "0 -45 -90");
}

TEST (GraphicEQPaint, InfoLineAndCaptionKeepTheirNumberFormats)
{
    struct Case
    {
        int band;
        float hz, db, q;
        bool eqOn;
        const char* info;
        const char* caption;
    };

    // Frequencies keep up to six significant digits, so 12345.67 becomes 12345.7 while 246.92
    // stays whole. Gains round to one decimal: 17.96 gives 18.0, and -0.04 gives -0.0 with its
    // sign kept. Q has two decimals and appears for the Mid band alone.
    const Case cases[] = {
        { 0, 80.0f, 0.0f, 1.0f, true, "LOW  80 Hz / 0.0 dB", "EQ dB  |  OUTPUT SPECTRUM dBFS" },
        { 1, 350.0f, 0.0f, 1.0f, true, "MID  350 Hz / 0.0 dB / Q 1.00", "EQ dB  |  OUTPUT SPECTRUM dBFS" },
        { 1, 1234.5f, -3.5f, 0.71f, false, "MID  1234.5 Hz / -3.5 dB / Q 0.71", "EQ OFF - saved curve" },
        { 2, 5000.0f, 0.0f, 1.0f, true, "HIGH  5000 Hz / 0.0 dB", "EQ dB  |  OUTPUT SPECTRUM dBFS" },
        { 2, 12345.67f, 17.96f, 1.0f, true, "HIGH  12345.7 Hz / 18.0 dB", "EQ dB  |  OUTPUT SPECTRUM dBFS" }, // six significant digits
        { 0, 246.92f, -0.04f, 1.0f, true, "LOW  246.92 Hz / -0.0 dB", "EQ dB  |  OUTPUT SPECTRUM dBFS" },
    };

    static const char* const freqIds[] { "lowHz", "midHz", "highHz" };
    static const char* const gainIds[] { "lowDb", "midDb", "highDb" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.info);
        EqRig rig;
        setParameter (*rig.processor, freqIds[c.band], c.hz);
        setParameter (*rig.processor, gainIds[c.band], c.db);
        setParameter (*rig.processor, "midQ", c.q);
        setParameter (*rig.processor, "eqOn", c.eqOn ? 1.0f : 0.0f);
        rig.eq->selectedBand = c.band;

        const RecordedPaint paint (*rig.eq);
        // Both share one line, font and colour; the wide gap between them splits the runs.
        const juce::StringArray expected { c.info, c.caption };
        EXPECT_EQ (paint.textsIn (juce::Colour (0xffa6b8c8)), expected);
        EXPECT_EQ (paint.textsIn (juce::Colours::white).joinIntoString (" "), "1 2 3");
    }
}

// Whatever the size, the rates or the parameter values, every shape stays finite.
TEST (GraphicEQPaint, GeometryStaysFiniteAtAnySizeAndWithBrokenValues)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        int width, height;
        double rate;
        bool brokenParameters;
    };

    // The plot seen above, 38 to 782 by 24 to 109, fits a view of 820 x 133 with margins of 38 and
    // 24. At 76 x 48 those margins leave no plot at all, and at 77 x 49 a single unit each way.
    const Case cases[] = {
        { 0, 0, 48000.0, false },
        { 40, 20, 48000.0, false },
        { 76, 48, 48000.0, false },
        { 77, 49, 48000.0, false },
        { 1600, 260, 48000.0, false },
        { 820, 133, nan, false },
        { 820, 133, inf, false },
        { 820, 133, 0.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.rate));
        EqRig rig (c.width, c.height);
        rig.processor->currentSampleRate = c.rate;
        if (c.brokenParameters)
            for (const auto* id : { "lowHz", "lowDb", "midHz", "midDb", "midQ", "highHz", "highDb" })
                rig.processor->parameters.getParameter (id)->setValueNotifyingHost ((float) nan);

        // The broken rate goes in with the block as well, so it reaches both the axis and the
        // mapping of bins to frequencies.
        pushSineBlock (*rig.processor, sineBin, c.rate, 1.0f, 0.5f);
        rig.eq->updateSpectrum();

        // Given bounds and no renderer, this recorder logs the shapes without rasterising them, so
        // the geometry is judged before any drawing code has to cope with it.
        RecordingGraphicsContext recorder (juce::Rectangle<int> (0, 0, juce::jmax (1, c.width), juce::jmax (1, c.height)));
        {
            // The inner scope ends the Graphics object before the log is read.
            juce::Graphics g (recorder);
            rig.eq->paint (g);
        }

        for (const auto& call : recorder.drawingCalls())
        {
            const auto b = call.bounds;
            ASSERT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()))
                << (int) call.kind;
            ASSERT_GE (b.getWidth(), 0.0f);
            ASSERT_GE (b.getHeight(), 0.0f);
        }
    }
}

//==============================================================================
// Pictures to look at: the view with a kick's spectrum, moved bands and a selection, at the
// editor's scales.
TEST (GraphicEQPaint, SavesScreenshots)
{
    // The pictures are not compared with anything. The test fails only if a file is not written.
    EqRig rig;
    setParameter (*rig.processor, "lowHz", 65.0f);
    setParameter (*rig.processor, "lowDb", 6.0f);
    setParameter (*rig.processor, "midHz", 420.0f);
    setParameter (*rig.processor, "midDb", -7.5f);
    setParameter (*rig.processor, "midQ", 2.5f);
    setParameter (*rig.processor, "highHz", 7000.0f);
    setParameter (*rig.processor, "highDb", 4.0f);
    rig.eq->selectedBand = 1;

    // A decaying kick: a falling sine with a click, the way the output spectrum looks while one plays.
    double phase = 0.0;
    // The fixed seed gives the same click in every run, so a difference between two sets of
    // pictures comes from the drawing.
    juce::Random noise (7);
    for (int i = 0; i < SpectrumFifo::blockFrames; ++i)
    {
        const auto t = i / 48000.0;
        // Adding up the phase keeps the sine continuous while its pitch falls from 170 Hz to about
        // 59 Hz at the end of the block. Multiplying the changing frequency by the time would give
        // the wrong pitch.
        phase += juce::MathConstants<double>::twoPi * (50.0 + 120.0 * std::exp (-t * 30.0)) / 48000.0;
        const auto click = (noise.nextDouble() * 2.0 - 1.0) * std::exp (-t * 300.0) * 0.3;
        const auto s = (float) ((std::sin (phase) * std::exp (-t * 6.0) + click) * 0.9);
        rig.processor->spectrumFifo.push (s, s * 0.8f, 48000.0);
    }
    // Called once for all the pictures. Each further call would let the held levels fall by 0.8 dB
    // and the scales could not be compared.
    rig.eq->updateSpectrum();

    const auto save = [&] (const juce::String& name, float scale)
    { EXPECT_TRUE (ViewSnapshots::save (ViewSnapshots::paint (*rig.eq, scale), name).existsAsFile()) << name; };

    save ("graphic-eq-0.75", 0.75f);
    save ("graphic-eq-0.9", 0.9f);
    save ("graphic-eq-1.25", 1.25f);
    save ("graphic-eq-2x", 2.0f);

    setParameter (*rig.processor, "eqOn", 0.0f);
    rig.eq->selectedBand = 2;
    save ("graphic-eq-off-0.9", 0.9f);

    rig.eq->setSize (960, 160);
    setParameter (*rig.processor, "eqOn", 1.0f);
    // The axis moves to 44100 Hz while the spectrum keeps the 48000 Hz of its block, so this
    // picture shows the two rates together. The High band is still selected from the step before.
    rig.processor->currentSampleRate = 44100.0;
    save ("graphic-eq-960x160-44k1", 1.0f);
}
