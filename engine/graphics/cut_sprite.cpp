#include "engine/graphics/cut_sprite.h"

bool CutSprite(uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint8_t, uint16_t, uint16_t) {
  return false;
}
bool TrimToContent(uint32_t, CutRect&) { return false; }
