// Game pads on SDL2: the open game controllers, by SDL instance id.
#include <SDL.h>

#include "engine/platform/gamepad.h"

namespace {

struct OpenPad {
  SDL_GameController* controller;
  int32_t id;
};

OpenPad g_pads[PAD_OPEN_CAPACITY];
int g_padCount = 0;

int Find(int32_t pad) {
  for (int i = 0; i < g_padCount; ++i)
    if (g_pads[i].id == pad) return i;
  return -1;
}

}  // namespace

bool PadsStart() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
  return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void PadsStop() {
  for (int i = 0; i < g_padCount; ++i) SDL_GameControllerClose(g_pads[i].controller);
  g_padCount = 0;
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int32_t PadOpen(int32_t deviceIndex) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) || !SDL_IsGameController(deviceIndex)) return -1;
  const int32_t id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // The start reports pads that were there before, and a pad may be
  // reported twice: it is opened once.
  if (id < 0 || Find(id) >= 0 || g_padCount >= PAD_OPEN_CAPACITY) return -1;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return -1;
  g_pads[g_padCount++] = {controller, id};
  return id;
}

bool PadClose(int32_t pad) {
  const int i = Find(pad);
  if (i < 0) return false;
  SDL_GameControllerClose(g_pads[i].controller);
  g_pads[i] = g_pads[--g_padCount];
  return true;
}

bool PadIsOpen(int32_t pad) { return Find(pad) >= 0; }
