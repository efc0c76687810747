/*
 * Checks the sprite table and the pixel routines on top of it: creating, clearing, freeing,
 * copying and scanning sprites, packing colours, and drawing to a target. Sprites are addressed by
 * slot number, and the tests expect a table of kCapacity slots to be there when they start. Pixel
 * format, colour key, target and table are shared state that the calls do not take as arguments,
 * so a test sets them before the calls that depend on them. Results are read back through
 * accessors or straight from the pixel memory.
 */
#include <cstring>

#include "engine/graphics/draw.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

using SpriteTest = GraphicsTest;

TEST_F(SpriteTest, CreateGivesBytesPerPixelFromBits) {
  static const struct {
    const char* name;
    uint8_t bits;
    bool made;
    uint8_t bitsAfter;
  } cases[] = {
      {"8 bits", 8, true, 8},   {"15 bits", 15, true, 16}, {"16 bits", 16, true, 16},
      {"24 bits", 24, true, 24}, {"32 bits", 32, true, 32}, {"0 bits: size only", 0, false, 0},
  };
  // All cases reuse slot 3 without freeing it, so each creation must also replace the size, depth
  // and pixels of the one before. 15 bits are stored as 16, giving 5 * 4 * 16 / 8 = 40 bytes. With
  // 0 bits the call returns false yet still records width and height, and the pixel loop has
  // nothing to visit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpriteCreate(3, 5, 4, c.bits), c.made);
    EXPECT_EQ(SpriteBitsPerPixel(3), c.bitsAfter);
    const Sprite& s = *SpriteAt(3);
    EXPECT_EQ(s.width, 5);
    EXPECT_EQ(s.height, 4);
    EXPECT_EQ(s.pixelBytes, 5 * 4 * c.bitsAfter / 8);
    EXPECT_TRUE(s.hasKeyPixels);
    for (int32_t i = 0; i < s.pixelBytes; ++i) ASSERT_EQ(s.pixels[i], 0);
  }
  // Slots run from 0 to kCapacity - 1, so kCapacity is the first number out of range; the
  // accessors answer it with null or 0.
  EXPECT_FALSE(SpriteCreate(kCapacity, 5, 4, 16));
  EXPECT_EQ(SpritePixels(kCapacity), nullptr);
  EXPECT_EQ(SpriteWidth(kCapacity), 0);
}

TEST_F(SpriteTest, PackAndUnpackInBothFormats) {
  static const struct {
    const char* name;
    uint8_t format, r, g, b;
    uint16_t packed;
    uint8_t ur, ug, ub;
  } cases[] = {
      {"565 white", PIXEL_FORMAT_565, 255, 255, 255, 0xFFFF, 248, 252, 248},
      {"565 key colour", PIXEL_FORMAT_565, 128, 0, 168, 0x8015, 128, 0, 168},
      {"565 low bits dropped", PIXEL_FORMAT_565, 7, 3, 7, 0x0000, 0, 0, 0},
      {"565 green only", PIXEL_FORMAT_565, 0, 255, 0, 0x07E0, 0, 252, 0},
      {"555 white", PIXEL_FORMAT_555, 255, 255, 255, 0x7FFF, 248, 248, 248},
      {"555 green only", PIXEL_FORMAT_555, 0, 255, 0, 0x03E0, 0, 248, 0},
      {"555 mixed", PIXEL_FORMAT_555, 129, 138, 106, uint16_t((16 << 10) | (17 << 5) | 13), 128, 136, 104},
  };
  // Packing drops the low bits of a channel and unpacking leaves them zero. In 555, 129, 138, 106
  // become 16, 17, 13 and come back as 128, 136, 104. 565 keeps six bits of green, hence 252 where
  // 555 gives 248.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectSpritePixelFormat(c.format);
    EXPECT_EQ(PackRgb(c.r, c.g, c.b), c.packed);
    uint8_t r, g, b;
    UnpackRgb(c.packed, r, g, b);
    EXPECT_EQ(r, c.ur);
    EXPECT_EQ(g, c.ug);
    EXPECT_EQ(b, c.ub);
  }
  // The mask and the named colours follow the selected format. Both masks have the top bit of each
  // channel clear: 0x3DEF is 01111 three times, 0x7BEF has 011111 for green.
  SelectSpritePixelFormat(PIXEL_FORMAT_555);
  EXPECT_EQ(HalfMask(), 0x3DEF);
  EXPECT_EQ(Colours().white, 0x7FFF);
  EXPECT_EQ(Colours().green, 0x03E0);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  EXPECT_EQ(HalfMask(), 0x7BEF);
  EXPECT_EQ(Colours().white, 0xFFFF);
  EXPECT_EQ(Colours().red, 0xF800);
  EXPECT_EQ(ColourBrightness(0xFFFF), (248 + 252 + 248) / 3);
}

TEST_F(SpriteTest, ClearWritesTheGivenRows) {
  static const struct {
    const char* name;
    uint16_t rows;
    int cleared;
  } cases[] = {{"rows 0: all", 0, 4}, {"rows above height: all", 9, 4}, {"rows 1: row 0 only", 1, 1},
               {"rows 3", 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Creating the sprite again zeroes it, so rows filled by the previous case cannot pass for
    // rows cleared by this one.
    ASSERT_TRUE(SpriteCreate(2, 3, 4, 16));
    SpriteClear(2, 0x1234, c.rows);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(At(2, x, y), y < c.cleared ? 0x1234 : 0);
  }
}

TEST_F(SpriteTest, FreeKeepsScreenAndAlphaPlane) {
  ASSERT_TRUE(SpriteCreate(0, 8, 8, 16));
  SpriteFree(0);
  EXPECT_NE(SpritePixels(0), nullptr);
  EXPECT_EQ(SpriteWidth(0), 8);

  ASSERT_TRUE(SpriteCreate(4, 6, 5, 16));
  ASSERT_TRUE(SpriteCreateAlpha(4, 6, 5));
  SpriteFree(4);
  EXPECT_EQ(SpritePixels(4), nullptr);
  // Only the alpha plane is left now, and it is enough only when DRAW_FILL or DRAW_TINT comes with
  // DRAW_ALPHA; the other combinations asked here report no sprite.
  EXPECT_TRUE(SpriteExists(4, DRAW_ALPHA | DRAW_FILL));
  EXPECT_TRUE(SpriteExists(4, DRAW_ALPHA | DRAW_TINT));
  EXPECT_FALSE(SpriteExists(4, DRAW_ALPHA));
  EXPECT_FALSE(SpriteExists(4, DRAW_FILL));
  EXPECT_FALSE(SpriteExists(4, 0));
  // A re-creation releases the old alpha plane.
  ASSERT_TRUE(SpriteCreate(4, 2, 2, 16));
  EXPECT_EQ(SpriteAt(4)->alpha, nullptr);
}

TEST_F(SpriteTest, TargetFallsBackToScreen) {
  ASSERT_TRUE(SpriteCreate(0, 4, 4, 16));
  ASSERT_TRUE(SpriteCreate(500, 4, 4, 16));
  SetTarget(500);
  EXPECT_EQ(GetTarget(), 500u);
  SetTarget(7);  // no pixels: unchanged
  EXPECT_EQ(GetTarget(), 500u);

  // The old table has to go first, because SpriteTableCreate refuses while one exists. The new one
  // has 100 slots, so target 500 lies outside it and the target becomes slot 0.
  FreeAllSprites();
  ASSERT_TRUE(SpriteTableCreate(100));
  ASSERT_TRUE(SpriteCreate(0, 4, 4, 16));
  EXPECT_EQ(GetTarget(), 0u);
  EXPECT_EQ(TargetSprite(), SpriteAt(0));
}

TEST_F(SpriteTest, PutPixelClipsToTheTarget) {
  MakeTarget(1, 10, 8, 0);
  static const struct {
    const char* name;
    int16_t x, y;
    bool inside;
  } cases[] = {{"left of the target", -1, 5, false}, {"at the width", 10, 5, false}, {"above", 3, -1, false},
               {"at the height", 3, 8, false},       {"last pixel", 9, 7, true},     {"first pixel", 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteClear(1, 0, 0);
    PutPixel(c.x, c.y, 0xABCD);
    int written = 0;
    // Counting over all 10 * 8 pixels also catches a write that wraps into a neighbouring row: x =
    // 10, y = 5 would land on index 60, the start of row 6.
    for (int i = 0; i < 80; ++i) written += Px(1)[i] == 0xABCD;
    EXPECT_EQ(written, c.inside ? 1 : 0);
    EXPECT_EQ(GetPixel(c.x, c.y), c.inside ? 0xABCD : 0);
  }
}

TEST_F(SpriteTest, ScanColourKeyAndCopySprite) {
  SetColourKey(128, 0, 168);
  const uint16_t key = ColourKey();
  MakeSprite(5, {{1, 2, 3}, {4, key, 6}});
  EXPECT_TRUE(SpriteAt(5)->hasKeyPixels);
  Set(5, 1, 1, 5);
  ScanColourKey(5);
  EXPECT_FALSE(SpriteAt(5)->hasKeyPixels);
  SpriteAt(5)->originX = -2;

  // No destination yet: it is cut (untrimmed at full size) from the source.
  CopySprite(5, 6, 0);
  // The 12 bytes compared below are 3 * 2 pixels of 2 bytes each; the origin must travel with
  // them.
  ASSERT_EQ(SpriteWidth(6), 3);
  ASSERT_EQ(SpriteHeight(6), 2);
  EXPECT_EQ(std::memcmp(SpritePixels(5), SpritePixels(6), 12), 0);
  EXPECT_EQ(SpriteAt(6)->originX, -2);

  // Same width, enough rows: only the first rows are copied.
  Set(5, 0, 0, 9);
  Set(5, 0, 1, 9);
  CopySprite(5, 6, 1);
  EXPECT_EQ(At(6, 0, 0), 9);
  EXPECT_EQ(At(6, 0, 1), 4);
  CopySprite(5, 5, 0);  // onto itself: nothing
  EXPECT_EQ(At(5, 0, 0), 9);
}

TEST_F(SpriteTest, ScanFindsAKeyPixelAnywhereInABigSprite) {
  SetColourKey(128, 0, 168);
  // 800 x 600: the scan runs in blocks, so look at block edges and the ends.
  static const int32_t places[] = {0, 511, 512, 513, 1023, 240000, 479999};
  ASSERT_TRUE(SpriteCreate(7, 800, 600, 16));
  auto* p = reinterpret_cast<uint16_t*>(SpritePixels(7));
  for (int32_t place : places) {
    SCOPED_TRACE(place);
    // Refilling removes the key pixel of the previous round, so the first scan must turn the flag
    // off before the second can prove that it found this place.
    for (int32_t i = 0; i < 800 * 600; ++i) p[i] = 0x1234;
    ScanColourKey(7);
    EXPECT_FALSE(SpriteAt(7)->hasKeyPixels);
    p[place] = ColourKey();
    ScanColourKey(7);
    EXPECT_TRUE(SpriteAt(7)->hasKeyPixels);
  }
}

TEST_F(SpriteTest, TableCapacityIsFixedOnceCreated) {
  EXPECT_EQ(SpriteCapacity(), kCapacity);
  EXPECT_FALSE(SpriteTableCreate(10));
  // The setting is ignored while a table exists and is accepted again after FreeAllSprites, when
  // the capacity reads 0 and creation fails.
  SetSpriteCapacity(1200);
  EXPECT_EQ(Settings().spriteCapacity, SPRITE_DEFAULT_CAPACITY);
  FreeAllSprites();
  EXPECT_EQ(SpriteCapacity(), 0);
  EXPECT_FALSE(SpriteCreate(1, 2, 2, 16));
  EXPECT_EQ(GetPixel(0, 0), 0);
  SetSpriteCapacity(1200);
  EXPECT_EQ(Settings().spriteCapacity, 1200);
}
