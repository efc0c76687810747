// The main window's process-wide record and its geometry rules.
//
// Free of SDL so that portable code and tests can read it; the SDL window
// itself is kept as an opaque handle by the window code (window_sdl.cpp).
#pragma once

#include <cstdint>

constexpr int WINDOW_TITLE_CAPACITY = 50;   // a title must be shorter than this
constexpr int WINDOW_CLASS_CAPACITY = 250;  // a class name must be shorter than this

struct WindowRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowState {
  void* window = nullptr;        // SDL_Window*, none until created
  void* moduleInstance = nullptr;
  int32_t showCommand = 0;
  char className[WINDOW_CLASS_CAPACITY] = "";
  char title[WINDOW_TITLE_CAPACITY] = "";
  uint32_t windowedStyle = 0x00CF0000, windowedExStyle = 0x00040100;
  uint32_t fullScreenStyle = 0x80000000, fullScreenExStyle = 0x00040000;
  int32_t frameWidth = 8, frameHeight = 34;     // extra outer size of a framed window
  int16_t windowX = 0, windowY = 0;             // outer top-left corner on the screen
  int16_t clientWidth = 320, clientHeight = 240;
  // The screen area windows may use: the whole screen at OS start, the
  // usable bounds of the window's display (without panels) once it exists.
  int16_t screenLeft = 0, screenTop = 0;
  int16_t screenWidth = 0, screenHeight = 0;
  WindowRect windowRect;
  WindowRect clientRect;                        // client area in screen coordinates
  // Where the picture is shown, in window pixels: the whole client area in
  // a window; the centred fit in full screen. Pointer positions are given
  // relative to its corner and scaled by its size to logical pixels.
  int16_t pictureX = 0, pictureY = 0;
  int16_t pictureWidth = 320, pictureHeight = 240;
  uint8_t windowMode = 1;                       // 1 windowed, 2 full screen
  bool visible = false;                         // false while minimised or hidden
  bool systemCursorShown = true;
};

WindowState& Window();

// OS start, the first step of the engine's start: marks the window visible
// and reads the screen size into the window state. Always true on Linux.
bool OsStart();

// Size of the primary screen in pixels; false when no display can be asked
// (the sizes are then left unchanged).
bool PlatformScreenSize(int16_t* width, int16_t* height);

// Moves, then shrinks, the requested window (window x/y, client size) so
// that it lies in the screen area. The frame is not counted.
void FitWindowToScreen(WindowState& window);

// One step of a window size animation from current toward target: a
// quarter of the difference, truncated, or one pixel when that is 0.
int32_t WindowAnimateStep(int32_t current, int32_t target);

// The largest rectangle of the logical aspect that fits an area of
// areaWidth x areaHeight, centred in it.
struct PictureRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
PictureRect FitPicture(int32_t areaWidth, int32_t areaHeight, int32_t logicalWidth, int32_t logicalHeight);
