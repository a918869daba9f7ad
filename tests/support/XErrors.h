#pragma once

// Windows opened under Xvfb, which runs no window manager, draw X errors (such as BadAtom
// from the framework's window properties) that Xlib's default handler makes fatal. The test
// programs count them instead.
namespace XErrors
{
void installCountingHandler();
int count();
}
