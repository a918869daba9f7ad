// Draws the plug-in's logo, a kick drum's waveform inside a drum head, and writes it as a
// 512 by 512 PNG with an alpha channel. Run once by hand; the PNG is committed beside it:
//   cmake --build build --target thudwell_draw_logo
//   build/resources/thudwell_draw_logo_artefacts/Release/thudwell_draw_logo resources/qz_symbol.png

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr int size = 512;
constexpr float centre = size * 0.5f;

juce::Path kickWave (juce::Rectangle<float> area)
{
    // A falling sine sweep under a fast decay: what a kick looks like on a scope.
    juce::Path wave;
    constexpr int points = 400;
    double phase = 0.0;

    for (int i = 0; i <= points; ++i)
    {
        const auto t = (double) i / points;
        const auto frequency = 2.0 + 9.0 * std::exp (-t * 5.0);
        phase += juce::MathConstants<double>::twoPi * frequency / points;
        const auto envelope = std::exp (-t * 3.2) * std::min (1.0, t * 40.0);
        const auto x = area.getX() + (float) t * area.getWidth();
        const auto y = area.getCentreY() - (float) (std::sin (phase) * envelope) * area.getHeight() * 0.5f;

        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    return wave;
}

juce::Image drawLogo()
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    const juce::Colour cyan (0xff31d5f1);
    const auto disc = juce::Rectangle<float> (size, size).reduced (24.0f);

    // Drum head: a dark disc, lighter towards the top, with a bright rim.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d3a4a), centre, disc.getY(), juce::Colour (0xff07131b), centre, disc.getBottom(), false));
    g.fillEllipse (disc);

    g.setColour (cyan);
    g.drawEllipse (disc.reduced (10.0f), 20.0f);
    g.setColour (cyan.withAlpha (0.35f));
    g.drawEllipse (disc.reduced (42.0f), 4.0f);

    // Eight tension rods around the rim.
    for (int i = 0; i < 8; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / 8.0f + juce::MathConstants<float>::pi / 8.0f;
        const auto radius = disc.getWidth() * 0.5f - 10.0f;
        const auto x = centre + radius * std::sin (angle);
        const auto y = centre - radius * std::cos (angle);
        g.setColour (juce::Colour (0xff07131b));
        g.fillEllipse (x - 13.0f, y - 13.0f, 26.0f, 26.0f);
        g.setColour (juce::Colour (0xff71eeff));
        g.fillEllipse (x - 8.0f, y - 8.0f, 16.0f, 16.0f);
    }

    // The waveform, with a soft glow under the line.
    const auto wave = kickWave (disc.reduced (78.0f, 120.0f));
    g.setColour (cyan.withAlpha (0.25f));
    g.strokePath (wave, juce::PathStrokeType (30.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffedf9ff));
    g.strokePath (wave, juce::PathStrokeType (13.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: thudwell_draw_logo OUTPUT.png\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    output.deleteFile();

    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (stream.failedToOpen() || ! png.writeImageToStream (drawLogo(), stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
