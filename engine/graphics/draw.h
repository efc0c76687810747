// Sprite drawing and blend modes: the software renderer.
//
// One call draws a whole sprite into the target sprite (sprite.h) at a
// position, clipped to the target. All arithmetic is integer, per channel on
// the 8-bit expansions of 16-bit pixels (UnpackRgb), with shifts instead of
// divisions; results are bit-exact to that arithmetic in both 16-bit formats.
// Pixels equal to the colour key are skipped unless the sprite has none
// (DRAW_ALPHA ignores the key). Coordinates are signed 16-bit logical
// pixels; colours are packed in the sprite pixel format.
#pragma once

#include <cstdint>

// --- draw flags (one byte) --------------------------------------------------------
constexpr uint8_t DRAW_OPAQUE = 0x01;       // every source pixel visible (set when the sprite has no key pixels)
constexpr uint8_t DRAW_FILL = 0x02;         // mode 2: solid colour where visible; with DRAW_ALPHA the colour through the alpha plane
constexpr uint8_t DRAW_TINT = 0x04;         // mode 4: blend the colour into the target where visible
constexpr uint8_t DRAW_BLEND = 0x08;        // mode 8: translucent sprite
constexpr uint8_t DRAW_TINTED_COPY = 0x10;  // mode 16: copy, then blend the colour in; alpha = tint strength
constexpr uint8_t DRAW_ALPHA = 0x40;        // through the alpha plane; other bits except DRAW_FILL ignored

// Draw modes as used by FillRect and DrawLine.
constexpr uint8_t DRAW_MODE_SOLID = 2;
constexpr uint8_t DRAW_MODE_TINT = 4;

// The alpha argument is a percentage, -1 meaning the default. Without
// DRAW_ALPHA it is a transparency (default 50): 0 shows the sprite or colour
// fully, 100 not at all. With DRAW_ALPHA it is an opacity (default 100).
// Values outside 0..100 are clamped into it.
constexpr int16_t DRAW_ALPHA_DEFAULT = -1;

// Draws sprite id with its origin at (x, y) of the target. With neither
// DRAW_ALPHA nor a mode bit the sprite is copied; any other mode value than
// 0, 2, 4, 8, 16 (DRAW_OPAQUE aside) draws nothing.
void DrawSprite(uint32_t id, int16_t x, int16_t y, uint8_t flags, uint16_t colour, int16_t alpha);
// Draws the alpha shape of sprite id in colour nine times, at the points of
// a 3 x 3 grid spread pixels apart around (x, y) (x + i * spread - spread,
// y + k * spread - spread for i = 0..2, and k = 0..2 for each i): the same
// pixels as those nine DrawSprite calls with DRAW_ALPHA | DRAW_FILL and
// opacity, in one pass (an outline around a glyph).
void DrawAlphaOutline(uint32_t id, int16_t x, int16_t y, int16_t spread, uint16_t colour, int16_t opacity);
// Fills the rectangle between two corners (both inclusive, any order,
// clamped to the target): mode 2 solid, mode 4 tint with the transparency
// alpha; other modes draw nothing.
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t colour, uint8_t mode, int16_t alpha);
// One-pixel Bresenham line, both end points drawn, clipped per pixel; mode 4
// draws it at 50%.
void DrawLine(int16_t x0, int16_t y0, int16_t x1, int16_t y1, uint16_t colour, uint8_t mode);
