/*
 * Supplies the dark colours and paints push buttons, switches and rotary knobs from simple fills,
 * outlines and arcs. The constructor fills the colour table that components consult when they
 * carry no colour of their own. The drawing methods run later, when a component paints, and
 * combine those colours with their arguments and the component's current state. They store nothing
 * between calls, so one instance can serve many components.
 */
#include "editor/TarvexLook.h"

#include <cmath>

// Colours are written as alpha, red, green, blue; the leading ff makes each of them opaque.
TarvexLook::TarvexLook()
{
    // Knob text boxes and the list box are transparent: the panels behind them show through.
    setColour (juce::Label::textColourId, juce::Colour (0xffdde9f1));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffe9f2f7));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    // A text button passes one of the next two colours to drawButtonBackground as its background,
    // chosen by its toggle state, so the fill there needs no branch for it.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff182c39));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff31d5f1));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe1eef5));
    // Dark text, because the on colour behind it is bright.
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff061b25));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xffe1eef5));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0c1922));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff29424f));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff31d5f1));
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff365463));
}

TarvexLook::~TarvexLook() = default;

// Builds one colour from the button's state in steps, then uses it for both ends of the gradient.
// The steps add up: a button that is hovered and pressed is first brightened, then darkened.
void TarvexLook::drawButtonBackground (juce::Graphics& g,
                                       juce::Button& button,
                                       const juce::Colour& backgroundColour,
                                       bool shouldDrawButtonAsHighlighted,
                                       bool shouldDrawButtonAsDown)
{
    // Half a unit inside the bounds, so the one-unit outline lies on whole pixels at scale 1.
    const auto area = juce::Rectangle<float> (0.5f,
                                              0.5f,
                                              juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) button.getHeight() - 1.0f));

    auto colour = backgroundColour;

    if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.12f);

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.12f);

    // Only the fill fades on a disabled button; the outline below keeps its full colour.
    if (! button.isEnabled())
        colour = colour.withAlpha (0.35f);

    g.setGradientFill (juce::ColourGradient (colour.brighter (0.08f), 0.0f, area.getY(), colour, 0.0f, area.getBottom(), false));
    g.fillRoundedRectangle (area, 5.0f);

    g.setColour (button.getToggleState() ? juce::Colour (0xff66e8ff) : juce::Colour (0xff35505f));
    g.drawRoundedRectangle (area, 5.0f, 1.0f);
}

// Draws the switch at the right edge and the text in what is left. At a width of 120 the track
// spans 86 to 118, the thumb 104 to 116 when on or 89 to 101 when off, and the text ends at 80.
// These offsets depend on each other, so change them together. The pressed state is not used.
void TarvexLook::drawToggleButton (juce::Graphics& g,
                                   juce::ToggleButton& button,
                                   bool shouldDrawButtonAsHighlighted,
                                   bool)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto on = button.getToggleState();

    g.setColour (on ? juce::Colour (0xff19b9d4) : juce::Colour (0xff223744));
    g.fillRoundedRectangle (width - 34.0f, height * 0.5f - 8.0f, 32.0f, 16.0f, 8.0f);

    g.setColour (on ? juce::Colour (0xff71eeff) : juce::Colour (0xff8195a3));
    g.fillEllipse (on ? width - 16.0f : width - 31.0f, height * 0.5f - 6.0f, 12.0f, 12.0f);

    g.setColour (shouldDrawButtonAsHighlighted ? juce::Colours::white : juce::Colour (0xffcfdee7));
    g.setFont (12.0f);
    g.drawText (button.getButtonText(), 0, 0, button.getWidth() - 40, button.getHeight(), juce::Justification::centredLeft, true);
}

// Layers the knob from back to front: track, value arc with its glow, shadow, body, rim and
// pointer. Angles are in radians, clockwise from twelve o'clock.
void TarvexLook::drawRotarySlider (juce::Graphics& g,
                                   int x,
                                   int y,
                                   int width,
                                   int height,
                                   float sliderPosProportional,
                                   float rotaryStartAngle,
                                   float rotaryEndAngle,
                                   juce::Slider& slider)
{
    // The margin of 7 holds the outer half of the 8-unit glow. A 60 by 60 area gives radius 23,
    // and the glow reaches 27 of the available 30.
    const auto radius = juce::jmax (1.0f, (float) juce::jmin (width, height) * 0.5f - 7.0f);
    const auto cx = (float) x + (float) width * 0.5f;
    const auto cy = (float) y + (float) height * 0.5f;
    const auto alpha = slider.isEnabled() ? 1.0f : 0.3f;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId, false);
    // Linear between the two end angles: from 1.2 pi to 2.8 pi, a position of 0.5 gives 2 pi,
    // which points straight up.
    const auto valueAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    juce::Path track;
    track.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);

    juce::Path value;
    value.addCentredArc (cx, cy, radius, radius, 0.0f, rotaryStartAngle, valueAngle, true);

    // Butt ends stop exactly at the arc's angles; rounded ones would stick out past the value.
    const auto stroke = [] (float thickness)
    { return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); };

    g.setColour (juce::Colour (0xff29424f).withAlpha (alpha));
    g.strokePath (track, stroke (3.0f));

    // The wide faint stroke goes first so that the solid one lies on top, leaving 2.5 units of
    // glow on either side.
    g.setColour (fill.withAlpha (0.1f * alpha));
    g.strokePath (value, stroke (8.0f));
    g.setColour (fill.withAlpha (alpha));
    g.strokePath (value, stroke (3.0f));

    // A knob area too small for a body leaves just the arcs; a negative radius would draw
    // a mirrored ellipse instead of none.
    const auto bodyRadius = radius - 6.0f;

    // The body needs a shorter side above 26 units: at 26 the radius is 7 - 6 = 0 + 1 - 1, so
    // nothing more is drawn.
    if (bodyRadius <= 0.0f)
        return;

    const auto body = juce::Rectangle<float> (cx - bodyRadius, cy - bodyRadius, 2.0f * bodyRadius, 2.0f * bodyRadius);

    // Moved down by 3, the shadow still ends 1.5 units inside the track, because the body is 6
    // units smaller in radius.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (body.translated (0.0f, 3.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff344653).withAlpha (alpha),
                                             cx,
                                             cy - bodyRadius,
                                             juce::Colour (0xff12202b).withAlpha (alpha),
                                             cx,
                                             cy + bodyRadius,
                                             false));
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff51616d).withAlpha (0.5f * alpha));
    g.drawEllipse (body, 1.0f);

    // With angles measured from the top and y growing downwards, a point at distance r lies at cx
    // + r * sine, cy - r * cosine. For a body radius of 17 the pointer runs from about 9.5 to 14.6
    // units from the centre.
    const auto sine = std::sin (valueAngle);
    const auto cosine = std::cos (valueAngle);

    g.setColour (juce::Colour (0xffedf9ff).withAlpha (alpha));
    g.drawLine (cx + 0.56f * bodyRadius * sine,
                cy - 0.56f * bodyRadius * cosine,
                cx + 0.86f * bodyRadius * sine,
                cy - 0.86f * bodyRadius * cosine,
                2.5f);
}
