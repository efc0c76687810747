// What the platform tells the floors above it.
//
// The platform includes nothing above itself. The window procedure's input
// (keys, characters, the mouse, game pads), the window's close, a failed
// display start and a lost display server reach the application through
// this one record, which the application fills at program load. An empty
// entry drops its report; a close then only destroys the window.
#pragma once

#include <cstdint>

// Mouse buttons as the window reports them; the input queues keep these
// numbers (input.h).
constexpr uint32_t MOUSE_LEFT = 0;
constexpr uint32_t MOUSE_RIGHT = 1;
constexpr uint32_t MOUSE_MIDDLE = 2;
constexpr uint32_t MOUSE_WHEEL_FORWARD = 5;
constexpr uint32_t MOUSE_WHEEL_BACKWARD = 6;

// Game pad buttons and axes in the standard layout every mapped pad is
// read through (an Xbox-style pad: A at the bottom of the four face
// buttons, B on the right, X on the left, Y on top).
constexpr uint32_t PAD_A = 0;
constexpr uint32_t PAD_B = 1;
constexpr uint32_t PAD_X = 2;
constexpr uint32_t PAD_Y = 3;
constexpr uint32_t PAD_BACK = 4;             // also "Select" or "View"
constexpr uint32_t PAD_GUIDE = 5;
constexpr uint32_t PAD_START = 6;            // also "Menu"
constexpr uint32_t PAD_LEFT_STICK = 7;       // the sticks pressed in
constexpr uint32_t PAD_RIGHT_STICK = 8;
constexpr uint32_t PAD_LEFT_SHOULDER = 9;
constexpr uint32_t PAD_RIGHT_SHOULDER = 10;
constexpr uint32_t PAD_DPAD_UP = 11;
constexpr uint32_t PAD_DPAD_DOWN = 12;
constexpr uint32_t PAD_DPAD_LEFT = 13;
constexpr uint32_t PAD_DPAD_RIGHT = 14;
constexpr uint32_t PAD_BUTTON_COUNT = 15;    // buttons beyond these are not reported

constexpr uint32_t PAD_AXIS_LEFT_X = 0;      // -32768 (left) to 32767 (right)
constexpr uint32_t PAD_AXIS_LEFT_Y = 1;      // -32768 (up) to 32767 (down)
constexpr uint32_t PAD_AXIS_RIGHT_X = 2;
constexpr uint32_t PAD_AXIS_RIGHT_Y = 3;
constexpr uint32_t PAD_AXIS_LEFT_TRIGGER = 4;   // 0 (released) to 32767
constexpr uint32_t PAD_AXIS_RIGHT_TRIGGER = 5;
constexpr uint32_t PAD_AXIS_COUNT = 6;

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
  // Game pads, each named by a number that stays the same while it is
  // connected (a pad connected again gets a new one). A pad present at the
  // start is reported as connected too.
  void (*padConnected)(int32_t pad) = nullptr;
  void (*padDisconnected)(int32_t pad) = nullptr;
  void (*padButton)(int32_t pad, uint32_t button, bool down) = nullptr;  // PAD_A ... PAD_DPAD_RIGHT
  void (*padAxis)(int32_t pad, uint32_t axis, int16_t value) = nullptr;  // PAD_AXIS_*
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
