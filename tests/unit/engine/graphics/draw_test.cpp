/*
 * Checks sprite, rectangle and line drawing, and the weights behind them, against exact pixel
 * values given as constants or computed by a local mix. Most tests build a small target and a
 * sprite in numbered slots, draw, and read single pixels back. Drawing goes to the current target,
 * so the target has to be set up before the draw. Results stay in it, so cases rebuild the target
 * unless they mean to draw over the last result or the old pixels do not matter.
 */
#include "engine/graphics/draw.h"

#include "engine/graphics/blend_rows.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

using DrawTest = GraphicsTest;

namespace {

// A channel mix as the renderer defines it: (S * sw + D * dw) >> 8 per
// channel of the unpacked pixels, packed again.
uint16_t Mix(uint16_t s, uint32_t sw, uint16_t d, uint32_t dw) {
  uint8_t sr, sg, sb, dr, dg, db;
  UnpackRgb(s, sr, sg, sb);
  UnpackRgb(d, dr, dg, db);
  // The weights need not add up to 256: white's red of 248 at weight 128 over black gives 31744 >>
  // 8 = 124.
  return PackRgb(uint8_t((sr * sw + dr * dw) >> 8), uint8_t((sg * sw + dg * dw) >> 8),
                 uint8_t((sb * sw + db * dw) >> 8));
}

constexpr uint16_t kGrey = 0x8410;   // 128, 128, 128
constexpr uint16_t kSrc = 0x3A6C;    // an arbitrary colour

}  // namespace

TEST_F(DrawTest, WeightsUseTheSinglePrecisionConstants) {
  // Both results are truncated after the percentage is clamped to 0 to 100. For 99 the weight is
  // 252.45, cut to 252, and the fade is 255 - 253.44 = 1.56, cut to 1; 150 gives the same as 100.
  static const struct {
    int16_t percent;
    uint16_t weight;
    int16_t fade;
  } cases[] = {{0, 0, 255}, {1, 2, 252}, {50, 127, 127}, {99, 252, 1}, {100, 254, 0}, {150, 254, 0}, {-7, 0, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(BlendWeight(c.percent), c.weight);
    EXPECT_EQ(AlphaFade(c.percent), c.fade);
  }
  SetBlend(0xFFFF, 0);
  EXPECT_EQ(Blend().a, 0);
  EXPECT_EQ(Blend().inv, 255);
  SetBlend(0xFFFF, 100);
  EXPECT_EQ(Blend().a, 254);
  EXPECT_EQ(Blend().inv, 1);
  // Unpacking shifts a channel up without filling the low bits, so white is 31 << 3 = 248 in red
  // and 63 << 2 = 252 in green.
  EXPECT_EQ(Blend().colourR, 248);
  EXPECT_EQ(Blend().colourG, 252);
}

TEST_F(DrawTest, ModesAtTheirAlphaLimits) {
  const uint16_t colour = 0xF800;
  // For these two colours the halves are 0x1926 and 0x4208, which add up to 0x5B2E.
  const uint16_t half = uint16_t(((kSrc >> 1) & 0x7BEF) + ((kGrey >> 1) & 0x7BEF));
  static const struct {
    const char* name;
    uint8_t flags;
    int16_t alpha;
    int expect;  // 0 target unchanged, 1 sprite copied, 2 colour, 3 50% blend of sprite
  } cases[] = {
      {"copy", 0, -1, 1},
      {"blend default is 50%", DRAW_BLEND, -1, 3},
      {"blend 0 copies", DRAW_BLEND, 0, 1},
      {"blend 1 copies", DRAW_BLEND, 1, 1},
      {"blend 99 draws nothing", DRAW_BLEND, 99, 0},
      {"blend 100 draws nothing", DRAW_BLEND, 100, 0},
      {"blend above 100 is clamped", DRAW_BLEND, 300, 0},
      {"blend below 0 is clamped", DRAW_BLEND, -50, 1},
      {"tint 0 is a silhouette", DRAW_TINT, 0, 2},
      {"tint 1 is a silhouette", DRAW_TINT, 1, 2},
      {"tint 99 draws nothing", DRAW_TINT, 99, 0},
      {"tinted copy 100 is a silhouette", DRAW_TINTED_COPY, 100, 2},
      {"tinted copy 2 copies untinted", DRAW_TINTED_COPY, 2, 1},
      {"tinted copy 0 copies untinted", DRAW_TINTED_COPY, 0, 1},
      {"fill", DRAW_FILL, -1, 2},
      {"unknown mode draws nothing", 0x20, -1, 0},
      {"two modes draw nothing", DRAW_FILL | DRAW_TINT, -1, 0},
      {"alpha flag without a plane copies", DRAW_ALPHA, -1, 1},
      {"alpha flag without a plane keeps the given alpha", DRAW_ALPHA | DRAW_BLEND, 50, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two-pixel sprite lands on pixels 1 and 2 of four, so pixels 0 and 3 show whether a mode
    // writes outside the sprite.
    MakeTarget(0, 4, 1, kGrey);
    MakeSprite(9, {{kSrc, kSrc}});
    DrawSprite(9, 1, 0, c.flags, colour, c.alpha);
    // The order must match the numbers used in the expect field, which indexes this array.
    const uint16_t expected[] = {kGrey, kSrc, colour, half};
    EXPECT_EQ(At(0, 0, 0), kGrey);
    EXPECT_EQ(At(0, 1, 0), expected[c.expect]);
    EXPECT_EQ(At(0, 2, 0), expected[c.expect]);
    EXPECT_EQ(At(0, 3, 0), kGrey);
  }
}

TEST_F(DrawTest, FiftyPercentShortcut) {
  MakeTarget(0, 2, 1, 0x0000);
  MakeSprite(9, {{0xFFFF, 0xFFFF}});
  DrawSprite(9, 0, 0, DRAW_BLEND, 0, 50);
  EXPECT_EQ(At(0, 0, 0), 0x7BEF);
  SelectSpritePixelFormat(PIXEL_FORMAT_555);
  MakeTarget(0, 2, 1, 0x0000);
  MakeSprite(9, {{0x7FFF, 0x7FFF}});
  // 52 is the upper end of the shortcut. The ordinary weights would be 132 and 123, giving 248 *
  // 123 >> 8 = 119, or 14 in five bits; the expected 0x3DEF holds 15 in each channel.
  DrawSprite(9, 0, 0, DRAW_BLEND, 0, 52);
  EXPECT_EQ(At(0, 0, 0), 0x3DEF);
}

TEST_F(DrawTest, TintAndTintedCopyArithmetic) {
  const uint16_t colour = PackRgb(40, 200, 90);
  MakeTarget(0, 1, 1, kGrey);
  MakeSprite(9, {{kSrc}});
  DrawSprite(9, 0, 0, DRAW_TINT, colour, 30);
  const uint32_t a = 76;  // trunc(30 * 2.55)
  // Alpha is the target's share in a tint, so the colour gets the remaining 179. Both 30 here and
  // the 20 below lie outside 48 to 52, where the half-and-half shortcut would apply.
  EXPECT_EQ(At(0, 0, 0), Mix(colour, 255 - a, kGrey, a));

  // Tinted copy: alpha is the tint strength, so 80 tints with weight 20.
  DrawSprite(9, 0, 0, DRAW_TINTED_COPY, colour, 80);
  const uint32_t a2 = 51;  // trunc(20 * 2.55)
  // The sprite's pixel takes the target's place in the mix, so the result left by the tint above
  // has no effect and the target is not rebuilt.
  EXPECT_EQ(At(0, 0, 0), Mix(colour, 255 - a2, kSrc, a2));
}

TEST_F(DrawTest, FillRectTintKeepsTheScale) {
  // Alpha 0: a = 0, the colour alone scaled by 255/256.
  MakeTarget(0, 3, 3, 0x0000);
  FillRect(0, 0, 2, 2, 0xFFFF, DRAW_MODE_TINT, 0);
  // Unlike a sprite tint, which becomes a solid fill at alpha 0, the rectangle still goes through
  // the mix: 248 * 255 >> 8 = 247 and 252 * 255 >> 8 = 251.
  EXPECT_EQ(At(0, 1, 1), PackRgb(247, 251, 247));
  EXPECT_EQ(At(0, 1, 1), Mix(0xFFFF, 255, 0, 0));
  // Alpha 100: a = 254, the colour still adds 1/256.
  MakeTarget(0, 3, 3, 0x0000);
  FillRect(0, 0, 2, 2, 0xFFFF, DRAW_MODE_TINT, 100);
  // White's share is 248 * 1 >> 8, which rounds down to 0, so black stays black.
  EXPECT_EQ(At(0, 1, 1), 0x0000);
  MakeTarget(0, 3, 3, 0xFFFF);
  FillRect(0, 0, 2, 2, 0x0000, DRAW_MODE_TINT, 100);
  // Alpha 100 does not leave the target as it was: 248 * 254 >> 8 = 246 and 252 * 254 >> 8 = 250.
  EXPECT_EQ(At(0, 1, 1), PackRgb(246, 250, 246));
}

TEST_F(DrawTest, FillRectCornersAnyOrderAndClamped) {
  static const struct {
    const char* name;
    int16_t x1, y1, x2, y2;
    int left, top, right, bottom;  // inclusive, or left > right for nothing
  } cases[] = {
      {"in order", 1, 1, 3, 2, 1, 1, 3, 2},         {"reversed", 3, 2, 1, 1, 1, 1, 3, 2},
      {"mixed", 1, 2, 3, 1, 1, 1, 3, 2},            {"clamped", -5, -5, 100, 100, 0, 0, 5, 4},
      {"one pixel", 2, 2, 2, 2, 2, 2, 2, 2},        {"outside", 10, 10, 20, 20, 1, 1, 0, 0},
      {"left of the target", -9, 0, -1, 4, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTarget(0, 6, 5, 0);
    FillRect(c.x1, c.y1, c.x2, c.y2, 0x1111, DRAW_MODE_SOLID, -1);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        // Both corners belong to the rectangle, so (1, 1) to (3, 2) covers 3 x 2 pixels. The cases
        // that draw nothing use left 1 and right 0, which no x satisfies.
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        EXPECT_EQ(At(0, x, y), inside ? 0x1111 : 0) << x << "," << y;
      }
  }
  MakeTarget(0, 6, 5, 0);
  FillRect(0, 0, 5, 4, 0x1111, 8, -1);  // not a fill mode
  EXPECT_EQ(At(0, 0, 0), 0);
}

TEST_F(DrawTest, ClippingAndOrigin) {
  MakeTarget(0, 4, 3, 0);
  // The eight values all differ, so a target pixel tells which sprite pixel reached it.
  MakeSprite(9, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  DrawSprite(9, -2, 0, 0, 0, -1);  // half off the left edge
  EXPECT_EQ(At(0, 0, 0), 3);
  EXPECT_EQ(At(0, 1, 0), 4);
  EXPECT_EQ(At(0, 2, 0), 0);
  // The second row must start at its own third pixel, so the step between sprite rows has to use
  // the full width of 4, not the 2 pixels that are visible.
  EXPECT_EQ(At(0, 0, 1), 7);

  MakeTarget(0, 4, 3, 0);
  DrawSprite(9, 2, 2, 0, 0, -1);  // off the bottom right
  EXPECT_EQ(At(0, 2, 2), 1);
  EXPECT_EQ(At(0, 3, 2), 2);

  MakeTarget(0, 4, 3, 0);
  SpriteAt(9)->originX = -1;  // drawn one pixel to the right
  SpriteAt(9)->originY = 1;   // and one up
  DrawSprite(9, 0, 1, 0, 0, -1);
  EXPECT_EQ(At(0, 1, 0), 1);
  EXPECT_EQ(At(0, 0, 0), 0);

  MakeTarget(0, 4, 3, 0);
  // The origin set above still applies: x = -5 puts the sprite at -4, so its last column falls on
  // -1, just outside the target.
  DrawSprite(9, -5, 0, 0, 0, -1);
  DrawSprite(9, 4, 0, 0, 0, -1);
  DrawSprite(9, 0, -4, 0, 0, -1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Px(0)[i], 0);
}

TEST_F(DrawTest, KeyPixelsAreSkippedUnlessTheSpriteHasNone) {
  SetColourKey(128, 0, 168);
  const uint16_t key = ColourKey();
  MakeTarget(0, 3, 1, kGrey);
  MakeSprite(9, {{kSrc, key, kSrc}});
  DrawSprite(9, 0, 0, 0, 0, -1);
  EXPECT_EQ(At(0, 1, 0), kGrey);
  // The key is looked for in the sprite's pixels even though the colour is what gets written, so
  // the middle pixel keeps the target's grey.
  DrawSprite(9, 0, 0, DRAW_FILL, 0x1234, -1);
  EXPECT_EQ(At(0, 0, 0), 0x1234);
  EXPECT_EQ(At(0, 1, 0), kGrey);
  DrawSprite(9, 0, 0, DRAW_OPAQUE, 0, -1);  // opaque copies the key too
  EXPECT_EQ(At(0, 1, 0), key);
}

TEST_F(DrawTest, AlphaPlaneThresholdsAndFade) {
  const uint16_t white = 0xFFFF;
  MakeTarget(0, 6, 1, 0x0000);
  MakeSprite(9, {{white, white, white, white, white, white}});
  ASSERT_TRUE(SpriteCreateAlpha(9, 6, 1));
  // The values straddle the cutoffs: up to 3 nothing is drawn, 4 to 251 are mixed, and from 252
  // the source is copied exactly.
  const uint8_t alpha[] = {0, 3, 4, 128, 251, 252};
  for (int i = 0; i < 6; ++i) SpriteAt(9)->alpha[i] = alpha[i];

  DrawSprite(9, 0, 0, DRAW_ALPHA, 0, -1);  // default: full strength
  EXPECT_EQ(At(0, 0, 0), 0x0000);
  EXPECT_EQ(At(0, 1, 0), 0x0000);
  EXPECT_EQ(At(0, 2, 0), Mix(white, 4, 0, 251));
  EXPECT_EQ(At(0, 3, 0), Mix(white, 128, 0, 127));
  EXPECT_EQ(At(0, 4, 0), Mix(white, 251, 0, 4));
  EXPECT_EQ(At(0, 5, 0), white);

  // Opacity 50: the fade 127 comes off every alpha value.
  MakeTarget(0, 6, 1, 0x0000);
  DrawSprite(9, 0, 0, DRAW_ALPHA, 0, 50);
  EXPECT_EQ(At(0, 3, 0), 0x0000);  // 128 - 127 = 1
  // 252 - 127 leaves 125, below the copy threshold, so even the strongest pixel is now mixed, with
  // 255 - 125 = 130 for the target.
  EXPECT_EQ(At(0, 5, 0), Mix(white, 125, 0, 130));

  // The colour through the alpha plane, also from an alpha-only sprite.
  MakeTarget(0, 6, 1, 0x0000);
  EXPECT_FALSE(SpriteCreate(9, 6, 1, 0));  // a size without pixels
  ASSERT_TRUE(SpriteCreateAlpha(9, 6, 1));
  // The sprite was created anew, so its new plane has to be filled again before the draw.
  for (int i = 0; i < 6; ++i) SpriteAt(9)->alpha[i] = alpha[i];
  ASSERT_TRUE(SpriteExists(9, DRAW_ALPHA | DRAW_FILL));
  DrawSprite(9, 0, 0, DRAW_ALPHA | DRAW_FILL, 0xF800, -1);
  EXPECT_EQ(At(0, 3, 0), Mix(0xF800, 128, 0, 127));
  EXPECT_EQ(At(0, 5, 0), 0xF800);
}

TEST_F(DrawTest, LinesDrawBothEndsAndClip) {
  // In the x-major case the exact heights at x = 1 and x = 3 are 0.5 and 1.5, and the line takes
  // rows 1 and 2, so these halves go to the higher row.
  static const struct {
    const char* name;
    int16_t x0, y0, x1, y1;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"x-major", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"tie is y-major", 0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
      {"backwards", 3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {"one point", 1, 1, 1, 1, {{1, 1}}},
      {"clipped", -2, 1, 1, 1, {{0, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeTarget(0, 5, 3, 0);
    DrawLine(c.x0, c.y0, c.x1, c.y1, 0x4444, DRAW_MODE_SOLID);
    int lit = 0;
    for (int i = 0; i < 15; ++i) lit += Px(0)[i] == 0x4444;
    // The count together with the check of each listed point proves that no other pixel was lit.
    EXPECT_EQ(lit, int(c.points.size()));
    for (auto [x, y] : c.points) EXPECT_EQ(At(0, x, y), 0x4444) << x << "," << y;
  }
  MakeTarget(0, 5, 3, 0x0000);
  DrawLine(0, 0, 4, 0, 0xFFFF, DRAW_MODE_TINT);
  // DrawLine takes no alpha, and its tint mixes half and half: white over black gives 0x7BEF.
  EXPECT_EQ(At(0, 2, 0), 0x7BEF);
}

TEST_F(DrawTest, NonSixteenBitSpritesDrawNothing) {
  MakeTarget(0, 4, 4, kGrey);
  ASSERT_TRUE(SpriteCreate(9, 4, 4, 24));
  DrawSprite(9, 0, 0, DRAW_OPAQUE, 0, -1);
  EXPECT_EQ(At(0, 0, 0), kGrey);
  ASSERT_TRUE(SpriteCreate(8, 40, 40, 8));
  SetTarget(8);
  // The sprite is replaced by a 16-bit one, so now it is the 8-bit target that has to stop the
  // drawing.
  MakeSprite(9, {{1, 2}});
  DrawSprite(9, 0, 0, 0, 0, -1);
  FillRect(0, 0, 39, 39, 1, DRAW_MODE_SOLID, -1);
  EXPECT_EQ(SpritePixels(8)[0], 0);
}
