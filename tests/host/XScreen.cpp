// Xlib stays in this file: its macros clash with the framework's names.
#include "host/XScreen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <initializer_list>
#include <memory>

namespace
{
// unique_ptr skips its deleter for a null pointer, so a connection that failed to open never
// reaches XCloseDisplay.
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Connects to the display that the DISPLAY variable names. Each function of the namespace below
// opens a connection of its own, closed when it returns, so none of them shares an event queue
// with the framework.
DisplayPtr openDisplay()
{
    return DisplayPtr (XOpenDisplay (nullptr));
}

// Takes one colour out of a pixel and scales it to 0..255, whatever the width of its mask. With
// mask 0xf800 the shift is 11 and the mask shrinks to 31, so a raw 31 becomes 255 and a raw 16
// becomes 16 * 255 / 31 = 131.
uint32_t channel (unsigned long pixel, unsigned long mask)
{
    // A zero mask would keep the loop below running for ever and then divide by zero.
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

// The drag speaks the oldest version that the framework's targets take.
constexpr long xdndVersion = 3;

// The XDND version that a window takes drops of, or -1 when it takes none.
long xdndVersionOf (Display* display, Window window, Atom xdndAware)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Asks for a single 32-bit item. A window without the property still succeeds, but with type
    // None and no items, which the test below turns into -1.
    if (XGetWindowProperty (display, window, xdndAware, 0, 1, False, XA_ATOM, &type, &format, &count, &remaining, &data) != Success)
        return -1;

    // Xlib hands 32-bit items over as longs.
    const auto version = (type == XA_ATOM && format == 32 && count == 1) ? *reinterpret_cast<long*> (data) : -1L;
    if (data != nullptr)
        XFree (data);

    return version;
}

// The innermost window under a screen position that takes drops: a plug-in's view is a
// window of its own inside the host's, which takes drops too.
Window findDropTarget (Display* display, int x, int y, Atom xdndAware, long& version)
{
    // Walks down from the root one child at a time and remembers the last window that takes drops.
    // One that takes none does not stop the walk, since a window deeper inside may. The version is
    // written only together with a target, so the caller sets it beforehand.
    const auto root = DefaultRootWindow (display);
    Window target = None;

    for (auto window = root;;)
    {
        int localX = 0, localY = 0;
        Window child = None;
        // Coordinates are translated from the root at each level, so x and y stay screen
        // positions; child is the window's direct child under that point, or None at the bottom.
        if (XTranslateCoordinates (display, root, window, x, y, &localX, &localY, &child) == 0 || child == None)
            return target;

        window = child;
        if (const auto windowVersion = xdndVersionOf (display, window, xdndAware); windowVersion >= 0)
        {
            target = window;
            version = windowVersion;
        }
    }
}

// Carries at most five values, the number of longs in a client message; those not given stay zero.
// The message may wait in Xlib's buffer until the caller flushes.
void sendClientMessage (Display* display, Window target, Atom type, std::initializer_list<long> data)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;

    int i = 0;
    for (const auto value : data)
        event.xclient.data.l[i++] = value;

    // With an empty event mask the server delivers the event to the client that created the target
    // window.
    XSendEvent (display, target, False, NoEventMask, &event);
}

// Gives a requestor the dragged list in the property it named, or refuses another type.
void answerSelectionRequest (Display* display, const XSelectionRequestEvent& request, Atom uriListType, const std::string& uriList)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // None tells the requestor that it was refused; it is replaced only once the data has been
    // stored.
    reply.xselection.property = None;

    if (request.target == uriListType && request.property != None)
    {
        // The property has to be written before the notification goes out, since the requestor
        // reads it on hearing of it. Format 8 means plain bytes, and the size excludes a
        // terminator.
        XChangeProperty (display,
                         request.requestor,
                         request.property,
                         uriListType,
                         8,
                         PropModeReplace,
                         reinterpret_cast<const unsigned char*> (uriList.data()),
                         (int) uriList.size());
        reply.xselection.property = request.property;
    }

    // Sent for a refusal too, as the requestor would otherwise wait for an answer.
    XSendEvent (display, request.requestor, False, NoEventMask, &reply);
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
            // Pixels are stored row by row: in an area 100 wide, row 2 and column 5 land at index
            // 205.
            result.argb[(size_t) row * (size_t) width + (size_t) column] = 0xff000000u
                                                                           | (channel (pixel, image->red_mask) << 16)
                                                                           | (channel (pixel, image->green_mask) << 8)
                                                                           | channel (pixel, image->blue_mask);
        }

    // Frees the image together with its pixel data; the smart pointer covers only the connection.
    XDestroyImage (image);
    return result;
}

bool click (int x, int y)
{
    auto display = openDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (display == nullptr || ! XTestQueryExtension (display.get(), &eventBase, &errorBase, &major, &minor))
        return false;

    // Screen -1 means the one the pointer is on. The motion comes first because a button event
    // carries no position of its own.
    XTestFakeMotionEvent (display.get(), -1, x, y, CurrentTime);
    XTestFakeButtonEvent (display.get(), 1, True, CurrentTime);
    // The last argument delays the release by 20 ms after the press.
    XTestFakeButtonEvent (display.get(), 1, False, 20);
    // Waits until the server has processed the requests, before the connection closes on return.
    // The result says that the click was sent, not that a window reacted, so the caller still has
    // to run its event loop.
    XSync (display.get(), False);
    return true;
}

bool dropFiles (int x, int y, const std::vector<std::string>& uris, const std::function<void()>& runEventLoop)
{
    auto display = openDisplay();
    if (display == nullptr)
        return false;

    auto* const d = display.get();
    const auto atom = [d] (const char* name)
    { return XInternAtom (d, name, False); };
    // False makes the server create an atom that does not exist yet, so these are valid even if no
    // other client has used the names.
    const auto xdndAware = atom ("XdndAware"), enter = atom ("XdndEnter"), position = atom ("XdndPosition"),
               status = atom ("XdndStatus"), drop = atom ("XdndDrop"), leave = atom ("XdndLeave"),
               finished = atom ("XdndFinished"), selection = atom ("XdndSelection"),
               copyAction = atom ("XdndActionCopy"), uriListType = atom ("text/uri-list");

    long targetVersion = -1;
    const auto target = findDropTarget (d, x, y, xdndAware, targetVersion);
    // An older target would not follow this exchange; a newer one is addressed in version 3, which
    // the enter message announces.
    if (target == None || targetVersion < xdndVersion)
        return false;

    // The source never shows: it only owns the dragged data and hears the target's answers.
    // Closing the display destroys it.
    const auto source = XCreateSimpleWindow (d, DefaultRootWindow (d), -10, -10, 1, 1, 0, 0, 0);
    // The target asks the owner of this selection for the data, so ownership is taken, and
    // confirmed by reading it back, before the drag is announced.
    XSetSelectionOwner (d, selection, source, CurrentTime);
    if (XGetSelectionOwner (d, selection) != source)
        return false;

    std::string uriList;
    // The text/uri-list format ends each entry with CR LF, the last one included.
    for (const auto& uri : uris)
        uriList += uri + "\r\n";

    // Three types or fewer travel in the enter message itself; one is offered.
    const auto sourceId = (long) source;
    // The version sits in the top byte: 3 << 24 is 0x03000000. The clear lowest bit says that the
    // three slots hold all the types.
    sendClientMessage (d, target, enter, { sourceId, xdndVersion << 24, (long) uriListType, (long) None, (long) None });
    // The position packs x into the upper 16 bits and y into the lower: 600 and 190 give 600 *
    // 65536 + 190 = 39321790.
    sendClientMessage (d, target, position, { sourceId, 0, ((long) x << 16) | (long) y, (long) CurrentTime, (long) copyAction });
    // The target can only answer once the messages have left Xlib's buffer, and runEventLoop comes
    // first in each round.
    XFlush (d);

    auto dropped = false;
    // Bounds the wait for a target that never answers; how long it lasts depends on the time
    // runEventLoop takes in each round.
    for (int round = 0; round < 300; ++round)
    {
        runEventLoop();

        // Checking for pending events first keeps XNextEvent from blocking, which would stop the
        // target's own event loop if it runs in this thread.
        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);

            // Answered both before and after the drop, since a target may fetch the list at either
            // time.
            if (event.type == SelectionRequest && event.xselectionrequest.selection == selection)
            {
                answerSelectionRequest (d, event.xselectionrequest, uriListType, uriList);
            }
            else if (event.type == ClientMessage && event.xclient.message_type == status && ! dropped)
            {
                // The button goes up over a target that takes the drop; over one that refuses
                // it the drag is abandoned.
                if ((event.xclient.data.l[1] & 1) == 0)
                {
                    sendClientMessage (d, target, leave, { sourceId, 0, 0, 0, 0 });
                    XFlush (d);
                    return false;
                }

                // Sent once: the dropped flag makes the loop ignore later status messages, which
                // could otherwise cause a second drop.
                sendClientMessage (d, target, drop, { sourceId, 0, (long) CurrentTime, 0, 0 });
                dropped = true;
            }
            else if (event.type == ClientMessage && event.xclient.message_type == finished)
            {
                // A finish that arrives before the drop was sent counts as failure.
                return dropped;
            }
        }

        // Pushes out replies queued in this round before the target's event loop runs again.
        XFlush (d);
    }

    sendClientMessage (d, target, leave, { sourceId, 0, 0, 0, 0 });
    XFlush (d);
    return false;
}

int countMappedTopLevelWindows()
{
    auto display = openDisplay();
    // -1 marks a failure, so it cannot be mistaken for a screen without windows.
    if (display == nullptr)
        return -1;

    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // Lists direct children of the root only; a view embedded in a host window is not counted by
    // itself.
    if (XQueryTree (display.get(), DefaultRootWindow (display.get()), &rootReturn, &parentReturn, &children, &count) == 0)
        return -1;

    int mapped = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // IsViewable leaves out windows that exist but are not mapped, such as a hidden helper
        // window.
        if (XGetWindowAttributes (display.get(), children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            ++mapped;
    }

    // Xlib allocates the list, and leaves the pointer null when the root has no children.
    if (children != nullptr)
        XFree (children);

    return mapped;
}
}
