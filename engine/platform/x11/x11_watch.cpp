#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include "engine/platform/platform_sink.h"
#include "engine/platform/x11/x11_watch.h"

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

using XErrorFunction = int (*)(Display*, XErrorEvent*);
using XSetErrorHandlerFunction = XErrorFunction (*)(XErrorFunction);
using XSyncFunction = int (*)(Display*, Bool);
using XIOErrorFunction = int (*)(Display*);
using XSetIOErrorHandlerFunction = XIOErrorFunction (*)(XIOErrorFunction);

XErrorFunction g_previousXError = nullptr;
bool g_handlerInstalled = false;
Display* g_display = nullptr;
XSyncFunction g_sync = nullptr;
unsigned long g_xWindow = 0;  // X id of the watched window, 0 when none
bool g_xWindowGone = false;   // destroyed by someone else

// Once the window is gone every error is about it or about resources that
// went with it; before, only a window or drawable that no longer exists
// counts as its death. Other errors naming the window (a focus request that
// races the window's mapping gives BadMatch) are harmless and dropped.
int OnXError(Display* display, XErrorEvent* error) {
  if (g_xWindowGone) return 0;
  if (g_xWindow && error->resourceid == g_xWindow) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) g_xWindowGone = true;
    return 0;
  }
  return g_previousXError ? g_previousXError(display, error) : 0;
}

// The connection to the X server is gone (the desktop session ended, the
// server died). Nothing may touch the display any more, and Xlib ends the
// process when this returns: tell the sink (the application runs its
// release, whose exit hook keeps a game in progress and the settings,
// without stopping the display), then leave.
int OnXConnectionLost(Display*) {
  static bool leaving = false;
  if (!leaving) {
    leaving = true;
    if (PlatformSinks().displayServerLost) PlatformSinks().displayServerLost();
  }
  _exit(0);
}

}  // namespace

void X11WatchWindow(void* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) || info.subsystem != SDL_SYSWM_X11)
    return;
  g_xWindow = info.info.x11.window;
  g_display = info.info.x11.display;
  g_xWindowGone = false;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (g_handlerInstalled) return;
  // SDL has libX11 loaded already; the functions are looked up there so
  // the engine needs no link against it.
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  void* symbol = library ? dlsym(library, "XSetErrorHandler") : dlsym(RTLD_DEFAULT, "XSetErrorHandler");
  g_sync = reinterpret_cast<XSyncFunction>(library ? dlsym(library, "XSync") : dlsym(RTLD_DEFAULT, "XSync"));
  if (!symbol) return;
  XErrorFunction previous = reinterpret_cast<XSetErrorHandlerFunction>(symbol)(OnXError);
  if (previous != OnXError) g_previousXError = previous;
  void* ioSymbol = library ? dlsym(library, "XSetIOErrorHandler") : dlsym(RTLD_DEFAULT, "XSetIOErrorHandler");
  if (ioSymbol) reinterpret_cast<XSetIOErrorHandlerFunction>(ioSymbol)(OnXConnectionLost);
  g_handlerInstalled = true;
}

bool X11WindowDestroyed(const void* message) {
  const SDL_SysWMmsg* m = static_cast<const SDL_SysWMmsg*>(message);
  if (!m || m->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& e = m->msg.x11.event;
  if (e.type != DestroyNotify || !g_xWindow || e.xdestroywindow.window != g_xWindow) return false;
  g_xWindowGone = true;
  return true;
}

void X11ForgetWindow() {
  // Errors about the destroyed window must reach this handler now: SDL
  // puts the original handler back when its video part shuts down.
  if (g_display && g_sync && g_handlerInstalled) g_sync(g_display, False);
  g_xWindow = 0;
  g_display = nullptr;
}

#else

void X11WatchWindow(void*) {}
bool X11WindowDestroyed(const void*) { return false; }
void X11ForgetWindow() {}

#endif
