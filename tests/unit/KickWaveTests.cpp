/*
 * Checks what the kick waveform view draws for a given sample, set of parameter values and
 * playhead position. Each test puts a generated sample on the view, writes raw parameter values
 * into the processor, then paints and compares the result with positions worked out by hand. Most
 * checks read a recording of the drawing calls, which gives exact bounds, colours and texts, while
 * a few read pixels of a painted image, where translucent layers have blended. The expected
 * positions hold for the one view size the fixture sets, and a parameter or playhead stays as
 * stored until a test overwrites it.
 */
#include "editor/KickWave.h"
#include "processor/KickProcessor.h"
#include "support/RecordingGraphicsContext.h"
#include "support/ViewSnapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kind = RecordingGraphicsContext::Kind;

namespace
{
// The view's palette, matched exactly in the recordings. Regions reuse cyan and orange at low
// alpha, so a region and its marker differ in alpha alone.
const auto background = juce::Colour (0xff0d1721);
const auto cyan = juce::Colour (0xff31d5f1);
const auto grey = juce::Colour (0xff3b4a57);
const auto orange = juce::Colour (0xffffbd69);

// A sample alternating between +amplitude and -amplitude, so every overview column spans
// the same height.
std::shared_ptr<KickSample> makeSample (int frames, double rate, float amplitude = 0.5f)
{
    auto sample = std::make_shared<KickSample>();
    sample->buffer.setSize (1, frames);

    // Writes every frame, because resizing the buffer does not promise cleared contents. With zero
    // frames the loop is skipped and the overview is built from an empty buffer.
    for (int i = 0; i < frames; ++i)
        sample->buffer.setSample (0, i, (i % 2) == 0 ? amplitude : -amplitude);

    sample->sampleRate = rate;
    sample->name = "fixture.wav";
    // Must come after the samples are written, since the overview is computed from the buffer as
    // it is now.
    sample->overview = buildOverview (sample->buffer);
    return sample;
}

struct WaveFixture : public ::testing::Test
{
    WaveFixture()
    {
        // The plot constants below depend on this size: 820 less 17 on both sides gives 786, and
        // 147 less 26 above and below gives 95.
        wave.setSize (820, 147);
    }

    void set (const char* identifier, float value)
    {
        // Stores straight into the parameter's atomic, past any range or snapping, which is how
        // NaN and infinities get in. The identifier must exist, as the lookup gives a null pointer
        // otherwise.
        processor.parameters.getRawParameterValue (identifier)->store (value);
    }

    // The 1,000 ms sample with the first half of it played and a 20 ms fade.
    void showHalfOfOneSecond()
    {
        // 44,100 frames at 44,100 Hz last exactly 1,000 ms, so milliseconds turn into plot
        // fractions without rounding trouble.
        wave.sample = makeSample (44100, 44100.0);
        set ("start", 0.0f);
        set ("length", 500.0f);
        set ("fade", 20.0f);
        set ("pitch", 0.0f);
    }

    RecordingGraphicsContext record() { return ViewSnapshots::record (wave); }

    // Declared before the view, which is constructed from it and so has to be destroyed first.
    KickProcessor processor;
    KickWave wave { processor };
};

// With the layout's size the plot is 786 by 95 at (17, 26).
constexpr float plotLeft = 17.0f;
constexpr float plotWidth = 786.0f;

// Gives the x of a time in the sample. For 500 of 1,000 ms this is 17 + 786 x 0.5 = 410. The
// result is not rounded; one-pixel lines are compared with its truncated value.
float xAt (double milliseconds, double duration = 1000.0)
{
    return plotLeft + plotWidth * (float) (milliseconds / duration);
}

// The 600 overview columns: vertical lines 1.2 wide.
std::vector<RecordingGraphicsContext::Call> columnsOf (const RecordingGraphicsContext& recorder)
{
    // Columns are recognised by width alone, with a little slack for float rounding, so no other
    // shape may be 1.2 wide. Drawing order is kept, which lets tests use the index as the column
    // number.
    std::vector<RecordingGraphicsContext::Call> columns;

    for (const auto& call : recorder.drawingCalls())
        if (std::abs (call.bounds.getWidth() - 1.2f) < 0.01f)
            columns.push_back (call);

    return columns;
}

// One-pixel vertical lines of a colour: grid, markers, playhead.
std::vector<float> verticalLinesIn (const RecordingGraphicsContext& recorder, juce::Colour colour)
{
    std::vector<float> xs;

    // The colour comparison includes alpha, which keeps the faint white grid apart from the nearly
    // solid white playhead even where both fall on the same x.
    for (const auto& call : recorder.callsOf (Kind::fillRect))
        if (call.bounds.getWidth() == 1.0f && call.bounds.getHeight() > 1.0f && call.colour() == colour)
            xs.push_back (call.bounds.getX());

    return xs;
}

// Returns the first match or null, so callers assert before dereferencing. The pointer refers to a
// recorded call, so the recorder must be kept in a variable for as long as it is used.
const RecordingGraphicsContext::Call* filledRectOf (const RecordingGraphicsContext& recorder, juce::Colour colour)
{
    for (const auto& call : recorder.getCalls())
        if (call.kind == Kind::fillRect && call.colour() == colour)
            return &call;

    return nullptr;
}
}

TEST_F (WaveFixture, WithoutASampleShowsOnlyTheGridAndTheHint)
{
    const auto recorder = record();

    EXPECT_EQ (recorder.texts(), std::vector<juce::String> { "Drag a kick here or open a folder" });

    const auto runs = recorder.textRuns();
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs[0].colour, juce::Colours::lightgrey);
    EXPECT_NEAR (runs[0].bounds.getCentreX(), 410.0f, 2.0f);

    // Nine vertical grid lines an eighth of the plot apart, and the centre line.
    const auto grid = juce::Colours::white.withAlpha (0.08f);
    // The steps are 98.25 wide and lines land on whole pixels, rounded down: 17 + 3 x 98.25 =
    // 311.75 becomes 311.
    const std::vector<float> expected { 17, 115, 213, 311, 410, 508, 606, 704, 803 };
    EXPECT_EQ (verticalLinesIn (recorder, grid), expected);

    const auto rects = recorder.callsOf (Kind::fillRect);
    // Nine vertical lines plus the centre line, which comes last. The plot's middle is 26 + 47.5 =
    // 73.5, drawn at 73.
    ASSERT_EQ (rects.size(), 10u);
    EXPECT_EQ (rects.back().bounds, juce::Rectangle<float> (17.0f, 73.0f, 786.0f, 1.0f));
    EXPECT_TRUE (columnsOf (recorder).empty());
}

TEST_F (WaveFixture, OneSecondSamplePlayedForItsFirstHalf)
{
    showHalfOfOneSecond();

    const auto image = ViewSnapshots::paint (wave);
    ViewSnapshots::save (image, "wave-half-played");

    struct Probe
    {
        const char* what;
        int x;
        int y;
        // The colour after blending, with the layers listed in the order they are painted. At x =
        // 405 both apply, because the fade runs from 394.28 to 410.
        juce::Colour colour;
    };

    // Above the overview's lines (which span y 53 to 94) and off the grid.
    const Probe probes[] = {
        { "played region", 200, 40, ViewSnapshots::over (background, { cyan.withAlpha (0.08f) }) },
        { "fade area inside it", 405, 40, ViewSnapshots::over (background, { cyan.withAlpha (0.08f), orange.withAlpha (0.1f) }) },
        { "beyond the end", 600, 40, background },
        { "start marker", 17, 40, cyan },
        { "end marker", 410, 40, orange },
        // Columns 5 and 305 (x = 23.55 and 416.55) cover one pixel whole.
        { "played column", 23, 73, cyan },
        { "unplayed column", 416, 73, grey },
        { "envelope over the played part", 200, 29, orange },
        { "frame corner stays clear", 1, 1, juce::Colours::transparentBlack },
    };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE (probe.what);
        // The last argument is the difference allowed, which leaves room for rounding when
        // translucent colours are blended.
        EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (probe.x, probe.y), probe.colour, 3);
    }

    const auto recorder = record();

    // Columns start every 1000 / 600 ms; those up to 500 ms are in the played part.
    const auto columns = columnsOf (recorder);
    ASSERT_EQ (columns.size(), 600u);

    // The boundary is inclusive: column 300 starts at exactly 500 ms and counts as played, while
    // column 301 starts at 501.67 ms and does not.
    for (size_t i = 0; i < columns.size(); ++i)
        ASSERT_EQ (columns[i].colour(), i <= 300 ? cyan : grey) << "column " << i;

    // Amplitude 0.5 reaches 0.5 x 43 % of the plot height either side of the centre.
    EXPECT_NEAR (columns[0].bounds.getY(), 73.5f - 0.5f * 95.0f * 0.43f, 0.7f);
    // The reach is 20.425, so the line runs from about 53.1 to 93.9.
    EXPECT_NEAR (columns[0].bounds.getBottom(), 73.5f + 0.5f * 95.0f * 0.43f, 0.7f);

    const auto* played = filledRectOf (recorder, cyan.withAlpha (0.08f));
    ASSERT_NE (played, nullptr);
    EXPECT_EQ (played->bounds, juce::Rectangle<float> (plotLeft, 26.0f, xAt (500.0) - plotLeft, 95.0f));

    const auto* fade = filledRectOf (recorder, orange.withAlpha (0.1f));
    ASSERT_NE (fade, nullptr);
    EXPECT_FLOAT_EQ (fade->bounds.getX(), xAt (480.0));
    EXPECT_FLOAT_EQ (fade->bounds.getRight(), xAt (500.0));

    // Comparing whole lists also proves there is exactly one marker of each colour.
    EXPECT_EQ (verticalLinesIn (recorder, orange), std::vector<float> { 410.0f });
    EXPECT_EQ (verticalLinesIn (recorder, cyan), std::vector<float> { 17.0f });

    // Texts are listed in drawing order: five plain ticks, the last tick with its unit, then the
    // end label.
    const std::vector<juce::String> texts { "0", "200", "400", "600", "800", "1000.0 ms", "End: 500.0 ms  |  fade included" };
    EXPECT_EQ (recorder.texts(), texts);

    // The tick labels stand in boxes from the plot's left, a fifth of the plot apart.
    const auto runs = recorder.textRuns();
    ASSERT_EQ (runs.size(), 7u);
    // The second label starts at 17 + 786 / 5 = 174.2. The last tick and the end label must finish
    // close to the plot's right edge at 803 without running past it.
    EXPECT_NEAR (runs[1].bounds.getX(), 174.0f, 1.0f);
    EXPECT_LE (runs[5].bounds.getRight(), 803.5f);
    EXPECT_GT (runs[5].bounds.getRight(), 795.0f);
    EXPECT_LE (runs[6].bounds.getRight(), 804.5f);
}

TEST_F (WaveFixture, PlayedRegionFollowsPitchStartAndFade)
{
    // The first four numbers are parameter values, with length and fade in playing time. The
    // expected times are positions in the sample, which differ by the pitch ratio: an octave down
    // runs at half speed, so 500 ms of playing covers 250 ms of sample and a 20 ms fade covers 10,
    // starting at 240.
    struct Case
    {
        const char* what;
        float start;
        float length;
        float fade;
        float pitch;
        double startMs;
        double fadeMs;
        double endMs;
        // Counts columns whose start lies between startMs and endMs, both included. From 100 to
        // 300 ms these are columns 60 to 180, which makes 121.
        int playedColumns;
        // The label shows playing time, so an octave up it reads 500.0 ms although the region ends
        // at 1,000 ms of the sample.
        const char* endLabel;
    };

    const Case cases[] = {
        { "an octave up plays the whole sample in half the time", 0, 3000, 20, 12, 0, 960, 1000, 600, "End: 500.0 ms  |  fade included" },
        { "an octave down plays a quarter of it", 0, 500, 20, -12, 0, 240, 250, 151, "End: 500.0 ms  |  fade included" },
        { "start beyond the end collapses at the right edge", 1500, 500, 20, 0, 1000, 1000, 1000, 0, "End: 0.0 ms  |  fade included" },
        { "a fade longer than the note starts at the start", 100, 200, 1000, 0, 100, 100, 300, 121, "End: 200.0 ms  |  fade included" },
        { "the sample running out shortens the note", 700, 3000, 50, 0, 700, 950, 1000, 180, "End: 300.0 ms  |  fade included" },
    };

    wave.sample = makeSample (44100, 44100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All four parameters are set for each case, so nothing carries over from the one before.
        set ("start", c.start);
        set ("length", c.length);
        set ("fade", c.fade);
        set ("pitch", c.pitch);

        const auto recorder = record();

        const auto* played = filledRectOf (recorder, cyan.withAlpha (0.08f));
        ASSERT_NE (played, nullptr);
        EXPECT_NEAR (played->bounds.getX(), xAt (c.startMs), 1.0e-3f);
        EXPECT_NEAR (played->bounds.getRight(), xAt (c.endMs), 1.0e-3f);

        const auto* fade = filledRectOf (recorder, orange.withAlpha (0.1f));
        ASSERT_NE (fade, nullptr);
        EXPECT_NEAR (fade->bounds.getX(), xAt (c.fadeMs), 1.0e-3f);
        EXPECT_NEAR (fade->bounds.getRight(), xAt (c.endMs), 1.0e-3f);

        int cyanColumns = 0;

        for (const auto& column : columnsOf (recorder))
            cyanColumns += column.colour() == cyan ? 1 : 0;

        EXPECT_EQ (cyanColumns, c.playedColumns);

        // Markers sit on whole pixels, unlike the regions: an end at 300 ms is x = 252.8 and its
        // marker is at 252. When start and end coincide, both markers are still recorded.
        EXPECT_EQ (verticalLinesIn (recorder, orange), std::vector<float> { std::trunc (xAt (c.endMs)) });
        EXPECT_EQ (verticalLinesIn (recorder, cyan), std::vector<float> { std::trunc (xAt (c.startMs)) });
        EXPECT_EQ (recorder.texts().back(), c.endLabel);
    }
}

TEST_F (WaveFixture, TickLabelsUseTheGeneralNumberForm)
{
    // 59,260 frames at 48 kHz: 1234.58333 ms.
    wave.sample = makeSample (59260, 48000.0);

    // Ticks are fifths of the duration with six significant digits and no trailing zeros:
    // 1234.58333 / 5 gives 246.917, and three fifths give 740.75. The final one has a fixed single
    // decimal. No parameter is set here, so the end label comes from the defaults.
    const auto texts = record().texts();
    const std::vector<juce::String> expected { "0", "246.917", "493.833", "740.75", "987.667", "1234.6 ms", "End: 500.0 ms  |  fade included" };
    EXPECT_EQ (texts, expected);
}

TEST_F (WaveFixture, PlayheadIsDrawnOnlyWhileSomethingPlays)
{
    showHalfOfOneSecond();
    const auto playhead = juce::Colours::white.withAlpha (0.85f);

    struct Case
    {
        // Counted in sample frames, not milliseconds: 11025 / 44100 is 250 ms, x = 213.5, drawn at
        // 213. A negative position means nothing is playing, while zero is a real position.
        double position;
        std::vector<float> xs;
    };

    const Case cases[] = {
        { -1.0, {} },
        { 0.0, { 17.0f } },
        // 250 ms into the sample.
        { 11025.0, { 213.0f } },
        // Beyond the played region it is drawn where it falls.
        { 33075.0, { 606.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        processor.playheadPosition.store (c.position);
        EXPECT_EQ (verticalLinesIn (record(), playhead), c.xs);
    }
}

// Values that no healthy engine publishes, but a picture must survive them: every shape
// stays a finite one inside the view, and positions stay within the plot.
TEST_F (WaveFixture, GeometryStaysFiniteAndInsideWhateverTheAtomicsHold)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    // One parameter is spoiled at a time, and the others keep the values of the half-played
    // sample.
    struct Case
    {
        const char* parameter;
        float value;
    };

    const Case cases[] = {
        { "pitch", nan },
        { "pitch", inf },
        { "pitch", -inf },
        { "pitch", 1.0e30f },
        { "pitch", -1.0e30f },
        { "start", nan },
        { "start", inf },
        { "start", -1.0e30f },
        { "length", inf },
        { "length", -5.0f },
        { "length", 1.0e30f },
        { "fade", nan },
        { "fade", -inf },
        { "fade", 1.0e30f },
    };

    // Besides the non-finite values, 1.0e300 is finite as a double but too large for a float, and
    // the last is an ordinary number five times the sample's length.
    const double positions[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0e300, 44100.0 * 5 };

    // A fatal assertion returns from this lambda alone, so the remaining combinations still run.
    const auto checkInside = [this] (const RecordingGraphicsContext& recorder)
    {
        const auto view = wave.getLocalBounds().toFloat();

        for (const auto& call : recorder.drawingCalls())
        {
            const auto b = call.bounds;
            ASSERT_TRUE (std::isfinite (b.getX()) && std::isfinite (b.getY()) && std::isfinite (b.getWidth()) && std::isfinite (b.getHeight()))
                << "kind " << (int) call.kind;
            ASSERT_GE (b.getWidth(), 0.0f);
            ASSERT_GE (b.getHeight(), 0.0f);
            ASSERT_TRUE (view.contains (b)) << b.toString();
        }

        // Grid, regions, columns, markers and playhead all inside the plot (26 to 121 high);
        // the first column's line reaches 0.6 left of it, and a one-pixel line at the right
        // edge, as the last grid line, covers the pixel just past it.
        for (const auto& call : recorder.callsOf (Kind::fillRect))
        {
            ASSERT_GE (call.bounds.getX(), plotLeft - 0.6f) << call.bounds.toString();
            ASSERT_LE (call.bounds.getRight(), plotLeft + plotWidth + 1.0f) << call.bounds.toString();
            ASSERT_GE (call.bounds.getY(), 26.0f) << call.bounds.toString();
            ASSERT_LE (call.bounds.getBottom(), 121.0f) << call.bounds.toString();
        }
    };

    // At amplitude 40 an unlimited column would reach 40 x 95 x 0.43 = 1634 pixels from the
    // centre, so this checks that columns are held within the plot.
    for (const auto amplitude : { 0.5f, 40.0f })
    {
        for (const auto& c : cases)
        {
            // Restores all four parameters, clearing the previous case's bad value. It also
            // installs a sample of amplitude 0.5, so the wanted sample has to be assigned
            // afterwards.
            showHalfOfOneSecond();
            wave.sample = makeSample (44100, 44100.0, amplitude);
            set (c.parameter, c.value);

            for (const auto position : positions)
            {
                SCOPED_TRACE (testing::Message() << c.parameter << " = " << c.value << ", playhead " << position << ", amplitude " << amplitude);
                processor.playheadPosition.store (position);
                checkInside (record());
            }
        }
    }

    // A value that is not a number plays as the parameter's default, and is drawn so.
    showHalfOfOneSecond();
    processor.playheadPosition.store (-1.0);
    set ("length", nan);
    // The 500 is the parameter's default, since the stored length has just been overwritten.
    EXPECT_EQ (record().texts().back(), "End: 500.0 ms  |  fade included");
}

TEST_F (WaveFixture, SampleWithoutDurationDrawsTheEmptyPlot)
{
    struct Case
    {
        const char* what;
        int frames;
        double rate;
    };

    // Frames over rate gives 0, infinity, NaN and 0 in turn, none of which can serve as a time
    // axis.
    const Case cases[] = {
        { "no frames", 0, 44100.0 },
        { "no rate", 44100, 0.0 },
        { "a rate that is not a number", 44100, std::numeric_limits<double>::quiet_NaN() },
        { "an infinite rate", 44100, std::numeric_limits<double>::infinity() },
    };

    // A position that would be visible on a valid sample, so the call count below also shows that
    // no playhead is drawn.
    processor.playheadPosition.store (100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        wave.sample = makeSample (c.frames, c.rate);

        // The eleven calls expected are one for the background and ten for the grid.
        const auto recorder = record();

        // Background and grid only: no hint (there is a sample), no labels, no columns.
        EXPECT_EQ (recorder.drawingCalls().size(), 11u);
        EXPECT_TRUE (recorder.textRuns().empty());
        EXPECT_TRUE (columnsOf (recorder).empty());
    }
}

TEST_F (WaveFixture, ScaledPaintsPutTheRegionsWhereTheCanvasSays)
{
    showHalfOfOneSecond();
    processor.playheadPosition.store (11025.0);

    for (const auto scale : { 0.75f, 0.9f, 1.25f })
    {
        SCOPED_TRACE (scale);
        const auto image = ViewSnapshots::paint (wave, scale);
        ViewSnapshots::save (image, "wave-scale-" + juce::String (scale, 2));

        // Turns view coordinates into image pixels: (300, 40) at scale 0.75 reads pixel (225, 30).
        const auto at = [&] (float x, float y)
        { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

        // The probes stand for 360 ms, about 494 ms and about 805 ms: played, fading, and past the
        // end. They keep clear of the grid lines and of the playhead at 213.
        EXPECT_PRED3 (ViewSnapshots::near, at (300.0f, 40.0f), ViewSnapshots::over (background, { cyan.withAlpha (0.08f) }), 3);
        EXPECT_PRED3 (ViewSnapshots::near, at (405.0f, 40.0f), ViewSnapshots::over (background, { cyan.withAlpha (0.08f), orange.withAlpha (0.1f) }), 3);
        EXPECT_PRED3 (ViewSnapshots::near, at (650.0f, 40.0f), background, 3);
    }

    // A kick-like sound for the eye: a falling sweep that decays, 600 ms long.
    auto kick = std::make_shared<KickSample>();
    kick->sampleRate = 48000.0;
    kick->buffer.setSize (2, 28800);
    double phase = 0.0;

    for (int i = 0; i < kick->buffer.getNumSamples(); ++i)
    {
        const auto t = i / kick->sampleRate;
        // The frequency falls from 155 Hz towards 45 Hz. Adding up the phase step by step keeps
        // the sine continuous while the frequency changes.
        phase += juce::MathConstants<double>::twoPi * (45.0 + 110.0 * std::exp (-t * 25.0)) / kick->sampleRate;
        const auto value = (float) (0.9 * std::sin (phase) * std::exp (-t * 5.0));
        kick->buffer.setSample (0, i, value);
        kick->buffer.setSample (1, i, value);
    }

    kick->overview = buildOverview (kick->buffer);
    wave.sample = kick;
    set ("start", 30.0f);
    set ("length", 400.0f);
    set ("fade", 120.0f);
    // Three semitones up is a ratio of about 1.19, so 400 ms of playing covers some 476 ms of
    // sample, from 30 to about 506, inside its 600 ms.
    set ("pitch", 3.0f);
    processor.playheadPosition.store (9000.0);
    // This picture and the next are saved for looking at; nothing is asserted about them.
    ViewSnapshots::save (ViewSnapshots::paint (wave, 0.9f), "wave-kick-scale-0.90");

    wave.sample = nullptr;
    ViewSnapshots::save (ViewSnapshots::paint (wave, 0.9f), "wave-empty-scale-0.90");
}
