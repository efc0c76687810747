// PNG reading and writing through libpng's simplified interface.
#include "tools/vantor-data/png_io.h"

#include <png.h>

#include <cstring>

bool ReadPng(const char* path, int32_t transparentKey, RgbImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    *error = png.message;
    return false;
  }
  // From here on the opened png holds libpng's read state, so leaving early has to free it.
  if (png.width == 0 || png.height == 0 || png.width > 65535 || png.height > 65535) {
    png_image_free(&png);
    *error = "the picture must be 1 to 65535 pixels wide and high";
    return false;
  }
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it: 4 bytes
  // a pixel here.
  png.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return false;
  }
  // The caller's image is first touched here, so a failed read leaves it unchanged.
  image->width = png.width;
  image->height = png.height;
  image->rgb.resize(size_t(png.width) * png.height * 3);
  for (size_t i = 0; i < size_t(png.width) * png.height; ++i) {
    const uint8_t* p = &rgba[i * 4];
    uint8_t* o = &image->rgb[i * 3];
    // The key is packed as 0xRRGGBB, so 128, 0, 168 is 0x8000A8. Alpha 127 takes the key, alpha
    // 128 keeps its colour.
    if (transparentKey >= 0 && p[3] < 128) {
      o[0] = uint8_t(transparentKey >> 16);
      o[1] = uint8_t(transparentKey >> 8);
      o[2] = uint8_t(transparentKey);
    } else {
      // Kept pixels are darkened by their alpha even when a key is given: 200 at alpha 128 becomes
      // 200 * 128 / 255 = 100.
      for (int c = 0; c < 3; ++c) o[c] = uint8_t(p[c] * p[3] / 255);
    }
  }
  return true;
}

bool WritePng(const char* path, const RgbImage& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  // The row stride of 0 means tightly packed rows, so rgb must hold width * height * 3 bytes.
  if (!png_image_write_to_file(&png, path, 0, image.rgb.data(), 0, nullptr)) {
    *error = png.message;
    return false;
  }
  return true;
}
