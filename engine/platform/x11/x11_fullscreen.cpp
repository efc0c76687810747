/*
 * Covers the display with an SDL window by asking the X server directly, and only when no window
 * manager announces itself. The Xlib functions are looked up once at run time and kept; if one is
 * missing, nothing is moved. A call takes the X display and window id from SDL, looks for a
 * manager on the root window, then moves, raises and syncs.
 */
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "engine/platform/x11/x11_fullscreen.h"

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// The few Xlib calls needed, looked up in the libX11 SDL has loaded, so the
// engine needs no link against it.
struct Xlib {
  bool ready = false;
  Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
  int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                           unsigned long*, unsigned char**) = nullptr;
  int (*free)(void*) = nullptr;
  int (*moveResizeWindow)(Display*, Window, int, int, unsigned int, unsigned int) = nullptr;
  int (*raiseWindow)(Display*, Window) = nullptr;
  int (*sync)(Display*, Bool) = nullptr;
};

template <typename F>
void Find(void* library, const char* name, F*& function) {
  function = reinterpret_cast<F*>(library ? dlsym(library, name) : dlsym(RTLD_DEFAULT, name));
}

const Xlib& X() {
  // A failed lookup is remembered as well: later calls get the same record with ready still false.
  static Xlib x;
  static bool looked = false;
  if (looked) return x;
  looked = true;
  // RTLD_NOLOAD gives a handle only when the library is already in the process; on null, Find
  // searches the global scope instead.
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  Find(library, "XInternAtom", x.internAtom);
  Find(library, "XGetWindowProperty", x.getWindowProperty);
  Find(library, "XFree", x.free);
  Find(library, "XMoveResizeWindow", x.moveResizeWindow);
  Find(library, "XRaiseWindow", x.raiseWindow);
  Find(library, "XSync", x.sync);
  x.ready = x.internAtom && x.getWindowProperty && x.free && x.moveResizeWindow && x.raiseWindow && x.sync;
  return x;
}

// An EWMH window manager names its check window on the root window; without
// one, the full-screen state means nothing to anybody.
bool WindowManagerRuns(const Xlib& x, Display* display, Window root) {
  // True asks for the atom only if it exists, so None already proves that no client has named it
  // on this server.
  const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* value = nullptr;
  const bool found = x.getWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                         &after, &value) == Success &&
                     type == XA_WINDOW && count == 1;
  if (value) x.free(value);
  return found;
}

}  // namespace

bool X11CoverWithoutWindowManager(void* window, int x, int y, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  const Xlib& xlib = X();
  Display* display = info.info.x11.display;
  if (!xlib.ready || !display) return false;
  if (WindowManagerRuns(xlib, display, DefaultRootWindow(display))) return false;
  xlib.moveResizeWindow(display, info.info.x11.window, x, y, unsigned(width), unsigned(height));
  xlib.raiseWindow(display, info.info.x11.window);
  // Waits until the server has handled both requests; False leaves the queued events in place for
  // SDL.
  xlib.sync(display, False);
  return true;
}

#else

bool X11CoverWithoutWindowManager(void*, int, int, int, int) { return false; }

#endif
