// Watching the main window on X11 for destruction by another program.
//
// Another X client may destroy the window outright (xdotool windowclose,
// for one) instead of asking it to close. The window procedure then takes
// it as a close; requests that still name the dead window fail, and those
// errors are ignored instead of ending the process. Elsewhere than X11
// these do nothing.
// Part of the X11 back end: the window code reaches it through the window
// system table (platform/window_system.h), which window_system_x11.cpp fills.
#pragma once

// Starts watching window (an SDL_Window*): its destruction arrives as a
// system event, and X errors about it are ignored from then on. A lost
// connection to the X server is reported to the platform sink
// (displayServerLost), then the process ends with status 0.
void X11WatchWindow(void* window);
// True when message (an SDL_SysWMmsg*) says the watched window was destroyed.
bool X11WindowDestroyed(const void* message);
// The window is gone through the program's own doing; stop watching it.
void X11ForgetWindow();
