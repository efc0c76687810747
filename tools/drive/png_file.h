// PNG pictures for the driver.
#pragma once

#include <cstdint>

// Writes width x height RGB pixels (3 bytes each, rows top to bottom) as an
// 8-bit RGB PNG. False (and no file left behind) on any failure.
bool WritePngFile(const char* path, const uint8_t* rgb, int width, int height);
