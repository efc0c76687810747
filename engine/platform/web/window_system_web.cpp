// A browser page has no window system behind SDL's canvas: the null table
// (the page itself covers the screen through the Fullscreen API), but the
// canvas draws at the screen's density, so the picture stays sharp on a
// high-density screen.
#include "engine/platform/window_system.h"

WindowSystem WindowSystemBackend() {
  WindowSystem table = WindowSystemNull();
  table.drawsAtPixelDensity = true;
  return table;
}
