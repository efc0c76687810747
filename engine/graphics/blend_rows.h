// The renderer's inner operations: the blend state and the row operations.
//
// Internal to the graphics module; exposed for the renderer's own tests and
// benchmarks. Each row operation works on n 16-bit pixels in the sprite pixel
// format in force when SetBlend (or the alpha operation) is called. The
// optimised operations are bit-exact with the plain *Reference versions,
// which follow the arithmetic literally one pixel at a time.
#pragma once

#include <cstdint>

#include "engine/graphics/sprite_table.h"

// Process-wide blend state, set right before each use.
struct BlendState {
  uint16_t a = 0;        // the target's weight: trunc(alpha * 2.55f), 0..255
  uint16_t inv = 255;    // 255 - a: the weight of the sprite or the colour
  uint16_t colourR = 0, colourG = 0, colourB = 0;  // colour channels * inv
  bool fast50 = false;   // alpha 48..52: one shift and mask per pixel
  uint16_t halfColour = 0;  // (colour >> 1) & half mask
};
// alpha is a transparency percentage, clamped to 0..100.
void SetBlend(uint16_t colour, int16_t alpha);
const BlendState& Blend();

// Blend weight of a transparency percentage: trunc(alpha * 2.55f) with the
// single-precision constant, product taken exactly (100 gives 254, 50 127).
uint16_t BlendWeight(int16_t alpha);
// Fade of an opacity percentage for the alpha plane: 0 at 100 or more, else
// trunc(255 - opacity * 2.56f) (50 gives 127, 0 gives 255).
int16_t AlphaFade(int16_t opacity);

// D = S blended: translucent sprite; pixels with S == D stay.
void BlendRow(uint16_t* d, const uint16_t* s, int32_t n);
// The same, also leaving pixels with S == key.
void BlendRowKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
// The colour blended into every pixel of D.
void TintRow(uint16_t* d, int32_t n);
// The colour blended into D where S differs from the key.
void TintRowKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
// S through its alpha row with the fade subtracted (k = A - fade): k > 251
// copies, 3 < k <= 251 blends, smaller k leaves D; pixels with D == S stay.
void SpriteThroughAlpha(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int16_t fade);
// The colour through the alpha row, with the same thresholds; pixels already
// equal to the colour stay.
void ColourThroughAlpha(uint16_t* d, const uint8_t* alpha, int32_t n, int16_t fade, uint16_t colour);

// Plain one-pixel-at-a-time versions, the definition the above must match.
void BlendRowReference(uint16_t* d, const uint16_t* s, int32_t n);
void BlendRowKeyedReference(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
void TintRowReference(uint16_t* d, int32_t n);
void TintRowKeyedReference(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
void SpriteThroughAlphaReference(uint16_t* d, const uint16_t* s, const uint8_t* alpha, int32_t n, int16_t fade);
void ColourThroughAlphaReference(uint16_t* d, const uint8_t* alpha, int32_t n, int16_t fade, uint16_t colour);

// Visible part of a sprite in sprite coordinates: columns left..right - 1,
// rows top..bottom - 1, drawn with the sprite's (0, 0) at target (x, y).
struct BlitArea {
  int32_t x = 0, y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Keyed and alpha blits of the visible part into the target (no checks of
// their own: DrawSprite clips first).
void BlitKeyed(const Sprite& sprite, const BlitArea& area, uint8_t flags, uint16_t colour, int16_t alpha);
void BlitAlpha(const Sprite& sprite, const BlitArea& area, uint8_t flags, uint16_t colour, int16_t opacity);
// Fills width x height pixels at (left, top) of the target, already clipped:
// mode 2 solid, mode 4 tint; nothing when width or height is not positive.
void FillRectRaw(int32_t left, int32_t top, int32_t width, int32_t height, uint16_t colour, uint8_t mode, int16_t alpha);
