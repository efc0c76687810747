/*
 * Copies one sprite's rows and origin into another, reusing the destination's memory when its
 * shape fits and otherwise handing the work to CutSprite.
 */
#include "engine/graphics/sprite.h"

#include <cstring>

#include "engine/graphics/cut_sprite.h"

void CopySprite(uint32_t source, uint32_t destination, uint16_t rows) {
  Sprite* src = SpriteAt(source);
  Sprite* dst = SpriteAt(destination);
  if (!src || !dst || source == destination || !src->pixels) return;
  uint16_t count = (rows == 0 || rows > src->height) ? src->height : rows;
  if (dst->pixels && dst->width == src->width && dst->height >= count &&
      dst->bytesPerPixel == src->bytesPerPixel) {
    std::memcpy(dst->pixels, src->pixels, size_t(src->width) * src->bytesPerPixel * count);
    dst->originX = src->originX;
    dst->originY = src->originY;
    // The new pixels may hold key pixels where the old had none, so the flag is worked out again.
    ScanColourKey(destination);
    return;
  }
  CutSprite(destination, source, 0, 0, src->width, count, 0, 10, Colours().black);
  dst->originX = src->originX;
  dst->originY = src->originY;
}
