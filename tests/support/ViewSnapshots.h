#pragma once

#include "support/RecordingGraphicsContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <ostream>

// Painting views into software images for pixel probes and screenshots: no display needed.
namespace ViewSnapshots
{
// The component painted whole at the given scale into a transparent ARGB image, as the
// window's scale transform would draw it.
inline juce::Image paint (juce::Component& component, float scale = 1.0f)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

// The drawing calls of the component's own paint, with no clip at its edges: what would
// fall outside the view is logged too.
inline RecordingGraphicsContext record (juce::Component& component)
{
    RecordingGraphicsContext recorder (component.getLocalBounds().expanded (10000));
    juce::Graphics g (recorder);
    component.paint (g);
    return recorder;
}

// Writes the image as <name>.png into the build tree's artefact folder, for a person to look
// at: drawn over a dark backdrop like the window's, as light texts vanish on a viewer's white.
inline juce::File save (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (THUDWELL_ARTEFACT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();

    juce::Image composed (juce::Image::RGB, image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());
    {
        juce::Graphics g (composed);
        g.fillAll (juce::Colour (0xff101c26));
        g.drawImageAt (image, 0, 0);
    }

    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (composed, stream);
    return file;
}

// The premultiplied software renderer rounds blended channels by a step or two.
inline bool near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    return std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance
           && std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// What an opaque background shows after the given translucent layers are drawn over it.
inline juce::Colour over (juce::Colour background, std::initializer_list<juce::Colour> layers)
{
    for (auto layer : layers)
        background = background.overlaidWith (layer);

    return background;
}
}

namespace juce
{
// Readable colours in test failure messages.
inline void PrintTo (const Colour& colour, std::ostream* os)
{
    *os << "0x" << colour.toDisplayString (true).toLowerCase();
}
}
