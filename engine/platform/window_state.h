// The main window's process-wide record.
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
  int16_t screenWidth = 0, screenHeight = 0;    // read at OS start
  WindowRect windowRect;
  WindowRect clientRect;                        // client area in screen coordinates
  uint8_t windowMode = 1;                       // 1 windowed, 2 full screen
  bool visible = false;                         // false while minimised or hidden
  bool systemCursorShown = true;
};

WindowState& Window();

// Size of the primary screen in pixels; false when no display can be asked
// (the sizes are then left unchanged).
bool PlatformScreenSize(int16_t* width, int16_t* height);
