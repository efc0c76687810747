// Every drawing entry point with arbitrary 16-bit arguments: sprites,
// outlines, fills, lines, pixels and text, drawn into small targets from
// sprites of ordinary and extreme shapes (a whole 16-bit row or column,
// alpha only, origins at the ends of the range), in both pixel formats.
//
// Input: a list of calls, each an operation byte and its arguments. A
// 16-bit argument is one byte: with its top bit set it picks one of the
// edge values below, otherwise two more bytes give the value (little-endian),
// so the edges are a byte away whatever the fuzzer mutates.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/engine_settings.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"

namespace {

constexpr int32_t kCapacity = 300;  // room for one font's 256 glyphs below the ids used here
constexpr uint32_t kScreen = 0, kTiny = 1, kRow = 2, kSheet = 3;
constexpr uint32_t kSource[] = {10, 11, 12, 13, 14, 15};  // drawn sprites, see Setup
constexpr int32_t kCallsMax = 48;

// Values at which sizes, offsets and products turn over: a 16-bit side
// plus four spreads, their squares past an int (11586 = ceil(sqrt(2^31) / 4)),
// and the ends of the range.
constexpr int16_t kEdges[16] = {0,     1,      -1,     2,      32767,  -32768, 11585, 11586,
                                -11586, 16384, -16384, 23170,  -23171, 799,    -800,  100};

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int16_t Value() {
    const uint8_t b = Byte();
    if (b & 0x80) return kEdges[b & 15];
    const uint8_t lo = Byte(), hi = Byte();
    return int16_t(uint16_t(lo | (hi << 8)));
  }
  bool Done() const { return at >= size; }
};

void Paint(uint32_t id, uint16_t seed) {
  uint16_t* p = reinterpret_cast<uint16_t*>(SpritePixels(id));
  const uint32_t n = uint32_t(SpriteWidth(id)) * SpriteHeight(id);
  for (uint32_t i = 0; p && i < n; ++i) p[i] = uint16_t(i * 2654435761u >> 16) ^ seed;
}

void Alpha(uint32_t id) {
  const uint16_t w = SpriteWidth(id), h = SpriteHeight(id);
  if (!SpriteCreateAlpha(id, w, h)) return;
  uint8_t* a = SpriteAt(id)->alpha;
  for (uint32_t i = 0; i < uint32_t(w) * h; ++i) a[i] = uint8_t(i * 37);
}

bool Setup() {
  SettingsNoteDisplayMode(64, 48, 16, 1);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  SpriteTableCreate(kCapacity);
  SetColourKey(128, 0, 168);
  SpriteCreate(kScreen, 64, 48, 16);
  SpriteCreate(kTiny, 1, 1, 16);
  SpriteCreate(kRow, 600, 1, 16);
  // Sources: keyed with an alpha plane; opaque; alpha only; a whole 16-bit
  // row and a whole 16-bit column (with alpha); a 24-bit sprite, which
  // draws nothing.
  SpriteCreate(kSource[0], 9, 7, 16);
  Paint(kSource[0], 0);
  reinterpret_cast<uint16_t*>(SpritePixels(kSource[0]))[3] = ColourKey();
  ScanColourKey(kSource[0]);
  Alpha(kSource[0]);
  SpriteCreate(kSource[1], 20, 3, 16);
  Paint(kSource[1], 0x5A5A);
  ScanColourKey(kSource[1]);
  SpriteCreate(kSource[2], 5, 6, 0);
  Alpha(kSource[2]);
  SpriteCreate(kSource[3], 65535, 1, 16);
  Paint(kSource[3], 0x1234);
  Alpha(kSource[3]);
  SpriteCreate(kSource[4], 1, 65535, 16);
  Paint(kSource[4], 0x4321);
  Alpha(kSource[4]);
  SpriteCreate(kSource[5], 4, 4, 24);
  // A font: glyphs cut from a grey sheet, 5 pixels wide, 94 plus the upper half.
  SpriteCreate(kSheet, 1000, 8, 16);
  Paint(kSheet, 0);
  if (FontTableCreate(1)) {
    static int16_t widths[FONT_GLYPHS_MAX + 1];
    for (int i = 0; i < FONT_GLYPHS_MAX; ++i) widths[i] = int16_t(3 + i % 4);
    static const int16_t perRow[] = {FONT_GLYPHS_MAX};
    BuildFont(kSheet, 0, 0, 8, perRow, widths);
  }
  SetTarget(kScreen);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  Input in{data, size};
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  SetTarget(kScreen);
  for (uint32_t id : kSource) {
    if (Sprite* s = SpriteAt(id)) s->originX = s->originY = 0;
  }
  for (int32_t call = 0; call < kCallsMax && !in.Done(); ++call) {
    const uint8_t op = in.Byte();
    const uint32_t id = kSource[(op >> 4) % 6];
    switch (op & 15) {
      case 0: {
        const int16_t x = in.Value(), y = in.Value();
        const uint8_t flags = in.Byte();
        const int16_t colour = in.Value(), alpha = in.Value();
        DrawSprite(id, x, y, flags, uint16_t(colour), alpha);
        break;
      }
      case 1: {
        const int16_t x = in.Value(), y = in.Value(), spread = in.Value(), colour = in.Value();
        DrawAlphaOutline(id, x, y, spread, uint16_t(colour), in.Value());
        break;
      }
      case 2: {
        const int16_t x1 = in.Value(), y1 = in.Value(), x2 = in.Value(), y2 = in.Value(), colour = in.Value();
        const uint8_t mode = in.Byte();
        FillRect(x1, y1, x2, y2, uint16_t(colour), mode, in.Value());
        break;
      }
      case 3: {
        const int16_t x0 = in.Value(), y0 = in.Value(), x1 = in.Value(), y1 = in.Value(), colour = in.Value();
        DrawLine(x0, y0, x1, y1, uint16_t(colour), in.Byte());
        break;
      }
      case 4: {
        const int16_t x = in.Value(), y = in.Value();
        PutPixel(x, y, uint16_t(GetPixel(x, y) ^ uint16_t(in.Value())));
        break;
      }
      case 5:
      case 6: {
        const int16_t x = in.Value(), y = in.Value(), column = in.Value();
        const uint8_t flags = in.Byte();
        const int16_t colour = in.Value(), alpha = in.Value();
        char text[64];
        const size_t n = in.Byte() % sizeof text;
        for (size_t i = 0; i < n; ++i) text[i] = char(in.Byte() | 1);  // no terminator inside
        text[n] = 0;
        if ((op & 15) == 5) DrawText(x, y, text, flags, uint16_t(colour), alpha);
        else DrawTextWrapped(x, y, column, text, flags, uint16_t(colour), alpha);
        break;
      }
      case 7: {
        static const uint32_t targets[] = {kScreen, kTiny, kRow, kSource[0], kSource[3], kSource[4], kSource[5]};
        SetTarget(targets[in.Byte() % 7]);
        break;
      }
      case 8: {
        const int16_t x = in.Value(), y = in.Value();
        if (Sprite* s = SpriteAt(id)) {
          s->originX = x;
          s->originY = y;
        }
        break;
      }
      case 9:
        SelectSpritePixelFormat(in.Byte() & 1 ? PIXEL_FORMAT_555 : PIXEL_FORMAT_565);
        break;
      case 10: {
        const int16_t colour = in.Value(), rows = in.Value();
        SpriteClear(GetTarget(), uint16_t(colour), uint16_t(rows));
        break;
      }
      default:
        break;
    }
  }
  return 0;
}
