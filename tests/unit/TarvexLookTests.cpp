/*
 * Checks how one look-and-feel object paints switches, push buttons and rotary knobs. Some tests
 * paint into an image and probe its pixels; others call a drawing method on a recording context
 * and examine the captured calls, in paint order, by colour and bounds. The fixture owns the look,
 * and components only borrow it, so a test that installs it on a component takes it off again
 * before that component is destroyed.
 */
#include "editor/TarvexLook.h"
#include "support/RecordingGraphicsContext.h"
#include "support/ViewSnapshots.h"

#include <gtest/gtest.h>

using Kind = RecordingGraphicsContext::Kind;

namespace
{
// GoogleTest builds a new fixture for each test, so a colour set in one test cannot reach another.
struct LookFixture : public ::testing::Test
{
    LookFixture()
    {
        // As the window sets it: the knobs' fill colour comes from the table.
        look.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff31d5f1));
    }

    TarvexLook look;
};

juce::Colour gradientStart (const RecordingGraphicsContext::Call& call)
{
    // A fill without a gradient yields the default transparent colour, so a comparison fails
    // normally instead of following a null pointer.
    return call.fill.gradient != nullptr ? call.fill.gradient->getColour (0) : juce::Colour();
}

juce::Colour gradientEnd (const RecordingGraphicsContext::Call& call)
{
    // Colour 1 is the end colour only while the gradient has two colours; a stop added between
    // them would take this index.
    return call.fill.gradient != nullptr ? call.fill.gradient->getColour (1) : juce::Colour();
}
}

TEST_F (LookFixture, SwitchDrawsTrackAndKnobWhereTheStateSays)
{
    struct Probe
    {
        int x;
        int y;
        juce::Colour on;
        juce::Colour off;
    };

    const auto trackOn = juce::Colour (0xff19b9d4), trackOff = juce::Colour (0xff223744);
    const auto knobOn = juce::Colour (0xff71eeff), knobOff = juce::Colour (0xff8195a3);
    // Stands for unpainted pixels: the probes at y 3 and 20 and at x 99 and 132 lie just outside
    // the track, which covers y 4 to 19 and x 100 to 131.
    const auto none = juce::Colours::transparentBlack;

    // Track (100, 4, 32, 16); knob 12 across at (118, 6) when on, (103, 6) when off.
    const Probe probes[] = {
        { 124, 12, knobOn, trackOff },
        { 109, 12, trackOn, knobOff },
        { 116, 4, trackOn, trackOff },
        { 116, 19, trackOn, trackOff },
        { 116, 3, none, none },
        { 116, 20, none, none },
        { 99, 12, none, none },
        { 132, 12, none, none },
        { 101, 12, trackOn, trackOff },
        { 130, 12, trackOn, trackOff },
    };

    for (const auto on : { true, false })
    {
        juce::ToggleButton toggle ("Mono Below");
        toggle.setLookAndFeel (&look);
        // At this size the track ends 2 units before the right edge and has 4 units above and
        // below it. The probe positions depend on it.
        toggle.setSize (134, 24);
        toggle.setToggleState (on, juce::dontSendNotification);

        const auto image = ViewSnapshots::paint (toggle);
        ViewSnapshots::save (image, on ? "switch-on" : "switch-off");

        // The probes at x 124 and 109 are the two knob centres, so they swap between knob and
        // track with the state. The one at x 116 falls between the knob's two places, 103 to 115
        // and 118 to 130, and shows track either way.
        for (const auto& probe : probes)
        {
            SCOPED_TRACE (testing::Message() << (on ? "on" : "off") << " at " << probe.x << ", " << probe.y);
            EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (probe.x, probe.y), on ? probe.on : probe.off, 3);
        }

        // The button holds no ownership of the look, so it is detached while both still exist.
        toggle.setLookAndFeel (nullptr);
    }
}

TEST_F (LookFixture, SwitchTextFitsLeftOfTheTrackAndTurnsWhiteUnderTheMouse)
{
    struct Case
    {
        const char* text;
        bool highlighted;
        bool enabled;
        juce::Colour colour;
    };

    const Case cases[] = {
        { "EQ ON", false, true, juce::Colour (0xffcfdee7) },
        { "EQ ON", true, true, juce::Colours::white },
        // No disabled look of its own.
        { "EQ ON", false, false, juce::Colour (0xffcfdee7) },
        { "A switch text much too long for its box", false, true, juce::Colour (0xffcfdee7) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::ToggleButton toggle (c.text);
        toggle.setSize (134, 24);
        toggle.setEnabled (c.enabled);

        RecordingGraphicsContext recorder (toggle.getLocalBounds());
        juce::Graphics g (recorder);
        // The method is called directly, so the hover state is a plain argument and no mouse is
        // needed. The enabled state still comes from the button itself.
        look.drawToggleButton (g, toggle, c.highlighted, false);

        const auto runs = recorder.textRuns();
        // Stops here if there is no text, since the checks below read the first run.
        ASSERT_EQ (runs.size(), 1u);
        EXPECT_EQ (runs[0].colour, c.colour);
        EXPECT_EQ (runs[0].font.getHeight(), 12.0f);
        // The limit of 94 is 6 units short of the track's left edge at 100, so even a shortened
        // text stays clear of the switch.
        EXPECT_LE (runs[0].bounds.getRight(), 94.0f);
        EXPECT_GE (runs[0].bounds.getX(), 0.0f);

        // The length only sorts the cases: "EQ ON" has 5 characters and must come through whole,
        // while the long text must be cut and end in dots.
        const auto fits = juce::String (c.text).length() < 10;
        EXPECT_EQ (runs[0].text.endsWith ("..."), ! fits) << runs[0].text;

        if (fits)
        {
            EXPECT_EQ (runs[0].text, c.text);
        }
    }
}

TEST_F (LookFixture, PushButtonFillAndOutlineFollowItsState)
{
    struct Case
    {
        const char* name;
        bool toggled;
        bool enabled;
        bool highlighted;
        bool down;
        juce::Colour base;
        juce::Colour outline;
    };

    const auto off = juce::Colour (0xff182c39);
    const auto on = juce::Colour (0xff31d5f1);
    const auto outlineOff = juce::Colour (0xff35505f);
    const auto outlineOn = juce::Colour (0xff66e8ff);

    // The base colours are built in the order the look must follow: hovering brightens, pressing
    // then darkens that result, and disabling sets the alpha last. The order shows, because
    // brightening and darkening by the same amount do not cancel out. Hovering still counts on a
    // disabled button, as the last row has it.
    const Case cases[] = {
        { "plain", false, true, false, false, off, outlineOff },
        { "toggled on", true, true, false, false, on, outlineOn },
        { "hovered", false, true, true, false, off.brighter (0.12f), outlineOff },
        { "hovered and down: brighter first", false, true, true, true, off.brighter (0.12f).darker (0.12f), outlineOff },
        { "disabled: fill only is faded", false, false, false, false, off.withAlpha (0.35f), outlineOff },
        { "disabled while toggled on", true, false, true, false, on.brighter (0.12f).withAlpha (0.35f), outlineOn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("Preview");
        button.setLookAndFeel (&look);
        button.setSize (196, 38);
        button.setEnabled (c.enabled);
        button.setToggleState (c.toggled, juce::dontSendNotification);

        // The framework picks the table's colour by toggle state.
        const auto background = button.findColour (c.toggled ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

        RecordingGraphicsContext recorder (button.getLocalBounds());
        juce::Graphics g (recorder);
        look.drawButtonBackground (g, button, background, c.highlighted, c.down);

        const auto paths = recorder.callsOf (Kind::fillPath);
        // The area comes first and the outline on top of it. The outline also arrives as a filled
        // path, because JUCE turns a stroke into a shape and fills that.
        ASSERT_EQ (paths.size(), 2u);

        const auto& fill = paths[0];
        // This must hold before the gradient's end points are read below.
        ASSERT_TRUE (fill.fill.isGradient());
        EXPECT_EQ (gradientStart (fill), c.base.brighter (0.08f));
        EXPECT_EQ (gradientEnd (fill), c.base);
        EXPECT_FLOAT_EQ (fill.fill.gradient->point1.y, 0.5f);
        EXPECT_FLOAT_EQ (fill.fill.gradient->point2.y, 37.5f);
        // The area is inset by half a unit on each side. A one-unit stroke centred on its edge
        // reaches out by that half, so the outline ends exactly on the button's bounds of 196 by
        // 38.
        EXPECT_EQ (fill.bounds, juce::Rectangle<float> (0.5f, 0.5f, 195.0f, 37.0f));

        // The outline is a one-unit stroke around the same rounded area, always opaque.
        const auto& outline = paths[1];
        EXPECT_EQ (outline.colour(), c.outline);
        EXPECT_EQ (outline.bounds, juce::Rectangle<float> (0.0f, 0.0f, 196.0f, 38.0f));

        button.setLookAndFeel (nullptr);
    }
}

TEST_F (LookFixture, PushButtonPaintedByTheFrameworkShowsTheSchemesColours)
{
    // Here the button paints itself through the installed look, so the test also covers the way
    // from the colour table to the screen, which the direct calls above partly skip.
    for (const auto toggled : { false, true })
    {
        juce::TextButton button ("Open Folder");
        button.setLookAndFeel (&look);
        button.setSize (196, 36);
        button.setToggleState (toggled, juce::dontSendNotification);

        const auto image = ViewSnapshots::paint (button);
        ViewSnapshots::save (image, toggled ? "button-on" : "button-off");

        // Near the bottom edge the gradient has reached the plain colour.
        EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (4, 33), juce::Colour (toggled ? 0xff31d5f1 : 0xff182c39), 4);
        // The middle of the top row lies on the outline, well away from the rounded corners.
        EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (98, 0), juce::Colour (toggled ? 0xff66e8ff : 0xff35505f), 3);
        button.setLookAndFeel (nullptr);
    }
}

namespace
{
// Keeps the filled paths together with their recorder, so that tests can index them after drawKnob
// has returned. drawKnob fills the members by position, so their order matters.
struct Knob
{
    RecordingGraphicsContext recorder;
    std::vector<RecordingGraphicsContext::Call> paths;
};

Knob drawKnob (TarvexLook& look, int width, int height, float position, bool enabled = true)
{
    // The slider gets no size. It supplies the enabled state, the colours and the default rotary
    // angles, while the area and the position are passed as arguments.
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setEnabled (enabled);

    // The recorded area is 20 units larger than the knob's, which starts at (10, 10), so there is
    // a margin of 10 on each side.
    Knob knob { RecordingGraphicsContext (juce::Rectangle<int> (0, 0, width + 20, height + 20)), {} };
    juce::Graphics g (knob.recorder);
    const auto rotary = slider.getRotaryParameters();
    look.drawRotarySlider (g, 10, 10, width, height, position, rotary.startAngleRadians, rotary.endAngleRadians, slider);
    knob.paths = knob.recorder.callsOf (Kind::fillPath);

    slider.setLookAndFeel (nullptr);
    return knob;
}
}

TEST_F (LookFixture, KnobDrawsArcsBodyAndPointerInOrder)
{
    // 100 by 60 at (10, 10): R = 23 around (60, 40); body radius 17.
    const auto knob = drawKnob (look, 100, 60, 0.5f);
    // The index is the paint order, and each path covers those before it: the shadow has to
    // precede the body, and the pointer has to come last. The count also guards the indexing
    // below.
    ASSERT_EQ (knob.paths.size(), 7u);

    const auto& track = knob.paths[0];
    const auto& glow = knob.paths[1];
    const auto& value = knob.paths[2];
    const auto& shadow = knob.paths[3];
    const auto& body = knob.paths[4];
    const auto& rim = knob.paths[5];
    const auto& pointer = knob.paths[6];

    EXPECT_EQ (track.colour(), juce::Colour (0xff29424f));
    EXPECT_EQ (glow.colour(), juce::Colour (0xff31d5f1).withAlpha (0.1f));
    EXPECT_EQ (value.colour(), juce::Colour (0xff31d5f1));
    EXPECT_EQ (shadow.colour(), juce::Colours::black.withAlpha (0.5f));
    ASSERT_TRUE (body.fill.isGradient());
    EXPECT_EQ (gradientStart (body), juce::Colour (0xff344653));
    EXPECT_EQ (gradientEnd (body), juce::Colour (0xff12202b));
    EXPECT_EQ (rim.colour(), juce::Colour (0xff51616d).withAlpha (0.5f));
    EXPECT_EQ (pointer.colour(), juce::Colour (0xffedf9ff));

    // The track's top, at twelve o'clock, lies on the radius (3 thick); the glow is 8 thick.
    EXPECT_NEAR (track.bounds.getY(), 40.0f - 23.0f - 1.5f, 0.01f);
    // Half of a stroke's thickness lies outside its radius: the track reaches up to 40 - 23 - 1.5
    // = 15.5 and the wider glow to 40 - 23 - 4 = 13.
    EXPECT_NEAR (glow.bounds.getY(), 40.0f - 23.0f - 4.0f, 0.01f);

    // The centre (60, 40) less the radius 17 gives the corner (43, 23), and the diameter is 34.
    // The rim is a one-unit stroke on that circle, so it measures 35 across.
    EXPECT_EQ (body.bounds, juce::Rectangle<float> (43.0f, 23.0f, 34.0f, 34.0f));
    EXPECT_EQ (shadow.bounds, body.bounds.translated (0.0f, 3.0f));
    EXPECT_NEAR (rim.bounds.getWidth(), 35.0f, 0.01f);

    // Half way the pointer stands at twelve o'clock, from 0.56 to 0.86 of the body radius.
    EXPECT_NEAR (pointer.bounds.getCentreX(), 60.0f, 0.01f);
    // The pointer's outer end is 0.86 x 17 = 14.6 above the centre, at y 25.4, and its inner end
    // 9.5 above it, at y 30.5. These ends are held to a wider tolerance than the circles.
    EXPECT_NEAR (pointer.bounds.getY(), 40.0f - 0.86f * 17.0f, 1.3f);
    EXPECT_NEAR (pointer.bounds.getBottom(), 40.0f - 0.56f * 17.0f, 1.3f);
}

TEST_F (LookFixture, KnobValueArcRunsFromNothingToTheWholeTrack)
{
    const auto atMaximum = drawKnob (look, 100, 60, 1.0f);
    ASSERT_EQ (atMaximum.paths.size(), 7u);
    const auto trackBounds = atMaximum.paths[0].bounds;
    const auto valueBounds = atMaximum.paths[2].bounds;
    // At the full position the value arc has the track's angles and thickness, so their edges must
    // meet on the left, on the right and at the bottom.
    EXPECT_NEAR (valueBounds.getX(), trackBounds.getX(), 0.01f);
    EXPECT_NEAR (valueBounds.getRight(), trackBounds.getRight(), 0.01f);
    EXPECT_NEAR (valueBounds.getBottom(), trackBounds.getBottom(), 0.01f);

    // At the minimum the value arc is a point: nothing of it shows beyond the track's end.
    const auto atMinimum = drawKnob (look, 100, 60, 0.0f);
    const auto& track = atMinimum.paths[0];

    // The opaque fill colour picks out the value arc; the glow has the same colour with a tenth of
    // the alpha and does not match. Drawing no value arc is accepted too, but one that is drawn
    // must cover less than a 4 by 4 square.
    for (const auto& call : atMinimum.paths)
        if (call.colour() == juce::Colour (0xff31d5f1))
        {
            EXPECT_LT (call.bounds.getWidth() * call.bounds.getHeight(), 16.0f) << call.bounds.toString();
        }

    // The track itself spans the default rotary range (7 to 5 o'clock).
    EXPECT_NEAR (track.bounds.getCentreX(), 60.0f, 0.01f);
}

TEST_F (LookFixture, DisabledKnobFadesAllButItsShadow)
{
    const auto knob = drawKnob (look, 100, 60, 0.5f, false);
    ASSERT_EQ (knob.paths.size(), 7u);

    // Fading multiplies the alpha a part already has by 0.3: the glow goes from 0.1 to 0.03 and
    // the rim from 0.5 to 0.15, while opaque parts end at 0.3. The shadow keeps its 0.5.
    EXPECT_EQ (knob.paths[0].colour(), juce::Colour (0xff29424f).withAlpha (0.3f));
    EXPECT_EQ (knob.paths[1].colour(), juce::Colour (0xff31d5f1).withAlpha (0.03f));
    EXPECT_EQ (knob.paths[2].colour(), juce::Colour (0xff31d5f1).withAlpha (0.3f));
    EXPECT_EQ (knob.paths[3].colour(), juce::Colours::black.withAlpha (0.5f));
    EXPECT_EQ (gradientStart (knob.paths[4]), juce::Colour (0xff344653).withAlpha (0.3f));
    EXPECT_EQ (gradientEnd (knob.paths[4]), juce::Colour (0xff12202b).withAlpha (0.3f));
    EXPECT_EQ (knob.paths[5].colour(), juce::Colour (0xff51616d).withAlpha (0.15f));
    EXPECT_EQ (knob.paths[6].colour(), juce::Colour (0xffedf9ff).withAlpha (0.3f));
}

TEST_F (LookFixture, KnobTooSmallForABodyDrawsOnlyItsArcs)
{
    struct Case
    {
        int width;
        int height;
        float arcRadius;
        bool hasBody;
    };

    // R = max(1, min / 2 - 7); the body radius R - 6 must be positive to draw.
    const Case cases[] = {
        { 100, 28, 7.0f, true },
        { 27, 60, 6.5f, true },
        { 25, 100, 5.5f, false },
        { 60, 20, 3.0f, false },
        { 16, 16, 1.0f, false },
        { 4, 50, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.width << " by " << c.height);
        const auto knob = drawKnob (look, c.width, c.height, 0.7f);
        // Without a body only the track, glow and value arc remain. At 27 by 60, R is 13.5 - 7 =
        // 6.5 and the body radius 0.5, just enough to draw; at 25 by 100, R is 5.5 and the body
        // radius would be -0.5. At 4 by 50 the subtraction gives -5, and the floor of 1 still
        // leaves an arc.
        ASSERT_EQ (knob.paths.size(), c.hasBody ? 7u : 3u);

        // The track is stroked 3 thick on radius R around the area's centre.
        const auto centreY = 10.0f + (float) c.height * 0.5f;
        // The shorter side sets the radius, but the arc is centred in the full height. For 100 by
        // 28 the centre is at y 24 and the top edge at 24 - 7 - 1.5 = 15.5.
        EXPECT_NEAR (knob.paths[0].bounds.getY(), centreY - c.arcRadius - 1.5f, 0.01f);

        if (c.hasBody)
        {
            const auto bodyRadius = c.arcRadius - 6.0f;
            EXPECT_NEAR (knob.paths[4].bounds.getWidth(), 2.0f * bodyRadius, 0.01f);
        }
    }
}

TEST_F (LookFixture, KnobScreenshots)
{
    // The software image type makes JUCE render by itself, so the pixels do not depend on the
    // platform's graphics system.
    juce::Image image (juce::Image::ARGB, 360, 100, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff101c26));

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    const auto rotary = slider.getRotaryParameters();
    const float positions[] = { 0.0f, 0.35f, 1.0f };

    for (int i = 0; i < 3; ++i)
        look.drawRotarySlider (g, 10 + 110 * i, 10, 100, 60, positions[i], rotary.startAngleRadians, rotary.endAngleRadians, slider);

    // A 20 by 20 area gives R = 3, so the picture also shows a knob without a body.
    look.drawRotarySlider (g, 340, 10, 20, 20, 0.5f, rotary.startAngleRadians, rotary.endAngleRadians, slider);
    slider.setLookAndFeel (nullptr);

    ViewSnapshots::save (image, "knobs");
    // This is the centre of the first knob. The pointer begins at 0.56 of the body radius and
    // leaves the centre free, so the pixel shows the body's gradient half way between its two
    // colours.
    EXPECT_PRED3 (ViewSnapshots::near, image.getPixelAt (60, 40), juce::Colour (0xff344653).interpolatedWith (juce::Colour (0xff12202b), 0.5f), 6);
}
