#include "engine/graphics/image_file.h"

bool LoadImage(uint32_t, const char*, uint8_t) { return false; }
bool LoadImageBytes(uint32_t, const uint8_t*, uint32_t, const char*, uint8_t) { return false; }
void ConvertRgbRow(uint8_t*, const uint8_t*, int32_t, uint8_t, uint8_t) {}
bool InflateInPlace(uint8_t*, uint32_t, uint32_t) { return false; }
void ImageScratchRelease() {}
