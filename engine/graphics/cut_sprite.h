// Cutting sprites from sheets.
//
// A rectangle of a sheet sprite is copied into its own sprite, its border of
// colour-key pixels trimmed away, and an 8-bit alpha plane can be made for
// it: from a grey mask elsewhere on the sheet, as a soft edge computed from
// the picture's shape, or as a coloured glow around the shape.
#pragma once

#include <cstdint>

// Cut flags (one byte); other bits have no effect.
constexpr uint8_t CUT_NO_TRIM = 0x01;    // the rectangle is used unchanged
constexpr uint8_t CUT_MASK = 0x04;       // no pixels: the alpha plane of an already cut sprite from the
                                         // brightness of this rectangle (then 0x08 and 0x10 are unused)
constexpr uint8_t CUT_SOFT_EDGE = 0x08;  // alpha from the picture's shape (key pixels get 0)
constexpr uint8_t CUT_GLOW = 0x10;       // like 0x08, and key pixels near the shape get alpha and the glow
                                         // colour; implies CUT_NO_TRIM

struct CutRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// Cuts (x, y, width, height) of source into destination. The cut sprite's
// origin is (x - trimmed left, y - trimmed top), so drawing it at (x, y)
// puts the trimmed picture where it was relative to (x, y). radius sizes
// the soft edge and glow; glowColour is packed. False for invalid ids, a
// source without pixels, a rectangle partly outside the source (trimming
// on), a failed allocation or a mask of another size than the cut picture;
// the destination may then be left partly made.
bool CutSprite(uint32_t destination, uint32_t source, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
               uint8_t flags, uint16_t radius, uint16_t glowColour);
// Shrinks rect to the pixels of the current target (the source) that are not
// the colour key. False when rect lies partly outside the source.
bool TrimToContent(uint32_t source, CutRect& rect);
