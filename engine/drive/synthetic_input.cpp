#include "engine/drive/synthetic_input.h"

#include <cmath>

#include "engine/app/input.h"
#include "engine/core/engine_settings.h"
#include "engine/platform/window_state.h"

namespace {

// Where synthetic pointer events put the pointer, in window pixels; a
// button event is sent there, as the motion before it may still wait in
// the queue.
bool g_sentPointer = false;
int32_t g_sentX = 0, g_sentY = 0;

// The centre of a logical pixel, in window pixels.
void WindowPixelOf(int16_t logicalX, int16_t logicalY, int32_t* x, int32_t* y) {
  const WindowState& w = Window();
  const EngineSettings& s = Settings();
  double sx = s.displayWidth ? double(w.pictureWidth) / s.displayWidth : 1.0;
  double sy = s.displayHeight ? double(w.pictureHeight) / s.displayHeight : 1.0;
  *x = w.pictureX + int32_t(std::floor((logicalX + 0.5) * sx));
  *y = w.pictureY + int32_t(std::floor((logicalY + 0.5) * sy));
}

}  // namespace

bool WindowSendPointer(int16_t logicalX, int16_t logicalY) {
  if (!Window().window) return false;
  WindowPixelOf(logicalX, logicalY, &g_sentX, &g_sentY);
  g_sentPointer = true;
  return WindowPushPointer(g_sentX, g_sentY);
}

bool WindowSendButton(uint32_t button, bool down) {
  if (!Window().window) return false;
  if (button != MOUSE_LEFT && button != MOUSE_RIGHT && button != MOUSE_MIDDLE) return false;
  if (!g_sentPointer) WindowPixelOf(MouseX(), MouseY(), &g_sentX, &g_sentY);
  return WindowPushButton(button, down, g_sentX, g_sentY);
}
