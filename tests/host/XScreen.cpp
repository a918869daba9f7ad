// Xlib stays in this file: its macros clash with the framework's names.
#include "host/XScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

DisplayPtr openDisplay()
{
    return DisplayPtr (XOpenDisplay (nullptr));
}

uint32_t channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;

    int shift = 0;
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }

    const auto value = (pixel >> shift) & mask;
    return (uint32_t) (value * 255 / mask);
}
} // namespace

namespace XScreen
{
Pixels grab (int x, int y, int width, int height)
{
    Pixels result;
    auto display = openDisplay();
    if (display == nullptr || width <= 0 || height <= 0)
        return result;

    const auto root = DefaultRootWindow (display.get());
    XImage* image = XGetImage (display.get(), root, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return result;

    result.width = width;
    result.height = height;
    result.argb.resize ((size_t) width * (size_t) height);

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const auto pixel = XGetPixel (image, column, row);
            result.argb[(size_t) row * (size_t) width + (size_t) column] = 0xff000000u
                                                                           | (channel (pixel, image->red_mask) << 16)
                                                                           | (channel (pixel, image->green_mask) << 8)
                                                                           | channel (pixel, image->blue_mask);
        }

    XDestroyImage (image);
    return result;
}

bool click (int x, int y)
{
    auto display = openDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    XTestFakeMotionEvent (display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
    XTestFakeButtonEvent (display.get(), 1, False, 20);
    XSync (display.get(), False);
    return true;
}

int countMappedTopLevelWindows()
{
    auto display = openDisplay();
    if (display == nullptr)
        return -1;

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &rootReturn, &parentReturn, &children, &count) == 0)
        return -1;

    int mapped = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            ++mapped;
    }

    if (children != nullptr)
        XFree (children);

    return mapped;
}
}
