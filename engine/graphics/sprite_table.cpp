/*
 * Keeps the process-wide sprite records and the drawing state (pixel format, colour key, target),
 * and owns the pixel and alpha blocks the records point to. SpriteTableCreate has to come first:
 * until then SpriteAt returns null, and the calls that take an id go through it and give up.
 * Creating or adopting pixels releases the sprite's old blocks and assumes key pixels until
 * ScanColourKey looks for them. Packing reads the current format, so the format is selected before
 * the colour key is packed. FreeAllSprites ends the cycle, after which a table can be created
 * again.
 */
#include "engine/graphics/sprite_table.h"

#include <cstring>
#include <new>

#include "engine/core/engine_settings.h"
#include "engine/storage/mem_block.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
namespace {

// A null entries pointer is what marks the table as absent; capacity counts only while it is set.
struct SpriteTable {
  Sprite* entries = nullptr;  // memory block of capacity records (MEM_KEEP)
  int32_t capacity = 0;
};

// The defaults belong together: the mask and the packed colours are those of 5-6-5, so they are
// right before any format is selected.
struct DrawingState {
  uint8_t pixelFormat = PIXEL_FORMAT_565;
  uint16_t halfMask = 0x7BEF;
  uint16_t colourKey = 0;
  uint32_t target = 0;
  StandardColours colours{0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F};  // 5-6-5
};

SpriteTable g_table;
DrawingState g_state;

// Clears the size along with the pointer, so that no later bounds check can pass against memory
// that is gone.
void ReleasePixels(Sprite& sprite) {
  MemFree(sprite.pixels);
  sprite.pixels = nullptr;
  sprite.width = sprite.height = 0;
  sprite.bytesPerPixel = 0;
  sprite.pixelBytes = 0;
}

void ReleaseAlpha(Sprite& sprite) {
  MemFree(sprite.alpha);
  sprite.alpha = nullptr;
  sprite.alphaBytes = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Pixel formats and colours
// ---------------------------------------------------------------------------
void SelectSpritePixelFormat(uint8_t format) {
  if (format == PIXEL_FORMAT_555) {
    g_state.pixelFormat = PIXEL_FORMAT_555;
    g_state.halfMask = 0x3DEF;
  } else {
    g_state.pixelFormat = PIXEL_FORMAT_565;
    g_state.halfMask = 0x7BEF;
  }
  // Has to follow the format change, because PackRgb reads the format from g_state.
  ComputeStandardColours();
}

uint8_t SpritePixelFormat() { return g_state.pixelFormat; }
uint16_t HalfMask() { return g_state.halfMask; }

// Drops the low bits of each channel and shifts the rest into place. In 5-6-5, (200, 100, 50)
// gives 0xC800 | 0x0320 | 0x0006 = 0xCB26, which UnpackRgb turns back into (200, 100, 48).
uint16_t PackRgb(uint8_t r, uint8_t g, uint8_t b) {
  if (g_state.pixelFormat == PIXEL_FORMAT_555)
    return uint16_t(((r >> 3) << 10) | ((g & 0xF8) << 2) | (b >> 3));
  return uint16_t(((r >> 3) << 11) | ((g & 0xFC) << 3) | (b >> 3));
}

void UnpackRgb(uint16_t p, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (g_state.pixelFormat == PIXEL_FORMAT_555) {
    r = uint8_t((p >> 7) & 0xF8);
    g = uint8_t((p >> 2) & 0xF8);
  } else {
    r = uint8_t((p >> 8) & 0xF8);
    g = uint8_t((p >> 3) & 0xFC);
  }
  b = uint8_t((p << 3) & 0xFF);
}

const StandardColours& Colours() { return g_state.colours; }

void ComputeStandardColours() {
  g_state.colours.white = PackRgb(255, 255, 255);
  g_state.colours.black = PackRgb(0, 0, 0);
  g_state.colours.red = PackRgb(255, 0, 0);
  g_state.colours.green = PackRgb(0, 255, 0);
  g_state.colours.blue = PackRgb(0, 0, 255);
}

void SetColourKey(uint8_t r, uint8_t g, uint8_t b) { g_state.colourKey = PackRgb(r, g, b); }
uint16_t ColourKey() { return g_state.colourKey; }
uint16_t MakeColour(uint8_t r, uint8_t g, uint8_t b) { return PackRgb(r, g, b); }

// Since unpacked channels lack their low bits, white does not reach 255: in 5-6-5 it is (248 + 252
// + 248) / 3 = 249.
uint8_t ColourBrightness(uint16_t pixel) {
  uint8_t r, g, b;
  UnpackRgb(pixel, r, g, b);
  return uint8_t((r + g + b) / 3);
}

bool ColoursEqual(uint16_t a, uint16_t b) { return a == b; }

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------
bool SpriteTableCreate(int32_t capacity) {
  if (g_table.entries || capacity <= 0) return false;
  uint64_t bytes = uint64_t(capacity) * sizeof(Sprite);
  // The product is formed in 64 bits and checked here, because the cast for MemAlloc would
  // otherwise cut off a large size.
  if (bytes > 0xFFFFFFFFu) return false;
  void* block = MemAlloc(uint32_t(bytes), MEM_KEEP);
  if (!block) return false;
  g_table.entries = static_cast<Sprite*>(block);
  // The block is raw memory, so each record is constructed in place; releasing later relies on the
  // pointers starting as null.
  for (int32_t i = 0; i < capacity; ++i) new (&g_table.entries[i]) Sprite();
  g_table.capacity = capacity;
  EngineTableCreated(ENGINE_TABLE_SPRITES);
  return true;
}

bool SpriteTableExists() { return g_table.entries != nullptr; }
int32_t SpriteCapacity() { return g_table.entries ? g_table.capacity : 0; }

void FreeAllSprites() {
  if (!g_table.entries) return;
  // The records hold the pointers to the blocks, so these are released before the table itself.
  for (int32_t i = 0; i < g_table.capacity; ++i) {
    ReleasePixels(g_table.entries[i]);
    ReleaseAlpha(g_table.entries[i]);
  }
  MemFree(g_table.entries);
  g_table.entries = nullptr;
  g_table.capacity = 0;
  EngineTableReleased(ENGINE_TABLE_SPRITES);
}

Sprite* SpriteAt(uint32_t id) {
  if (!g_table.entries || id >= uint32_t(g_table.capacity)) return nullptr;
  return &g_table.entries[id];
}

// ---------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------
namespace {

// A sprite's pixels become block (size bytes, already checked). Key pixels
// are assumed until they are counted (drawing then checks every pixel).
void InstallPixels(Sprite& sprite, void* block, uint64_t size, uint8_t bytesPerPixel, uint16_t width,
                   uint16_t height) {
  sprite.pixels = static_cast<uint8_t*>(block);
  sprite.pixelBytes = int32_t(size);
  sprite.bytesPerPixel = bytesPerPixel;
  sprite.width = width;
  sprite.height = height;
  sprite.hasKeyPixels = true;
}

}  // namespace

bool SpriteCreate(uint32_t id, uint16_t width, uint16_t height, uint8_t bitsPerPixel) {
  Sprite* sprite = SpriteAt(id);
  if (!sprite) return false;
  // The old picture goes before the new size is checked, so a failure below leaves the sprite
  // empty. SpriteAdoptPixels checks first and keeps the old picture instead.
  ReleasePixels(*sprite);
  ReleaseAlpha(*sprite);
  sprite->originX = sprite->originY = 0;
  if (bitsPerPixel == 0) {
    sprite->width = width;
    sprite->height = height;
    sprite->hasKeyPixels = true;
    return false;
  }
  // Integer division: 8 bits give 9 / 8 = 1 byte, 15 and 16 give 2, 24 gives 3 and 32 gives 4.
  // Depths 1 to 6 give 0 and are refused by the size check.
  uint8_t bytesPerPixel = uint8_t((bitsPerPixel + 1) / 8);
  uint64_t size = uint64_t(bytesPerPixel) * width * height;
  // The upper limit is the largest value pixelBytes, a signed 32-bit field, can hold.
  if (size == 0 || size > 0x7FFFFFFFu) return false;
  void* block = MemAlloc(uint32_t(size), MEM_KEEP | MEM_ZERO);
  if (!block) return false;
  InstallPixels(*sprite, block, size, bytesPerPixel, width, height);
  return true;
}

bool SpriteAdoptPixels(uint32_t id, uint16_t width, uint16_t height, uint8_t bitsPerPixel, void* block) {
  Sprite* sprite = SpriteAt(id);
  const uint8_t bytesPerPixel = uint8_t((bitsPerPixel + 1) / 8);
  const uint64_t size = uint64_t(bytesPerPixel) * width * height;
  // The null test stands before MemSize, so that a null block is never measured. Every failure
  // frees the block, so the caller must not touch or free it after the call, whatever the result.
  if (!sprite || !block || size == 0 || size > 0x7FFFFFFFu || MemSize(block) != size) {
    MemFree(block);
    return false;
  }
  ReleasePixels(*sprite);
  ReleaseAlpha(*sprite);
  sprite->originX = sprite->originY = 0;
  InstallPixels(*sprite, block, size, bytesPerPixel, width, height);
  return true;
}

bool SpriteCreateAlpha(uint32_t id, uint16_t width, uint16_t height) {
  Sprite* sprite = SpriteAt(id);
  if (!sprite) return false;
  ReleaseAlpha(*sprite);
  // A sprite with pixels keeps its own size and origin; only one without them takes the size of
  // the plane.
  if (!sprite->pixels) {
    sprite->width = width;
    sprite->height = height;
    sprite->hasKeyPixels = true;
    sprite->originX = sprite->originY = 0;
  }
  uint32_t size = uint32_t(width) * height;
  // An empty plane allocates nothing and returns false, by which time the old plane has already
  // been released.
  void* block = size ? MemAlloc(size, MEM_KEEP | MEM_ZERO) : nullptr;
  if (!block) return false;
  sprite->alpha = static_cast<uint8_t*>(block);
  sprite->alphaBytes = int32_t(size);
  return true;
}

void SpriteFree(uint32_t id) {
  Sprite* sprite = SpriteAt(id);
  if (!sprite || id == SPRITE_SCREEN || !sprite->pixels) return;
  ReleasePixels(*sprite);
}

bool SpriteExists(uint32_t id, uint8_t drawFlags) {
  const Sprite* sprite = SpriteAt(id);
  if (!sprite) return false;
  if (sprite->pixels) return true;
  // Without pixels, bit 0x40 and at least one of the two bits in 0x06 must be set, and an alpha
  // plane must exist.
  return (drawFlags & 0x40) && (drawFlags & 0x06) && sprite->alpha;
}

uint8_t* SpritePixels(uint32_t id) {
  const Sprite* sprite = SpriteAt(id);
  return sprite ? sprite->pixels : nullptr;
}

uint16_t SpriteWidth(uint32_t id) {
  const Sprite* sprite = SpriteAt(id);
  return sprite && (sprite->pixels || sprite->alpha) ? sprite->width : 0;
}

uint16_t SpriteHeight(uint32_t id) {
  const Sprite* sprite = SpriteAt(id);
  return sprite && (sprite->pixels || sprite->alpha) ? sprite->height : 0;
}

uint8_t SpriteBitsPerPixel(uint32_t id) {
  const Sprite* sprite = SpriteAt(id);
  return sprite ? uint8_t(sprite->bytesPerPixel * 8) : 0;
}

void SpriteClear(uint32_t id, uint16_t colour, uint16_t rows) {
  Sprite* sprite = SpriteAt(id);
  if (!sprite || !sprite->pixels) return;
  // Only whole 16-bit pixels of a row are written; other depths get as
  // many 16-bit values as fit their row.
  uint32_t rowBytes = uint32_t(sprite->width) * sprite->bytesPerPixel;
  if (rowBytes < 2 || sprite->height == 0) return;
  uint32_t count = (rows == 0 || rows > sprite->height) ? sprite->height : rows;
  uint16_t* row0 = reinterpret_cast<uint16_t*>(sprite->pixels);
  for (uint32_t i = 0; i < rowBytes / 2; ++i) row0[i] = colour;
  // Only the first row is filled pixel by pixel; the others are copies of it, which works because
  // rows lie back to back.
  for (uint32_t r = 1; r < count; ++r) std::memcpy(sprite->pixels + r * rowBytes, sprite->pixels, rowBytes);
}

void ScanColourKey(uint32_t id) {
  Sprite* sprite = SpriteAt(id);
  if (!sprite) return;
  // Starts from false, so a sprite without pixels ends up with no key pixels.
  sprite->hasKeyPixels = false;
  if (!sprite->pixels || sprite->pixelBytes < 2) return;
  const uint16_t* p = reinterpret_cast<const uint16_t*>(sprite->pixels);
  const uint16_t key = g_state.colourKey;
  const int32_t n = sprite->pixelBytes / 2;
  // Blocks without an early exit inside them let the compiler compare many
  // pixels per instruction; the screen is rescanned on every full copy.
  constexpr int32_t BLOCK = 512;
  for (int32_t start = 0; start < n; start += BLOCK) {
    // The last block may be short: 1000 pixels are read as 0 to 511 and 512 to 999.
    const int32_t end = n - start < BLOCK ? n : start + BLOCK;
    uint16_t found = 0;
    for (int32_t i = start; i < end; ++i) found |= uint16_t(p[i] == key);
    if (found) {
      sprite->hasKeyPixels = true;
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The target
// ---------------------------------------------------------------------------
void SetTarget(uint32_t id) {
  const Sprite* sprite = SpriteAt(id);
  if (sprite && sprite->pixels) g_state.target = id;
}

uint32_t GetTarget() {
  // Only the range of the id is checked here; a target whose pixels were freed is still returned,
  // and TargetSprite turns it into null.
  if (g_table.entries && g_state.target < uint32_t(g_table.capacity)) return g_state.target;
  if (g_table.entries && g_table.entries[0].pixels) g_state.target = 0;
  return 0;
}

Sprite* TargetSprite() {
  Sprite* sprite = SpriteAt(GetTarget());
  return sprite && sprite->pixels ? sprite : nullptr;
}

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  Sprite* target = TargetSprite();
  if (!target || target->bytesPerPixel != 2 || x < 0 || y < 0 || x >= target->width || y >= target->height) return;
  // Rows have no padding, so the index is y * width + x: in a sprite 100 wide, (5, 2) is pixel
  // 205. The 16-bit access relies on the depth check above.
  reinterpret_cast<uint16_t*>(target->pixels)[int32_t(y) * target->width + x] = colour;
}

uint16_t GetPixel(int16_t x, int16_t y) {
  const Sprite* target = TargetSprite();
  if (!target || target->bytesPerPixel != 2 || x < 0 || y < 0 || x >= target->width || y >= target->height) return 0;
  return reinterpret_cast<const uint16_t*>(target->pixels)[int32_t(y) * target->width + x];
}

void SpritesResetForTest() {
  FreeAllSprites();
  g_state = DrawingState();
}
