#pragma once

#include "host/XScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A plug-in view's pixels read back from the X server, where alone they are (the view is the
// plug-in's own window embedded in the host's).
inline juce::Image grabView (const juce::Component& view)
{
    const auto bounds = view.getScreenBounds();
    const auto pixels = XScreen::grab (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    if (pixels.width == 0)
        return {};

    juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels.argb[(size_t) (y * pixels.width + x)]));
    return image;
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
