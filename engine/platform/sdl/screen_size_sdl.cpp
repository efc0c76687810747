/*
 * Reads the first display's desktop size, clamped to int16_t, with SDL's video held only for the
 * query; on failure neither output is written.
 */
#include <SDL.h>

#include "engine/platform/window_state.h"

bool PlatformScreenSize(int16_t* width, int16_t* height) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the engine handles SIGINT and SIGTERM itself
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_DisplayMode mode;
  bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
  if (ok) {
    *width = int16_t(mode.w > 32767 ? 32767 : mode.w);
    *height = int16_t(mode.h > 32767 ? 32767 : mode.h);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}
