// Display device and presentation.
//
// The game draws every frame in software into sprite 0, a 16-bit image at
// the logical size. The display puts it on the monitor in one of two ways:
// - with a GPU, a renderer and a streaming texture of the logical size (the
//   back surface) in the layout of the window's pixel format, into which
//   sprite 0 is converted, then scaled to the window's client area;
// - without one (SDL's dummy driver, or an OpenGL that draws in software),
//   no renderer: sprite 0 is converted straight into the window's own
//   surface when that has the logical size, else into a surface of the
//   logical size that is then scaled into the window's.
// Either way only the rows that changed since the last frame shown are
// converted (frame_changes.h), and a window surface sends only those rows
// to the screen; on SDL's dummy driver, which shows nothing, comparing would
// cost more than it saves and frames go whole. Full screen (desktop full screen) and other window sizes
// show the picture fitted and centred with black borders. The logical size,
// depth and window mode live in the engine settings and the window state;
// this record holds the device and the detected format.
#pragma once

#include <cstdint>

#include "engine/platform/frame_changes.h"

// Display format codes, from the window's pixel format.
constexpr uint8_t DISPLAY_FORMAT_555 = 1;   // 16 bits with a 5-bit green
constexpr uint8_t DISPLAY_FORMAT_565 = 5;   // other 16 bits, and unknown depths
constexpr uint8_t DISPLAY_FORMAT_24 = 9;    // 3 bytes a pixel: blue, green, red
constexpr uint8_t DISPLAY_FORMAT_32 = 11;   // 4 bytes a pixel: 0x00RRGGBB

// Where the last frame went; a frame for another place goes out whole.
constexpr uint8_t PRESENT_TARGET_NONE = 0;
constexpr uint8_t PRESENT_TARGET_TEXTURE = 1;         // the renderer's back surface
constexpr uint8_t PRESENT_TARGET_WINDOW_SURFACE = 2;  // straight into the window's surface
constexpr uint8_t PRESENT_TARGET_SCALED_SURFACE = 3;  // the logical-size surface, scaled

struct DisplayState {
  void* renderer = nullptr;   // SDL_Renderer*, none until the device exists or without a GPU
  void* texture = nullptr;    // SDL_Texture*, the back surface with a renderer
  void* surface = nullptr;    // SDL_Surface* of the logical size, made when a window surface needs scaling
  bool windowSurface = false; // no GPU: frames go into the window's surface, no renderer
  bool created = false;       // built once; later builds re-apply the window mode
  bool running = false;       // surfaces exist and presentation is allowed
  bool softwareRenderer = false;  // the picture is put together without a GPU (either way)
  bool compareFrames = true;  // only rows that changed go out; off where no row costs anything to send
  uint8_t formatCode = DISPLAY_FORMAT_565;
  uint8_t redBits = 5, greenBits = 6, blueBits = 5;
  uint8_t displayBitsPerPixel = 16, displayBytesPerPixel = 2;
  uint32_t presentedFrames = 0;  // frames actually shown
  uint32_t rowsConverted = 0;    // rows the last frame shown converted (0: nothing had changed)
  uint8_t presentTarget = PRESENT_TARGET_NONE;
  FrameChanges changes;          // the frame last shown
};

DisplayState& Display();

// Allocates the sprite and font tables, creates the window and the renderer
// and builds the requested mode. False (with the reason reported as the
// start failure) when no display can be opened.
bool DisplayStart();
// Releases everything DisplayStart made; the created flag stays.
void DisplayStop();
// True once the display has been built (also after it was stopped).
bool DisplayExists();
bool IsDisplayRunning();
// Switches to width x height x bits in window mode 1 (windowed) or 2 (full
// screen); 0 keeps the mode, 4 toggles. Sprite 0's picture survives. Before
// the display exists only the values are recorded.
bool DisplayChangeMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
void DisplaySwitchMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
// Converts the back buffer (sprite 0), the rows that changed since the
// frame last shown, and shows it in the window. Nothing happens while the
// display is not running or the window is minimised.
void Present();
// The same with every row: the window lost its picture (it was uncovered).
void PresentWhole();

// Chooses the format code from a pixel layout (only the bit count and, at
// 16 bits, the green bits matter) and selects it.
void DetectDisplayFormat(uint8_t redBits, uint8_t greenBits, uint8_t blueBits, uint8_t bitCount);
// Stores the colour and display bits of a format code and selects the
// matching sprite pixel format (5-5-5 for code 1, 5-6-5 otherwise).
void SelectDisplayFormat(uint8_t formatCode);
// Writes width x height 16-bit pixels (rows packed) into destination rows
// pitch bytes apart, in the display's layout: 16 bits copied, 24 bits as
// blue, green, red bytes, 32 bits as 0x00RRGGBB from 5-6-5 (the row step
// rounded down to a multiple of 4). Other depths write nothing. Neither
// pointer needs any alignment; rows are written in native byte order.
void ConvertScreen(const uint8_t* pixels, uint16_t width, uint16_t height, uint8_t* destination, int32_t pitch);

// The renderer was lost or reset: builds it and the back surface again.
// Called by the window procedure.
void DisplayDeviceLost();
// Releases the renderer, its texture and the scaling surface: the window is
// about to be destroyed (called by the window code).
void DisplayReleaseDevice();

// Back to the state of program load (tests only; the display must be
// stopped).
void DisplayResetForTest();
