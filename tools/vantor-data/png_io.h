// PNG files for vantor-data (libpng): 8-bit RGB rows in, 8-bit RGB out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
};

// Reads any PNG, expanded to 8-bit RGB. Pixels with less than half coverage
// become transparentKey when one is given (-1: composited over black).
// False with a message in error on failure.
bool ReadPng(const char* path, int32_t transparentKey, RgbImage* image, std::string* error);
bool WritePng(const char* path, const RgbImage& image, std::string* error);
