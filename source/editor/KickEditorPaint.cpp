/*
 * Paints what lies behind the controls, and opens the about box. paint() copies a cached picture
 * of the fixed parts and adds the one part that changes, the hint for an empty list. The tables
 * below use the same canvas units as the layout code, so a panel or caption has to be moved
 * together with the controls that stand on it.
 */
#include "editor/KickEditor.h"

namespace
{
struct CanvasRect
{
    float x, y, w, h;
};

// Each panel encloses its controls: the meter column runs from 1112 to 1264, and the meter inside
// it from 1120 to 1256.
constexpr CanvasRect panels[] = {
    { 16, 72, 224, 738 }, // browser column
    { 252, 72, 848, 310 }, // sample panel
    { 252, 394, 848, 258 }, // EQ panel
    { 252, 664, 308, 146 }, // transient panel
    { 572, 664, 528, 146 }, // stereo panel
    { 1112, 72, 152, 738 }, // meter column
};

struct Caption
{
    const char* text;
    int x, y, w, h;
};

// Captions share their line with buttons: "GRAPHIC EQ" ends at 448, before the first band button
// at 550, and "TRANSIENT" at 398, before the shaper's button at 438.
constexpr Caption sectionCaptions[] = {
    { "SAMPLE BROWSER", 30, 85, 198, 24 },
    { "GRAPHIC EQ", 268, 401, 180, 26 },
    { "TRANSIENT", 268, 676, 130, 22 },
    { "STEREO / MONO", 588, 676, 155, 22 },
};
} // namespace

void KickEditor::paint (juce::Graphics& g)
{
    // Background, panels, logo and titles change only with the window's size, and their
    // gradients over the whole window are the costliest part of a repaint: they are drawn once
    // per size, at the context's pixel scale so that they stay sharp on a scaled display, and
    // copied afterwards.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Physical pixels: a window 1000 wide at a scale of 1.5 needs an image 1500 wide. The lower
    // limit of 1 keeps the image valid while the window has no size.
    const auto width = juce::jmax (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) getHeight() * pixelScale));

    // A move to a display with another scale changes these numbers as well and redraws the
    // picture. Nothing else does, so whatever paintBackdrop() draws must depend on the size alone.
    if (backdrop.getWidth() != width || backdrop.getHeight() != height)
    {
        // The image is neither cleared nor transparent, so paintBackdrop() has to cover every
        // pixel before anything else.
        backdrop = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics backdropGraphics (backdrop);
        // Lets paintBackdrop() work in window units, as if it drew straight to the window.
        backdropGraphics.addTransform (juce::AffineTransform::scale (pixelScale));
        paintBackdrop (backdropGraphics);
    }

    g.drawImage (backdrop, getLocalBounds().toFloat());

    // Kept out of the cached picture because the list can become empty or fill up while the size
    // stays the same.
    if (visibleFiles.isEmpty())
    {
        g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) canvasWidth,
                                                      (float) getHeight() / (float) canvasHeight));
        g.setColour (juce::Colour (0xff819aaa));
        g.setFont (juce::Font (13.0f, juce::Font::bold));
        // With a folder open, this text also appears when the search matches none of its files.
        g.drawFittedText (currentFolder.isDirectory() ? "No kicks found" : "Open a folder\nor drag it here",
                          30,
                          260,
                          194,
                          90,
                          juce::Justification::centred,
                          3,
                          0.0f);
    }
}

void KickEditor::paintBackdrop (juce::Graphics& g)
{
    // Dark everywhere first, also outside the canvas.
    g.fillAll (juce::Colour (0xff09131d));

    // Must come after the fill above, and uses the factors that resized() gives to content; with
    // others the panels would drift away from their controls.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / (float) canvasWidth,
                                                  (float) getHeight() / (float) canvasHeight));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff172b38), 0.0f, 0.0f, juce::Colour (0xff09131d), (float) canvasWidth, (float) canvasHeight, false));
    g.fillRect (0, 0, canvasWidth, canvasHeight);

    for (const auto& panel : panels)
        drawPanel (g, panel.x, panel.y, panel.w, panel.h);

    if (logo.isValid())
        g.drawImageWithin (logo, 16, 8, 56, 56, juce::RectanglePlacement::centred, false);

    g.setFont (13.0f);
    g.setColour (juce::Colour (0xffd2e4ee));
    g.drawText ("TARVEX VELL MUSIC", 80, 20, 216, 28, juce::Justification::left, true);

    g.setFont (juce::Font (27.0f, juce::Font::bold));
    g.drawText ("QZ THUDWELL", 400, 16, 500, 38, juce::Justification::centred, true);

    // Height only: the version line stays in the title's bold face.
    g.setFont (12.0f);
    g.setColour (juce::Colour (0xff92aab9));
    g.drawText ("0.6.2  /  KICK PROCESSOR", 810, 20, 150, 28, juce::Justification::right, true);

    g.setColour (juce::Colour (0xffe2edf4));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    for (const auto& caption : sectionCaptions)
        g.drawText (caption.text, caption.x, caption.y, caption.w, caption.h, juce::Justification::left, true);
}

void KickEditor::drawPanel (juce::Graphics& g, float x, float y, float w, float h)
{
    // The gradient spans the panel's own height, so a low panel and a high one both run through
    // the full range of shades.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff11222d), x, y, juce::Colour (0xff0c1822), x, y + h, false));
    g.fillRoundedRectangle (x, y, w, h, 6.0f);

    // The outline follows the fill, which would otherwise cover its inner half.
    g.setColour (juce::Colour (0xff304753));
    g.drawRoundedRectangle (x, y, w, h, 6.0f, 1.0f);
}

void KickEditor::showAboutBox()
{
    // Empty entries become blank lines when joined. The version is also written out in
    // paintBackdrop(), so both texts have to change together.
    const juce::StringArray lines {
        "QZ THUDWELL",
        "Tarvex Vell Music",
        "",
        "",
        "Version: 0.6.2",
        "",
        "Kick sample browser and waveform",
        "3-band graphic EQ and spectrum analyzer",
        "Transient shaper and Peak/RMS meter",
        "Stereo-to-Mono and low-frequency mono",
        "",
        "Supported formats: WAV, AIFF, FLAC",
        "Plugin format: VST3",
    };

    // Returns at once and passes no callback, so nothing waits for the box to close.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon,
                                            "QZ Thudwell - About",
                                            lines.joinIntoString ("\n"),
                                            "Close",
                                            nullptr,
                                            nullptr);
}
