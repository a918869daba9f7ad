/*
 * Sets the processor's meter atomics by hand, lets the meter draw itself, and checks the result
 * both as a recorded list of drawing calls and as pixels of a painted image. The fixture fixes the
 * view at 136 by 658; a test stores its levels first and records or paints afterwards. Helpers
 * pick segments and markers out of a recording by size and colour. Expected coordinates follow
 * from one scale, with 0 dB at y 70 and -60 dB at the view's height minus 219. Texts are looked up
 * by their place in drawing order, so a text added or moved shifts the indices used here.
 */
#include "editor/KickMeter.h"
#include "processor/KickProcessor.h"
#include "support/RecordingGraphicsContext.h"
#include "support/ViewSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kind = RecordingGraphicsContext::Kind;

namespace
{
const auto red = juce::Colour (0xffff6875);
const auto orange = juce::Colour (0xffffbd69);
const auto cyan = juce::Colour (0xff31d5f1);
// Also the key by which segmentsOf tells a bar's background from its segments, so it must equal
// the colour the meter fills with.
const auto barBackground = juce::Colour (0xff06121a);
const auto markerColour = juce::Colour (0xffffd193);

// GoogleTest builds a new fixture for each test, so levels don't carry over between tests. Within
// a looping test they do, until the next store.
struct MeterFixture : public ::testing::Test
{
    // At 658 high the bar is 658 - 289 = 369 pixels, from y 70 to 439. The fixed coordinates in
    // the tests hold for this size alone.
    MeterFixture()
    {
        meter.setSize (136, 658);
    }

    // Gives both channels the same levels and overwrites all six atomics, so a loop that calls it
    // again keeps nothing from its previous case.
    void show (float peak, float rms, float maxPeak = 0.0f, bool clip = false)
    {
        processor.meterPeakLeft.store (peak);
        processor.meterPeakRight.store (peak);
        processor.meterRmsLeft.store (rms);
        processor.meterRmsRight.store (rms);
        processor.meterMaxPeak.store (maxPeak);
        processor.meterClip.store (clip);
    }

    RecordingGraphicsContext record() { return ViewSnapshots::record (meter); }

    // Must stay above the meter: members are built in order of declaration and destroyed in
    // reverse, so the processor the meter is given outlives it.
    KickProcessor processor;
    KickMeter meter { processor };
};

// Rectangles 24 by 3 over the bars' background: the segments, both channels.
std::vector<RecordingGraphicsContext::Call> segmentsOf (const RecordingGraphicsContext& recorder)
{
    // Keeps drawing order: the left channel from the bottom up, then the right. The colour test
    // matters for low views, where a bar 3 pixels high could have a background of a segment's
    // size.
    std::vector<RecordingGraphicsContext::Call> segments;

    for (const auto& call : recorder.callsOf (Kind::fillRect))
        if (call.bounds.getWidth() == 24.0f && call.bounds.getHeight() == 3.0f && call.colour() != barBackground)
            segments.push_back (call);

    return segments;
}

// Finds markers by colour alone, so the size and place of what it returns are still open for the
// test to check.
std::vector<juce::Rectangle<float>> markersOf (const RecordingGraphicsContext& recorder)
{
    std::vector<juce::Rectangle<float>> markers;

    for (const auto& call : recorder.callsOf (Kind::fillRect))
        if (call.colour() == markerColour)
            markers.push_back (call.bounds);

    return markers;
}

// Alpha is stored in 8 bits, in steps of 1/255 or about 0.0039, so 0.07 can't be held exactly. The
// tolerance is narrower than one step, which keeps neighbouring alphas apart.
int countWithAlpha (const std::vector<RecordingGraphicsContext::Call>& calls, float alpha)
{
    int count = 0;

    for (const auto& call : calls)
        count += std::abs (call.colour().getFloatAlpha() - alpha) < 0.003f ? 1 : 0;

    return count;
}
}

TEST_F (MeterFixture, SilentMeterShowsDimBarsMarkersAtTheBottomAndNoReadings)
{
    show (0.0f, 0.0f);
    const auto recorder = record();

    // Sets the indices used below: 2 to 12 are the scale from -60 up to 0, 16 the PEAK value, 18
    // the RMS value, 20 the MAX value and 21 the clip text, 22 in all.
    const std::vector<juce::String> texts { "OUTPUT", "dBFS", "-60", "-54", "-48", "-42", "-36", "-30", "-24", "-18", "-12", "-6", "0", "L", "R", "PEAK", "-- dB", "RMS", "-- dB", "MAX", "-- dB", "NO CLIP" };
    EXPECT_EQ (recorder.texts(), texts);

    // 74 segments a channel, 3 high with 2-pixel gaps, from y 436 up to 71.
    const auto segments = segmentsOf (recorder);
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list. Segments repeat every 5 pixels: 436 - 73 x 5 = 71, and one more would
    // start at 66, above the bar's top.
    ASSERT_EQ (segments.size(), 148u);
    EXPECT_EQ (countWithAlpha (segments, 0.07f), 148);
    EXPECT_EQ (segments.front().bounds, juce::Rectangle<float> (43.0f, 436.0f, 24.0f, 3.0f));
    EXPECT_EQ (segments[73].bounds.getY(), 71.0f);
    EXPECT_EQ (segments[74].bounds.getX(), 86.0f);

    // At silence the marker's top edge is the bar's bottom, so its two rows lie just below the
    // last segment. It is one pixel wider than the segments on either side.
    const std::vector<juce::Rectangle<float>> markers { { 42.0f, 439.0f, 26.0f, 2.0f }, { 85.0f, 439.0f, 26.0f, 2.0f } };
    EXPECT_EQ (markersOf (recorder), markers);

    // Scale marks sit on their levels: 0 dB at y 70, -60 dB at the bottom, 439.
    const auto runs = recorder.textRuns();
    EXPECT_NEAR (runs[2].bounds.getCentreY(), 439.0f, 2.0f);
    EXPECT_NEAR (runs[12].bounds.getCentreY(), 70.0f, 2.0f);
    EXPECT_LE (runs[12].bounds.getRight(), 29.5f);

    EXPECT_TRUE (runs[0].font.isBold());
    EXPECT_EQ (runs[0].font.getHeight(), 15.0f);
    EXPECT_TRUE (runs[1].font.isBold());
    EXPECT_EQ (runs[1].font.getHeight(), 11.0f);
    EXPECT_EQ (runs[16].font.getHeight(), 18.0f);
    EXPECT_EQ (runs[16].colour, orange);
    EXPECT_EQ (runs[18].colour, juce::Colours::white);
    EXPECT_EQ (runs[20].colour, juce::Colour (0xffb5cbd8));
    EXPECT_EQ (runs[21].colour, juce::Colour (0xffa0b7c5));

    const auto image = ViewSnapshots::paint (meter);
    // A pixel near the left edge of the clip box, well away from its centred text. The lit clip
    // box is probed at the same place.
    EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (12, 645), juce::Colour (0xff223642), 2);
    EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (55, 437), ViewSnapshots::over (barBackground, { cyan.withAlpha (0.07f) }), 3);
    EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (55, 440), markerColour, 2);
}

TEST_F (MeterFixture, FullScalePeakWithHalfScaleRms)
{
    show (1.0f, 0.5f, 1.0f);
    const auto recorder = record();

    // RMS -6.02 dB lies at y 107.0: segments from there down are lit, those above dimly.
    const auto segments = segmentsOf (recorder);
    ASSERT_EQ (segments.size(), 148u);
    // The 8 tops from 71 to 106 lie above the RMS level and the other 66, from 111 down, below it.
    // With the peak at 0 dB no segment is left at the unlit alpha.
    EXPECT_EQ (countWithAlpha (segments, 1.0f), 2 * 66);
    EXPECT_EQ (countWithAlpha (segments, 0.4f), 2 * 8);
    EXPECT_EQ (countWithAlpha (segments, 0.07f), 0);

    // Compares two truths, so it fails both for a dim segment below the RMS line and for a fully
    // lit one above it.
    for (const auto& segment : segments)
        EXPECT_EQ (segment.colour().getFloatAlpha() == 1.0f, segment.bounds.getY() >= 107.0f) << segment.bounds.getY();

    const std::vector<juce::Rectangle<float>> markers { { 42.0f, 70.0f, 26.0f, 2.0f }, { 85.0f, 70.0f, 26.0f, 2.0f } };
    EXPECT_EQ (markersOf (recorder), markers);

    const auto texts = recorder.texts();
    ASSERT_EQ (texts.size(), 22u);
    EXPECT_EQ (texts[16], "0.0 dB");
    EXPECT_EQ (texts[18], "-6.0 dB");
    EXPECT_EQ (texts[20], "0.0 dB");
}

// Stores the channels separately, since show would make them equal and hide how they are combined.
TEST_F (MeterFixture, ReadoutsCombineTheChannels)
{
    // PEAK is the larger peak; RMS the power mean of the two.
    processor.meterPeakLeft.store (0.25f);
    processor.meterPeakRight.store (0.5f);
    processor.meterRmsLeft.store (0.3f);
    processor.meterRmsRight.store (0.0f);
    processor.meterMaxPeak.store (1.0e-5f);

    const auto texts = record().texts();
    ASSERT_EQ (texts.size(), 22u);
    EXPECT_EQ (texts[16], "-6.0 dB");
    // The power mean is sqrt ((0.3² + 0²) / 2) = 0.3 x sqrt (0.5) = 0.212, or -13.47 dB. The
    // literal below pins the rounding to one decimal as well.
    EXPECT_EQ (texts[18], juce::String (juce::Decibels::gainToDecibels (0.3f * std::sqrt (0.5f)), 1) + " dB");
    EXPECT_EQ (texts[18], "-13.5 dB");
    // 1e-5 is the floor itself: no number.
    EXPECT_EQ (texts[20], "-- dB");
}

TEST_F (MeterFixture, SegmentsAreColouredByTheirLevel)
{
    show (1.0f, 1.0f);
    const auto image = ViewSnapshots::paint (meter);
    ViewSnapshots::save (image, "meter-full");

    // With the peak at full scale the marker covers rows 70 and 71, so the first probe inside the
    // top segment is at 72. The probes on either side of a colour change sit in adjacent segments:
    // red ends between -1.0 and -1.8 dB, orange between -8.3 and -9.1 dB.
    struct Probe
    {
        int y;
        juce::Colour colour;
    };

    // Segment tops 71, 76, 81, ...; a segment's level is (439 - top) x 60 / 369 - 60 dB.
    const Probe probes[] = {
        { 72, red }, // -0.2 dB
        { 77, red }, // -1.0 dB
        { 75, barBackground }, // the gap between two segments
        { 82, orange }, // -1.8 dB
        { 122, orange }, // -8.3 dB
        { 127, cyan }, // -9.1 dB
        { 437, cyan }, // -59.5 dB
        { 69, juce::Colours::transparentBlack },
    };

    // The middle columns of the two bars: 43 + 12 and 86 + 12.
    for (const auto x : { 55, 98 })
    {
        for (const auto& probe : probes)
        {
            SCOPED_TRACE (testing::Message() << x << ", " << probe.y);
            EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (x, probe.y), probe.colour, 2);
        }
    }
}

TEST_F (MeterFixture, ClipBoxLightsWhileClipIsSet)
{
    show (1.2f, 0.7f, 1.5f, true);
    const auto recorder = record();

    const auto runs = recorder.textRuns();
    ASSERT_FALSE (runs.empty());
    EXPECT_EQ (runs.back().text, "CLIP");
    EXPECT_EQ (runs.back().colour, juce::Colours::black);
    // Half the view's width of 136: the text is centred in the box.
    EXPECT_NEAR (runs.back().bounds.getCentreX(), 68.0f, 1.5f);
    EXPECT_NEAR (runs.back().bounds.getCentreY(), 642.5f, 2.0f);

    const auto image = ViewSnapshots::paint (meter);
    ViewSnapshots::save (image, "meter-clip");
    EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (12, 645), red, 2);
}

// Values that no healthy engine publishes: every shape stays finite and inside the view,
// and the markers stay on the scale.
TEST_F (MeterFixture, GeometryStaysOnTheScaleWhateverTheAtomicsHold)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    // A null readout means that the text isn't checked for that value; the geometry still is.
    struct Case
    {
        float value;
        float markerY;
        const char* readout;
    };

    // Levels above full scale pin the marker to y 70, and levels under -60 dB, negative values and
    // NaN to y 439. The number isn't limited in the same way: 1e-4 reads -80.0 dB although its
    // marker rests at the bottom.
    const Case cases[] = {
        { 4.0f, 70.0f, "12.0 dB" },
        { 1.0e30f, 70.0f, "600.0 dB" },
        { inf, 70.0f, nullptr },
        { 1.0e-4f, 439.0f, "-80.0 dB" },
        { 0.0f, 439.0f, "-- dB" },
        { -1.0f, 439.0f, "-- dB" },
        { -inf, 439.0f, "-- dB" },
        { nan, 439.0f, "-- dB" },
    };

    const auto view = meter.getLocalBounds().toFloat();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        show (c.value, c.value, c.value);
        const auto recorder = record();

        for (const auto& call : recorder.drawingCalls())
        {
            const auto b = call.bounds;
            ASSERT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()));
            ASSERT_GE (b.getHeight(), 0.0f);
            // At this height even the lowest marker, whose bottom is y 441, has to fit inside the
            // view.
            ASSERT_TRUE (view.contains (b)) << b.toString();
        }

        for (const auto& marker : markersOf (recorder))
            EXPECT_EQ (marker.getY(), c.markerY);

        if (c.readout != nullptr)
        {
            const auto texts = recorder.texts();
            ASSERT_EQ (texts.size(), 22u);
            EXPECT_EQ (texts[16], c.readout);
        }
    }
}

TEST_F (MeterFixture, MeterNoTallerThanItsFixedPartsDrawsNothingInverted)
{
    // The count covers both channels. At 292 the bar is 3 high and holds one segment a channel; at
    // 300 it is 11 high and holds two, since they need 3 + 5 = 8 pixels and a third would need 13.
    struct Case
    {
        int height;
        size_t segments;
    };

    // The bar is H - 289 high; a segment needs 3 of it.
    const Case cases[] = {
        { 0, 0 },
        { 100, 0 },
        { 289, 0 },
        { 290, 0 },
        { 292, 2 },
        { 300, 4 },
    };

    show (1.0f, 0.3f, 1.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        meter.setSize (136, c.height);
        const auto recorder = record();
        // The same relation puts the bottom at 439 for the full height of 658. For heights up to
        // 289 it is at or above the scale's top of 70.
        const auto bottom = (float) c.height - 219.0f;

        for (const auto& call : recorder.drawingCalls())
        {
            const auto b = call.bounds;
            ASSERT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()));
            ASSERT_GE (b.getWidth(), 0.0f);
            ASSERT_GE (b.getHeight(), 0.0f);
        }

        EXPECT_EQ (segmentsOf (recorder).size(), c.segments);

        // Whatever is drawn of the bars lies between the scale's top and the bottom (the
        // markers are 2 high); no bars at all where there is no room.
        for (const auto& call : recorder.callsOf (Kind::fillRect))
        {
            // Runs for each filled rectangle, so at heights up to 289 a single one is enough to
            // fail the test.
            ASSERT_GT (bottom, 70.0f) << call.bounds.toString();
            EXPECT_GE (call.bounds.getY(), 70.0f);
            EXPECT_LE (call.bounds.getBottom(), bottom + 2.0f);
        }

        // The readouts and the clip box are still drawn.
        const auto texts = recorder.texts();
        ASSERT_FALSE (texts.empty());
        EXPECT_EQ (texts.back(), "NO CLIP");
    }
}

TEST_F (MeterFixture, ScaledPaintsKeepTheCanvasGeometry)
{
    show (0.9f, 0.3f, 1.1f, true);

    for (const auto scale : { 0.75f, 0.9f, 1.25f })
    {
        SCOPED_TRACE (scale);
        const auto image = ViewSnapshots::paint (meter, scale);
        ViewSnapshots::save (image, "meter-scale-" + juce::String (scale, 2));

        // Takes unscaled coordinates and truncates to the pixel that holds them: y 402 at scale
        // 0.75 is 301.5, so row 301.
        const auto at = [&] (float x, float y)
        { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

        // A lit cyan segment low on the bar, a dim red one at its top, the clip box.
        EXPECT_PRED3 (ViewSnapshots::near, at (55.0f, 402.0f), cyan, 3);
        // A peak of 0.9 is -0.9 dB, at about y 75.6. The top segment, from 71 to 74, lies above
        // that and stays unlit.
        EXPECT_PRED3 (ViewSnapshots::near, at (98.0f, 72.5f), ViewSnapshots::over (barBackground, { red.withAlpha (0.07f) }), 4);
        EXPECT_PRED3 (ViewSnapshots::near, at (68.0f, 634.0f), red, 3);
    }
}
