// Xlib stays in this file: its macros clash with the framework's names.
#include "support/XErrors.h"

#include <X11/Xlib.h>

#include <atomic>

namespace
{
std::atomic<int> errors { 0 };

int countError (Display*, XErrorEvent*)
{
    ++errors;
    return 0;
}
} // namespace

namespace XErrors
{
void installCountingHandler()
{
    XSetErrorHandler (countError);
}

int count()
{
    return errors.load();
}
}
