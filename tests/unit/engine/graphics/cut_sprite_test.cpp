#include "engine/graphics/cut_sprite.h"

#include <cmath>

#include "engine/graphics/draw.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

namespace {

class CutSpriteTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    SetColourKey(128, 0, 168);
    key = ColourKey();
  }
  // A w x h sheet of the key colour in sprite 10.
  void KeySheet(uint16_t w, uint16_t h) {
    ASSERT_TRUE(SpriteCreate(10, w, h, 16));
    SpriteClear(10, key, 0);
  }
  uint16_t key = 0;
};

}  // namespace

TEST_F(CutSpriteTest, TrimmedBorderBecomesTheOrigin) {
  KeySheet(20, 16);
  // A 4 x 3 picture at (8, 6) inside a key border; the cut rectangle starts
  // 3 pixels before it in each direction and ends 3 after.
  for (int y = 6; y < 9; ++y)
    for (int x = 8; x < 12; ++x) Set(10, x, y, uint16_t(x * 16 + y));
  ASSERT_TRUE(SpriteCreate(0, 30, 30, 16));
  SetTarget(0);
  ASSERT_TRUE(CutSprite(11, 10, 5, 3, 10, 9, 0, 10, 0));
  EXPECT_EQ(SpriteWidth(11), 4);
  EXPECT_EQ(SpriteHeight(11), 3);
  EXPECT_EQ(SpriteAt(11)->originX, -3);
  EXPECT_EQ(SpriteAt(11)->originY, -3);
  EXPECT_FALSE(SpriteAt(11)->hasKeyPixels);
  EXPECT_EQ(GetTarget(), 0u);  // the caller's target comes back

  SpriteClear(0, 0, 0);
  DrawSprite(11, 1, 2, 0, 0, -1);
  EXPECT_EQ(At(0, 4, 5), 8 * 16 + 6);
  EXPECT_EQ(At(0, 7, 7), 11 * 16 + 8);
  EXPECT_EQ(At(0, 3, 5), 0);

  // No trimming keeps the rectangle and its key pixels.
  ASSERT_TRUE(CutSprite(12, 10, 5, 3, 10, 9, CUT_NO_TRIM, 10, 0));
  EXPECT_EQ(SpriteWidth(12), 10);
  EXPECT_EQ(SpriteAt(12)->originX, 0);
  EXPECT_TRUE(SpriteAt(12)->hasKeyPixels);
  EXPECT_EQ(At(12, 3, 3), 8 * 16 + 6);
}

TEST_F(CutSpriteTest, TrimToContentEdges) {
  static const struct {
    const char* name;
    std::vector<std::pair<int, int>> content;
    CutRect expected;
  } cases[] = {
      {"one pixel keeps a second row and column", {{3, 2}}, {3, 2, 5, 4}},
      {"two rows and columns", {{2, 1}, {3, 3}}, {2, 1, 4, 4}},
      {"content only in the first row keeps a second row", {{1, 0}, {4, 0}}, {1, 0, 5, 2}},
      {"content only in the first column keeps a second column", {{0, 1}, {0, 3}}, {0, 1, 2, 4}},
      {"empty trims to the bottom-right pixel", {}, {5, 4, 6, 5}},
      {"full stays", {{0, 0}, {5, 4}}, {0, 0, 6, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeySheet(6, 5);
    for (auto [x, y] : c.content) Set(10, x, y, 0x1234);
    CutRect rect{0, 0, 6, 5};
    ASSERT_TRUE(TrimToContent(10, rect));
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
  CutRect outside{2, 2, 7, 5};
  EXPECT_FALSE(TrimToContent(10, outside));
  // The trim works only for a 16-bit or 8-bit logical display.
  SettingsNoteDisplayMode(800, 600, 32, 1);
  CutRect unchanged{0, 0, 6, 5};
  EXPECT_TRUE(TrimToContent(10, unchanged));
  EXPECT_EQ(unchanged.right, 6);
}

TEST_F(CutSpriteTest, MaskBrightnessBecomesAlpha) {
  ASSERT_TRUE(SpriteCreate(10, 8, 2, 16));
  const uint16_t greys[] = {PackRgb(255, 255, 255), PackRgb(0, 0, 0), PackRgb(128, 128, 128), PackRgb(30, 60, 90)};
  for (int i = 0; i < 4; ++i) Set(10, 4 + i, 1, greys[i]);
  for (int i = 0; i < 4; ++i) Set(10, i, 0, 0x1234);
  // The picture from row 0, the mask from the same-sized rectangle of row 1.
  ASSERT_TRUE(CutSprite(11, 10, 0, 0, 4, 1, CUT_NO_TRIM, 10, 0));
  ASSERT_TRUE(CutSprite(11, 10, 4, 1, 4, 1, CUT_MASK | CUT_NO_TRIM, 10, 0));
  ASSERT_NE(SpriteAt(11)->alpha, nullptr);
  const uint8_t* a = SpriteAt(11)->alpha;
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(a[1], 0);
  EXPECT_EQ(a[2], 132);
  EXPECT_EQ(a[3], int((24 + 60 + 88) / 2.9));
  EXPECT_EQ(At(11, 0, 0), 0x1234);  // the picture stays

  // A mask of another size fails and leaves the picture without alpha.
  ASSERT_TRUE(CutSprite(12, 10, 0, 0, 4, 1, CUT_NO_TRIM, 10, 0));
  EXPECT_FALSE(CutSprite(12, 10, 4, 0, 3, 1, CUT_MASK | CUT_NO_TRIM, 10, 0));
  EXPECT_EQ(SpriteAt(12)->alpha, nullptr);

  // A mask for an id that was not cut makes an alpha-only sprite.
  ASSERT_TRUE(CutSprite(13, 10, 4, 1, 4, 1, CUT_MASK | CUT_NO_TRIM, 10, 0));
  EXPECT_EQ(SpritePixels(13), nullptr);
  EXPECT_EQ(SpriteWidth(13), 4);
  EXPECT_TRUE(SpriteExists(13, DRAW_ALPHA | DRAW_FILL));
  MakeTarget(0, 4, 1, 0);
  DrawSprite(13, 0, 0, DRAW_ALPHA | DRAW_FILL, 0xFFFF, -1);
  EXPECT_EQ(At(0, 0, 0), 0xFFFF);
  EXPECT_EQ(At(0, 1, 0), 0x0000);
}

TEST_F(CutSpriteTest, SoftEdgeAndGlow) {
  // One 3 x 3 block of picture in a 9 x 9 key sheet.
  KeySheet(9, 9);
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 6; ++x) Set(10, x, y, 0xFFFF);

  ASSERT_TRUE(CutSprite(11, 10, 0, 0, 9, 9, CUT_SOFT_EDGE | CUT_NO_TRIM, 20, 0));
  const uint8_t* a = SpriteAt(11)->alpha;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[0], 0);          // key pixels get nothing
  EXPECT_EQ(a[3 * 9 + 2], 0);
  // The block's centre sees the 9 block pixels of the 5 x 5 kernel:
  // weight 3 + 8 x 2 plus 5 steps, over 4 steps + 35.
  const float step = 6.0f / 21.0f;
  float total = 4.0f * step;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) total += float(3 - int(std::sqrt(float(dx * dx + dy * dy))));
  float sum = 0.0f;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) {
      if (dx < -1 || dx > 1 || dy < -1 || dy > 1) continue;
      sum += float(3 - int(std::sqrt(float(dx * dx + dy * dy))));
      if (dx == 0 || dy == 0) sum += step;
    }
  EXPECT_EQ(a[4 * 9 + 4], int(256.0f / total * sum));

  // Glow: key pixels next to the shape take the glow colour with some
  // alpha; those more than 2 pixels away keep the key and alpha 0.
  ASSERT_TRUE(CutSprite(12, 10, 0, 0, 9, 9, CUT_GLOW, 10, Colours().black));
  EXPECT_EQ(SpriteWidth(12), 9);  // glow never trims
  const uint8_t* g = SpriteAt(12)->alpha;
  EXPECT_GT(g[4 * 9 + 2], 0);
  EXPECT_LT(g[4 * 9 + 2], 255);
  EXPECT_EQ(At(12, 2, 4), Colours().black);
  EXPECT_EQ(g[4 * 9 + 0], 0);
  EXPECT_EQ(At(12, 0, 4), key);
  EXPECT_GT(g[4 * 9 + 4], 0);
  // A picture pixel with partial alpha is darkened toward the glow colour.
  const uint8_t edge = g[3 * 9 + 3];
  ASSERT_GT(edge, 0);
  ASSERT_LT(edge, 255);
  uint8_t r, gr, b;
  UnpackRgb(At(12, 3, 3), r, gr, b);
  const uint32_t t = (0 * (255 - edge) + 248 * edge) >> 8;
  EXPECT_EQ(r, ((t * (255 - edge) + 248 * edge) >> 8) & 0xF8);
}

TEST_F(CutSpriteTest, RefusedCuts) {
  KeySheet(8, 8);
  Set(10, 2, 2, 0x1234);
  EXPECT_FALSE(CutSprite(11, kCapacity, 0, 0, 4, 4, 0, 10, 0));
  EXPECT_FALSE(CutSprite(kCapacity, 10, 0, 0, 4, 4, 0, 10, 0));
  EXPECT_FALSE(CutSprite(11, 20, 0, 0, 4, 4, 0, 10, 0));  // no pixels
  EXPECT_FALSE(CutSprite(10, 10, 0, 0, 4, 4, 0, 10, 0));  // onto itself
  EXPECT_EQ(At(10, 2, 2), 0x1234);
  EXPECT_FALSE(CutSprite(11, 10, 6, 6, 4, 4, 0, 10, 0));  // partly outside, trimming on
  // Untrimmed, a rectangle past the sheet is copied as far as it reaches and
  // its alpha reads the outside as transparent.
  ASSERT_TRUE(CutSprite(11, 10, 1, 1, 9, 9, CUT_SOFT_EDGE | CUT_NO_TRIM, 20, 0));
  EXPECT_EQ(At(11, 1, 1), 0x1234);
  EXPECT_EQ(SpriteAt(11)->alpha[8 * 9 + 8], 0);
  ASSERT_TRUE(CutSprite(12, 10, 4, 4, 9, 9, CUT_MASK | CUT_NO_TRIM, 20, 0));
  EXPECT_EQ(SpriteAt(12)->alpha[8 * 9 + 8], 0);
}
