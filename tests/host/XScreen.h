#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What a test host reads from and sends to the X server directly. A plug-in's view is the
// plug-in's own X window embedded in the host's, so its pixels are only in the server.
namespace XScreen
{
struct Pixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb; // opaque 0xffrrggbb, row by row
};

// The screen's pixels in the given area of the root window (empty when it cannot be read).
Pixels grab (int x, int y, int width, int height);

// A left click at a screen position, as the pointer would give it.
bool click (int x, int y);

// Drags the given file:// URIs from a hidden window of the caller's onto the innermost window
// at a screen position that takes drops, and drops them there, as a file manager does over
// XDND. The target answers through its own event loop, so runEventLoop is called while the
// drag waits for it. True when the target accepted the drop and said it had finished.
bool dropFiles (int x, int y, const std::vector<std::string>& uris, const std::function<void()>& runEventLoop);

// Windows mapped directly on the root: one more while a dialog is open.
int countMappedTopLevelWindows();
}
