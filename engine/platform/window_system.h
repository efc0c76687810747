// What the desktop's window system adds to the window: one table of entry
// points.
//
// The window code (engine/platform/sdl) reaches the window system behind
// SDL only through this table: covering the display without a window
// manager, watching for another program destroying the window, and telling
// whether a GPU can draw for it at all. The
// real table is the back end's (X11's, engine/platform/x11); elsewhere, or
// on another display server, the null table does nothing. Windows are
// passed as SDL_Window*, system messages as SDL_SysWMmsg*.
#pragma once

struct WindowSystem {
  // After the full-screen request for window: when no window manager that
  // knows the full-screen state runs, moves and sizes the window to cover
  // the area (x, y, width, height, in screen pixels). True when it did so.
  bool (*coverWithoutWindowManager)(void* window, int x, int y, int width, int height);
  // Starts watching window: its destruction by another program arrives as
  // a system message, and errors about it are ignored from then on. A lost
  // connection to the display server is reported to the platform sink
  // (displayServerLost), then the process ends with status 0.
  void (*watchWindow)(void* window);
  // True when message says the watched window was destroyed.
  bool (*windowDestroyed)(const void* message);
  // The window is gone through the program's own doing; stop watching it.
  void (*forgetWindow)();
  // False when the window system can tell, without OpenGL, that no GPU
  // draws for window (an X server without direct rendering): an OpenGL
  // renderer would draw in software, so none is tried. True otherwise.
  bool (*mayDrawWithGpu)(void* window);
  // The window draws at the screen's own pixel density (SDL's high-density
  // drawable: a browser page's canvas at its device pixel ratio); the
  // desktop's windows draw in window pixels.
  bool drawsAtPixelDensity = false;
};

// The table in use; tests replace it.
WindowSystem& WindowSystemTable();
void WindowSystemResetForTest();  // back to the back end's
// The platform back end's entries, defined by the back end linked in.
WindowSystem WindowSystemBackend();
// Nothing to add: covers nothing, watches nothing, sees no destruction,
// cannot tell whether a GPU draws (so lets a renderer be tried).
WindowSystem WindowSystemNull();
