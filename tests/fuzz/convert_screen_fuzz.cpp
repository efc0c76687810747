// ConvertScreen on arbitrary pixels into destinations of every alignment
// and pitch, in each display depth: a window surface or texture hands over
// whatever pointer and pitch it has, and no store may assume more than a
// byte's alignment.
//
// Input: the display format (byte 0), the destination's offset from an
// aligned buffer (byte 1, 0 to 15), the source's offset (byte 2, 0 or 1),
// the width (byte 3, 1 to 64), the pitch's slack beyond a row (byte 4);
// the rest are the pixels, as many rows as they fill (at most 8).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/sprite.h"
#include "engine/platform/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  static const uint8_t formats[] = {DISPLAY_FORMAT_32, DISPLAY_FORMAT_24, DISPLAY_FORMAT_565, DISPLAY_FORMAT_555};
  SelectDisplayFormat(formats[data[0] % 4]);
  const size_t destinationOffset = data[1] % 16, sourceOffset = data[2] % 2;
  const uint16_t width = uint16_t(data[3] % 64 + 1);
  const size_t rowBytes = size_t(width) * Display().displayBytesPerPixel;
  const int32_t pitch = int32_t(rowBytes + data[4] % 8);
  const size_t sourceRow = size_t(width) * 2;
  size_t rows = (size - 5) / sourceRow;
  if (rows > 8) rows = 8;
  if (rows == 0) return 0;
  // Exactly the bytes the call may touch, so a write past them is reported.
  std::vector<uint8_t> source(sourceOffset + rows * sourceRow);
  std::memcpy(source.data() + sourceOffset, data + 5, rows * sourceRow);
  const int32_t step = Display().displayBitsPerPixel == 32 ? (pitch & ~3) : pitch;
  std::vector<uint8_t> destination(destinationOffset + size_t(step) * (rows - 1) + rowBytes);
  ConvertScreen(source.data() + sourceOffset, width, uint16_t(rows), destination.data() + destinationOffset, pitch);
  return 0;
}
