// What the platform tells the floors above it.
//
// The platform includes nothing above itself. The window procedure's input,
// the window's close, a failed display start and a lost display server
// reach the application through this one record, which the application
// fills at program load. An empty entry drops its report; a close then only
// destroys the window.
#pragma once

#include <cstdint>

// Mouse buttons as the window reports them; the input queues keep these
// numbers (input.h).
constexpr uint32_t MOUSE_LEFT = 0;
constexpr uint32_t MOUSE_RIGHT = 1;
constexpr uint32_t MOUSE_MIDDLE = 2;
constexpr uint32_t MOUSE_WHEEL_FORWARD = 5;
constexpr uint32_t MOUSE_WHEEL_BACKWARD = 6;

struct PlatformSink {
  void (*keyDown)(uint32_t virtualKey) = nullptr;  // Windows virtual-key codes
  void (*keyUp)(uint32_t virtualKey) = nullptr;
  void (*character)(uint32_t character) = nullptr;  // 1-255
  // Pointer position in pixels of the area the picture fills (the client
  // area in a window), not yet scaled to logical pixels.
  void (*mouseMove)(int16_t x, int16_t y) = nullptr;
  void (*mouseDown)(uint32_t button) = nullptr;     // MOUSE_*
  void (*mouseUp)(uint32_t button) = nullptr;
  void (*focus)(bool gained) = nullptr;
  // The window was closed: by the player, by a posted close request, or by
  // another program destroying it. The handler destroys the window
  // (DestroyMainWindow) along with whatever else the close stops.
  void (*windowClosed)() = nullptr;
  // The connection to the display server is gone. Nothing may touch the
  // display any more; the process ends with status 0 once this returns.
  void (*displayServerLost)() = nullptr;
  // Why a display start step failed, as one line.
  void (*startFailure)(const char* reason) = nullptr;
};

PlatformSink& PlatformSinks();
