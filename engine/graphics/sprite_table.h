// Sprite table and pixel formats.
//
// The bottom of the graphics: drawing, cutting and the image files build on
// it. Most code includes sprite.h, which brings this header and CopySprite.
//
// Every image of the engine is a numbered sprite in one process-wide table:
// a rectangle of pixels (rows packed back to back, no padding), an optional
// 8-bit alpha plane of the same size (0 transparent, 255 opaque) and a
// drawing origin. Sprite 0 is the screen: the back buffer the display
// presents each frame. Drawing (draw.h) goes from one sprite into the current
// target sprite and works on 16-bit pixels in the sprite pixel format below;
// sprites of 8, 24 or 32 bits per pixel can be created and loaded, but only
// 16-bit sprites draw correctly.
//
// Ids are unsigned; an id at or above the capacity, or any call before the
// table exists, does nothing and returns false, 0 or null.
#pragma once

#include <cstdint>

constexpr int32_t SPRITE_DEFAULT_CAPACITY = 500;  // sprites; the game asks for 1200
constexpr uint32_t SPRITE_SCREEN = 0;             // the back buffer

struct Sprite {
  int16_t originX = 0, originY = 0;  // subtracted from the drawing position; set by cutting
  uint16_t width = 0, height = 0;    // pixels
  uint8_t bytesPerPixel = 0;         // 0 when the sprite has no pixel memory
  int32_t pixelBytes = 0;            // width * height * bytesPerPixel
  uint8_t* pixels = nullptr;         // memory block (MEM_KEEP); null for empty or alpha-only
  uint8_t* alpha = nullptr;          // width * height bytes (MEM_KEEP), or null
  int32_t alphaBytes = 0;            // width * height
  bool hasKeyPixels = false;         // some pixel equals the colour key: drawing skips those
};

// --- pixel formats ------------------------------------------------------------
// Sprite pixel formats: 16-bit packed colours, red in the top bits.
constexpr uint8_t PIXEL_FORMAT_555 = 1;  // x-5-5-5, half mask 0x3DEF
constexpr uint8_t PIXEL_FORMAT_565 = 5;  // 5-6-5, half mask 0x7BEF (the default)

// Chosen by the display when it learns the monitor's layout: sets the pack
// and unpack operations and the half mask, and recomputes the standard
// colours. Unknown formats are taken as 5-6-5. Existing pixels and the colour
// key are not converted.
void SelectSpritePixelFormat(uint8_t format);
uint8_t SpritePixelFormat();
// Keeps the top bits of each channel after a 1-bit right shift, so that
// ((a >> 1) & mask) + ((b >> 1) & mask) is the 50% mix of a and b.
uint16_t HalfMask();
// 8-bit channels in, packed colour out (low bits of each channel dropped).
uint16_t PackRgb(uint8_t r, uint8_t g, uint8_t b);
// Packed colour to 8-bit channels whose dropped low bits are 0.
void UnpackRgb(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);

// --- colours ------------------------------------------------------------------
struct StandardColours {
  uint16_t white = 0, black = 0, red = 0, green = 0, blue = 0;  // packed
};
// Packed in the current sprite pixel format.
const StandardColours& Colours();
// Recomputes the standard colours (the display calls it on every rebuild).
void ComputeStandardColours();

// The colour key: pixels of this packed value are transparent. Packed once
// with the format in force when it is set.
void SetColourKey(uint8_t r, uint8_t g, uint8_t b);
uint16_t ColourKey();
uint16_t MakeColour(uint8_t r, uint8_t g, uint8_t b);
// (r + g + b) / 3 of the unpacked channels, integer division.
uint8_t ColourBrightness(uint16_t pixel);
bool ColoursEqual(uint16_t a, uint16_t b);

// --- the table ------------------------------------------------------------------
// Allocates the table with every entry empty (called by display start). False
// when it exists already, the capacity is not positive or memory runs out.
bool SpriteTableCreate(int32_t capacity);
bool SpriteTableExists();
int32_t SpriteCapacity();  // 0 without a table
// Releases every sprite's pixels and alpha plane, then the table itself.
void FreeAllSprites();
// The record of an id, or null for an id outside the table. The pointer is
// valid until the table is released.
Sprite* SpriteAt(uint32_t id);

// --- sprites --------------------------------------------------------------------
// (Re)creates the sprite with zero-filled pixels of (bitsPerPixel + 1) / 8
// bytes each (15 and 16 give 2); the old pixels and alpha plane go first.
// bitsPerPixel 0 gives a size without pixel memory and returns false. False
// (the sprite left empty) when memory runs out.
bool SpriteCreate(uint32_t id, uint16_t width, uint16_t height, uint8_t bitsPerPixel);
// The same with pixels already made: block (a MemAlloc block with MEM_KEEP
// of exactly width * height * bytes per pixel) becomes the sprite's pixel
// memory, owned by the sprite from then on; a loader fills it first and
// makes the sprite only once the whole picture is good. False (block freed,
// the sprite left as it was) for an id outside the table or another size.
bool SpriteAdoptPixels(uint32_t id, uint16_t width, uint16_t height, uint8_t bitsPerPixel, void* block);
// Gives the sprite a zero-filled alpha plane of width x height; a sprite
// without pixels takes that size. False when memory runs out.
bool SpriteCreateAlpha(uint32_t id, uint16_t width, uint16_t height);
// Releases the pixel memory (size becomes 0); the alpha plane stays until the
// id is created again. Id 0 is never freed.
void SpriteFree(uint32_t id);
// True with pixel memory; also true for an alpha-only sprite when flags hold
// DRAW_ALPHA and DRAW_FILL or DRAW_TINT (it can be drawn as a colour).
bool SpriteExists(uint32_t id, uint8_t drawFlags);
uint8_t* SpritePixels(uint32_t id);
uint16_t SpriteWidth(uint32_t id);   // 0 without pixels and alpha plane
uint16_t SpriteHeight(uint32_t id);
uint8_t SpriteBitsPerPixel(uint32_t id);  // bytes per pixel * 8
// Writes the 16-bit colour into the first rows rows (0 or more than the
// height: all rows).
void SpriteClear(uint32_t id, uint16_t colour, uint16_t rows);
// Recomputes hasKeyPixels from the 16-bit pixels.
void ScanColourKey(uint32_t id);
// (Copying one sprite into another is sprite.h's, as it cuts anew.)

// --- the target -------------------------------------------------------------------
// A sprite with pixel memory becomes the target; otherwise nothing changes.
void SetTarget(uint32_t id);
// The target id; when it is no longer valid, sprite 0 (if it has pixels)
// becomes the target again.
uint32_t GetTarget();
// The target sprite, or null when there is none.
Sprite* TargetSprite();
// 16-bit pixels of the target; positions outside it write nothing / read 0.
void PutPixel(int16_t x, int16_t y, uint16_t colour);
uint16_t GetPixel(int16_t x, int16_t y);

// Restores the pixel format, colour key and target of program load and
// releases the table (tests only).
void SpritesResetForTest();
