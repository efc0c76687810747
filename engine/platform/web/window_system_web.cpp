// A browser page has no window system behind SDL's canvas: the null table
// (the page itself covers the screen through the Fullscreen API).
#include "engine/platform/window_system.h"

WindowSystem WindowSystemBackend() { return WindowSystemNull(); }
