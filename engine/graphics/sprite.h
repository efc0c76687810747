// Sprites: the table and its pixel formats (sprite_table.h), and copying
// one sprite into another.
//
// Copying sits above the cutting (cut_sprite.h): a copy into a sprite of
// another shape cuts the destination anew. The table below knows neither.
#pragma once

#include <cstdint>

#include "engine/graphics/sprite_table.h"

// Copies the first rows rows (0: all) of source into destination: a block
// copy when the destination has the same width and enough rows, otherwise
// the destination is cut anew from the source. The origin goes along.
void CopySprite(uint32_t source, uint32_t destination, uint16_t rows);
