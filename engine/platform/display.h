// Display device and presentation.
#pragma once

#include <cstdint>

// Allocates the sprite and font tables, creates the window and the renderer
// and sets the requested mode. False when no display can be opened.
bool DisplayStart();
void DisplayStop();
bool DisplayExists();
// Switches a running display to another mode (window mode 1 or 2).
void DisplaySwitchMode(uint16_t width, uint16_t height, uint8_t bitsPerPixel, uint8_t windowMode);
// Converts the back buffer (sprite 0) and shows it in the window.
void Present();
