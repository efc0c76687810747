// Full screen on an X server without a window manager.
//
// Desktop full screen is a request to the window manager (the EWMH
// full-screen state). With none running nobody carries it out: the window
// keeps its place and size while SDL takes it for the whole display, and
// the picture, fitted to the display, is shown cut and zoomed in the old
// window. Then the window is placed over the display directly, as a window
// manager would have. Elsewhere than X11 this does nothing.
// Part of the X11 back end: the window code reaches it through the window
// system table (platform/window_system.h), which window_system_x11.cpp fills.
#pragma once

// After the full-screen request for window (an SDL_Window*): when no
// window manager that knows the full-screen state runs, moves and sizes
// the window to cover the area (x, y, width, height, in screen pixels).
// True when it did so.
bool X11CoverWithoutWindowManager(void* window, int x, int y, int width, int height);
