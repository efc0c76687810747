/*
 * Holds the one window record shared across the process and does its integer geometry without SDL.
 * OsStart enters the first screen size, and FitWindowToScreen later rewrites the position and
 * client size against the screen area. The animation step and picture fit work on their arguments
 * alone.
 */
#include "engine/platform/window_state.h"

WindowState& Window() {
  static WindowState state;
  return state;
}

bool OsStart() {
  WindowState& window = Window();
  window.visible = true;
  PlatformScreenSize(&window.screenWidth, &window.screenHeight);
  return true;
}

void FitWindowToScreen(WindowState& w) {
  const int32_t left = w.screenLeft, top = w.screenTop;
  const int32_t right = left + w.screenWidth, bottom = top + w.screenHeight;
  int32_t x = w.windowX, y = w.windowY, cw = w.clientWidth, ch = w.clientHeight;
  // First pass moves the window back onto the screen...
  if (x < left) x = left;
  if (y < top) y = top;
  // On a 1920-wide screen, a 2000-wide window goes to x = -80 here; the second pass sets x to 0
  // and cuts the width to 1920.
  if (x + cw > right) x = right - cw;
  if (y + ch > bottom) y = bottom - ch;
  // ...the second shrinks what still does not fit.
  if (x < left) x = left;
  if (y < top) y = top;
  if (x + cw > right) cw = right - x;
  if (y + ch > bottom) ch = bottom - y;
  w.windowX = int16_t(x);
  w.windowY = int16_t(y);
  w.clientWidth = int16_t(cw);
  w.clientHeight = int16_t(ch);
}

int32_t WindowAnimateStep(int32_t current, int32_t target) {
  // From 320 to 640 the first step gives 400; the last three pixels go singly.
  int32_t d = (target - current) / 4;
  if (d != 0) return current + d;
  if (target > current) return current + 1;
  if (target < current) return current - 1;
  return current;
}

PictureRect FitPicture(int32_t areaWidth, int32_t areaHeight, int32_t logicalWidth, int32_t logicalHeight) {
  PictureRect r;
  if (areaWidth <= 0 || areaHeight <= 0 || logicalWidth <= 0 || logicalHeight <= 0) return r;
  // Compare areaW / logicalW with areaH / logicalH without rounding.
  if (int64_t(areaWidth) * logicalHeight <= int64_t(areaHeight) * logicalWidth) {
    r.width = areaWidth;
    // A 640 x 480 picture in 1920 x 1080 takes the other branch: 1440 x 1080 at x = 240.
    r.height = int32_t(int64_t(logicalHeight) * areaWidth / logicalWidth);
  } else {
    r.height = areaHeight;
    r.width = int32_t(int64_t(logicalWidth) * areaHeight / logicalHeight);
  }
  r.x = (areaWidth - r.width) / 2;
  r.y = (areaHeight - r.height) / 2;
  return r;
}
