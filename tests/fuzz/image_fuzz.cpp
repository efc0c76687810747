// LoadImage on arbitrary bytes under each reader's name, then the loaded
// sprite is cut and drawn, so damaged files reach every consumer of their
// pixels.
#include <cstddef>
#include <cstdint>

#include "engine/core/engine_settings.h"
#include "engine/graphics/cut_sprite.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"

namespace {

constexpr uint32_t kSheet = 10, kCut = 11, kScreen = 0;

bool Setup() {
  SettingsNoteDisplayMode(64, 48, 16, 1);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  SpriteTableCreate(32);
  SpriteCreate(kScreen, 64, 48, 16);
  SetTarget(kScreen);
  SetColourKey(128, 0, 168);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs Setup on the first input only; later inputs reuse its sprite table.
  static const bool ready = Setup();
  (void)ready;
  static const char* const names[] = {"sheet.vxp", "sheet.bmp", "sheet.tga"};
  static const uint8_t flags[] = {0x10, IMAGE_LOAD_24, IMAGE_LOAD_FILE_DEPTH};
  // Byte 0 steers the choices below yet stays part of the image; empty input gives 0.
  const uint8_t pick = size ? data[0] : 0;
  for (int i = 0; i < 3; ++i) {
    // Pick rotates the flags over the names: pick 4 takes indices 1, 2, 0.
    if (!LoadImageBytes(kSheet, data, uint32_t(size), names[i], flags[(pick + i) % 3])) continue;
    const uint16_t w = SpriteWidth(kSheet), h = SpriteHeight(kSheet);
    // Widening first keeps 65535 * 65535 from overflowing int; 64 by 64, exactly 4096, still
    // passes.
    if (uint32_t(w) * h > 4096) continue;  // cutting big sheets only costs time
    static const uint8_t cutFlags[] = {0, CUT_NO_TRIM, CUT_MASK, CUT_SOFT_EDGE, CUT_GLOW};
    // Offsets 0 to 3 with the full size let the cut rectangle overrun the sheet.
    CutSprite(kCut, kSheet, uint16_t(pick & 3), uint16_t(pick >> 6), w, h, cutFlags[pick % 5], 10, 0);
    CutSprite(kCut, kSheet, 0, 0, w, h, CUT_MASK, 10, 0);
    SetTarget(kScreen);
    // x spans -5 to 64 and y -3 to 46, reaching past the 64 by 48 screen.
    DrawSprite(kCut, int16_t(pick % 70) - 5, int16_t(pick % 50) - 3, uint8_t(pick), 0xF800, int16_t(pick % 110));
    DrawSprite(kSheet, -2, -2, DRAW_ALPHA | DRAW_FILL, 0x07E0, -1);
    DrawSprite(kSheet, 3, 4, DRAW_BLEND, 0, 30);
  }
  return 0;
}
