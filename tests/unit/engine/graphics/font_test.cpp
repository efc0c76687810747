#include "engine/graphics/font.h"

#include <string>

#include "engine/graphics/draw.h"
#include "tests/unit/engine/graphics/graphics_test_support.h"

namespace {

constexpr int kGlyphs = 94;
constexpr int16_t kHeight = 8;
constexpr uint16_t kGrey = 0x8410;

// Glyphs are white cells 6 pixels wide ("A" 21, "e" as asked) in two rows
// of 47, so each glyph draws as a full white rectangle.
class FontTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    SetColourKey(128, 0, 168);
    ASSERT_TRUE(FontTableCreate(3));
    MakeTarget(0, 200, 60, kGrey);
  }
  std::vector<int16_t> Widths(int16_t eWidth) {
    std::vector<int16_t> widths(kGlyphs, 6);
    widths['A' - 33] = 21;
    widths['e' - 33] = eWidth;
    widths.push_back(0);
    return widths;
  }
  void Build(int16_t eWidth = 16) {
    const std::vector<int16_t> widths = Widths(eWidth);
    ASSERT_TRUE(SpriteCreate(10, 47 * 25, 2 * kHeight + 1, 16));
    SpriteClear(10, 0xFFFF, 0);
    const int16_t perRow[] = {47, 47};
    BuildFont(10, 0, 0, kHeight, perRow, widths.data());
    SetTarget(0);
  }
  static uint32_t GlyphId(char c) { return uint32_t(kCapacity - 256 + (c - 33)); }
  // Leftmost white pixel of target row y, or -1.
  int LeftmostWhite(int y) {
    for (int x = 0; x < SpriteWidth(0); ++x)
      if (At(0, x, y) == 0xFFFF) return x;
    return -1;
  }
};

}  // namespace

TEST_F(FontTest, TableFitsTheSpriteTable) {
  EXPECT_EQ(FontCapacity(), 2);  // 600 sprites hold two fonts of 256 glyph ids
  EXPECT_FALSE(FontTableCreate(1));
  EXPECT_EQ(MeasureText("A", 0), 0);  // not built yet
  EXPECT_EQ(FontLineHeight(), 0);
  Build();
  EXPECT_EQ(FontLineHeight(), kHeight);
  SelectFont(2);  // at the capacity: ignored
  EXPECT_EQ(FontLineHeight(), kHeight);
  SelectFont(1);
  EXPECT_EQ(FontLineHeight(), 0);
  EXPECT_EQ(MeasureText("A", 0), 0);
}

TEST_F(FontTest, GlyphsAreWhiteWithTheCellAsAlpha) {
  Build();
  const Sprite& glyph = *SpriteAt(GlyphId('A'));
  EXPECT_EQ(glyph.width, 21);
  EXPECT_EQ(glyph.height, kHeight);
  ASSERT_NE(glyph.alpha, nullptr);
  EXPECT_EQ(glyph.alpha[0], 255);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(glyph.pixels)[0], 0xFFFF);
  EXPECT_EQ(CurrentFont()->advances['A' - 33], 20);
  EXPECT_EQ(SpriteWidth(GlyphId('~')), 6);
}

TEST_F(FontTest, Measuring) {
  Build();
  static const struct {
    const char* name;
    const char* text;
    uint8_t flags;
    uint16_t width;
  } cases[] = {
      {"fixed counts the space too", "A A", TEXT_FIXED, 90},
      {"a space is half of A", "A A", 0, 20 + 10 + 20},
      {"characters without a glyph", "\x7f\xe9\x01", 0, 30},
      {"plain letters", "abc", 0, 15},
      {"empty", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasureText(c.text, c.flags), c.width);
  }
}

TEST_F(FontTest, GlyphFlagsAndColours) {
  Build();
  static const struct {
    const char* name;
    uint8_t flags;
    int16_t alpha;
    uint16_t expected;
  } cases[] = {
      {"white through the alpha", 0, -1, 0xFFFF},
      {"colour", TEXT_COLOUR, -1, 0xF800},
      {"colour 0x40", TEXT_COLOUR_2, -1, 0xF800},
      {"colour wins over tint", TEXT_COLOUR | TEXT_TINT, -1, 0xF800},
      {"soft is half opacity", TEXT_SOFT, -1, 0},  // computed below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteClear(0, 0x0000, 0);
    DrawText(10, 10, "!", c.flags, 0xF800, c.alpha);
    uint16_t expected = c.expected;
    if (c.flags == TEXT_SOFT) {
      uint8_t r, g, b;
      UnpackRgb(0xFFFF, r, g, b);
      expected = PackRgb(uint8_t(r * 128 >> 8), uint8_t(g * 128 >> 8), uint8_t(b * 128 >> 8));
    }
    EXPECT_EQ(At(0, 12, 12), expected);
    EXPECT_EQ(At(0, 9, 12), 0x0000);
  }
}

TEST_F(FontTest, ShadowOffsetFollowsTheAdvanceOfE) {
  static const struct {
    int16_t eWidth;
    int offset;
  } cases[] = {{16, 2}, {25, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Build(c.eWidth);
    SpriteClear(0, kGrey, 0);
    DrawText(10, 10, "!", TEXT_SHADOW, 0, -1);
    // The glyph covers (10..15, 10..17); its shadow ends offset further.
    const int right = 15 + c.offset, bottom = 17 + c.offset;
    EXPECT_NE(At(0, right, bottom), kGrey);
    EXPECT_NE(At(0, right, bottom), 0xFFFF);
    EXPECT_EQ(At(0, right + 1, bottom), kGrey);
    EXPECT_EQ(At(0, right, bottom + 1), kGrey);
    EXPECT_EQ(At(0, 12, 12), 0xFFFF);
  }
}

TEST_F(FontTest, CentredTextLeftOfZeroIsClipped) {
  Build();
  // "AAAA" is 80 wide: centred on 10 it starts at -30.
  DrawText(10, 10, "AAAA", TEXT_CENTRE, 0, -1);
  EXPECT_EQ(LeftmostWhite(12), 0);
  EXPECT_EQ(At(0, 50, 12), 0xFFFF);   // the last A covers 30..50
  EXPECT_EQ(At(0, 51, 12), kGrey);
  EXPECT_EQ(At(0, 199, 12), kGrey);
}

TEST_F(FontTest, WrappedText) {
  Build();
  static const struct {
    const char* name;
    const char* text;
    int16_t column;
    int lines;
  } cases[] = {
      {"a forced break", "Game Over|(Player Quit)", 190, 2},
      {"fits on one line", "ab cd", 190, 1},
      {"wraps at the column", "ab cd ef", 30, 2},
      {"a too-wide word stays whole", "ab verylongword cd", 30, 3},
      {"two breaks give an empty line", "a||b", 190, 3},
      {"a break at the end", "ab|", 190, 1},
      {"empty", "", 190, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DrawTextWrapped(0, 0, c.column, c.text, TEXT_MEASURE, 0, -1), c.lines * kHeight);
  }
  // Drawn centred: each line on x + column / 2. "Game Over" is 70 wide,
  // "(Player Quit)" 11 x 5 + 15 + 10 = 80.
  SpriteClear(0, kGrey, 0);
  EXPECT_EQ(DrawTextWrapped(20, 10, 160, "Game Over|(Player Quit)", TEXT_CENTRE, 0, -1), 2 * kHeight);
  EXPECT_EQ(LeftmostWhite(12), 100 - 35);
  EXPECT_EQ(LeftmostWhite(12 + kHeight), 100 - 40);
  EXPECT_EQ(LeftmostWhite(12 + 2 * kHeight), -1);
}

// Widths past "~" give the glyphs of 161 upward; 127 to 160 never have one.
TEST_F(FontTest, Latin1GlyphsFollowTheAscii) {
  std::vector<int16_t> widths = Widths(16);
  widths.pop_back();
  for (int16_t w : {9, 11, 13}) widths.push_back(w);  // 161, 162, 163
  widths.push_back(0);
  ASSERT_TRUE(SpriteCreate(10, 47 * 25, 3 * kHeight + 2, 16));
  SpriteClear(10, 0xFFFF, 0);
  const int16_t perRow[] = {47, 47, 3};
  BuildFont(10, 0, 0, kHeight, perRow, widths.data());
  SetTarget(0);
  EXPECT_EQ(CurrentFont()->glyphCount, 97);
  EXPECT_EQ(SpriteWidth(uint32_t(kCapacity - 256 + 94)), 9);
  static const struct {
    const char* name;
    const char* text;
    uint16_t width;
  } cases[] = {
      {"the first three of Latin-1", "\xa1\xa2\xa3", 8 + 10 + 12},
      {"past the widths list", "\xa4\xff", 20},
      {"delete, C1 controls and the no-break space", "\x7f\x80\x9f\xa0", 40},
      {"ASCII as before", "A~", 20 + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasureText(c.text, 0), c.width);
  }
  DrawText(10, 10, "\xa1", 0, 0, -1);
  EXPECT_EQ(At(0, 18, 12), 0xFFFF);
  EXPECT_EQ(At(0, 19, 12), kGrey);
}

// A glyphs-per-row value of 0 or less starts a new cell row for every
// glyph after it. Each cell row of the sheet has its own brightness, which
// the glyphs keep as their alpha.
TEST_F(FontTest, ARowOfNoGlyphsGivesEachGlyphItsOwnRow) {
  static const uint16_t kRowColours[] = {0xFFFF, kGrey, 0x0000, 0xFFFF, kGrey};
  ASSERT_TRUE(SpriteCreate(10, 30, 5 * (kHeight + 1), 16));
  for (int r = 0; r < 5; ++r)
    for (int y = 0; y <= kHeight; ++y)
      for (int x = 0; x < 30; ++x) Set(10, x, r * (kHeight + 1) + y, kRowColours[r]);
  static const struct {
    const char* name;
    int16_t perRow[2];
  } cases[] = {{"zero", {2, 0}}, {"negative", {2, -3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int16_t widths[] = {6, 6, 6, 6, 6, 0};
    BuildFont(10, 0, 0, kHeight, c.perRow, widths);
    // '!' and '"' share row 0; '#', '$' and '%' take rows 1, 2 and 3.
    const uint8_t white = SpriteAt(GlyphId('!'))->alpha[0];
    const uint8_t grey = SpriteAt(GlyphId('#'))->alpha[0];
    EXPECT_EQ(SpriteAt(GlyphId('"'))->alpha[0], white);
    EXPECT_GT(white, grey);
    EXPECT_GT(grey, 0);
    EXPECT_EQ(SpriteAt(GlyphId('$'))->alpha[0], 0);
    EXPECT_EQ(SpriteAt(GlyphId('%'))->alpha[0], white);
  }
}

TEST_F(FontTest, LongLinesAndWidthListsStayInTheirBuffers) {
  Build();
  const std::string word(2000, 'x');
  EXPECT_EQ(DrawTextWrapped(0, 0, 30000, word.c_str(), TEXT_MEASURE, 0, -1), 2 * kHeight);
  std::string spaced;
  for (int i = 0; i < 1500; ++i) spaced += "x ";
  EXPECT_GT(DrawTextWrapped(0, 0, 30000, spaced.c_str(), 0, 0, -1), 0);

  // Font 1 sits just below font 0; a widths list past 256 entries would
  // cut font 1's glyph 256 over font 0's first glyph. The list is read up
  // to the glyph of 255.
  SelectFont(1);
  std::vector<int16_t> widths(300, 3);
  widths.push_back(0);
  const int16_t perRow[] = {300};
  BuildFont(10, 0, 0, kHeight, perRow, widths.data());
  EXPECT_EQ(CurrentFont()->glyphCount, FONT_GLYPHS_MAX);
  EXPECT_EQ(MeasureText("\xff", 0), 2);
  SelectFont(0);
  EXPECT_EQ(SpriteWidth(GlyphId('!')), 6);
  EXPECT_EQ(MeasureText("!", 0), 5);
}
