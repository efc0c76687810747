// The window system table on X11: full screen without a window manager, the
// watch for a window destroyed by another program, and whether a GPU draws.
#include "engine/platform/window_system.h"
#include "engine/platform/x11/x11_fullscreen.h"
#include "engine/platform/x11/x11_gpu.h"
#include "engine/platform/x11/x11_watch.h"

WindowSystem WindowSystemBackend() {
  return {X11CoverWithoutWindowManager, X11WatchWindow, X11WindowDestroyed, X11ForgetWindow, X11MayDrawWithGpu};
}
