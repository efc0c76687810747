// The engine settings that act at once: the display mode, the window's
// names and cursor, web pages that need the desktop, and the display keys.
//
// The settings record itself (core/engine_settings.h) is data only; these
// setters also reach the display and the window state.
#pragma once

#include <cstdint>

// Before the display exists only records the requested mode; afterwards
// the display switches to it. windowMode 4 toggles between 1 and 2, 0 keeps
// the current mode.
void SetDisplayMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
// Title taken only when shorter than 50 characters, class name only when
// shorter than 250; a text that is too long leaves the previous one.
void SetWindowNames(const char* title, const char* className);
void HideSystemCursor();

// Opens a web page in the player's browser after returning the display to a
// window, so the browser can be seen.
void OpenWebPage(const char* address);

// Key-down handling after the input handler: F6 toggles full screen, F7
// and F8 (windowed only) size the window to once or twice the logical size.
void HandleDisplayKeys(uint32_t virtualKey);
