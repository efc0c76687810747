/*
 * Keeps bitmap fonts in one table and turns text into one sprite draw per glyph. Building cuts the
 * cells of a sheet into sprites and records how far each moves the pen; measuring and drawing then
 * map bytes through the same lookup and add up those advances, so both agree on a line's width.
 * Wrapping sits on top: it measures a growing line buffer and hands finished lines to the
 * single-line drawing. Building and text both work on the font selected in g_fonts, so the table
 * must exist and that font be built before text has any width or pixels.
 */
#include "engine/graphics/font.h"

#include <new>

#include "engine/core/engine_settings.h"
#include "engine/graphics/cut_sprite.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/sprite.h"
#include "engine/storage/mem_block.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------
namespace {

struct FontTable {
  Font* fonts = nullptr;  // memory block of capacity records (MEM_KEEP)
  int32_t capacity = 0;
  int32_t current = 0;
};

FontTable g_fonts;

constexpr uint8_t FONT_FIRST_CHARACTER = 33;
constexpr int16_t FONT_FIXED_ADVANCE = 30;

// Indexes without a range check: current starts at 0 and SelectFont accepts only values below the
// capacity.
const Font* LoadedFont() {
  if (!g_fonts.fonts) return nullptr;
  const Font& font = g_fonts.fonts[g_fonts.current];
  return font.loaded ? &font : nullptr;
}

// Index into the glyphs, or -1 for a character without one. The glyphs run
// from the first character through "~", then on from 161.
int32_t GlyphIndex(const Font& font, uint8_t c) {
  // For example "A" (65) gives 65 - 33 = 32 and 161 gives 94, while a space gives -1 and 127 to
  // 160 fall between the two ranges. The glyphCount test below then turns 161 and up into -1 for a
  // font with only the 94 ASCII glyphs.
  const int32_t i = c >= FONT_LATIN1_FIRST ? FONT_ASCII_GLYPHS + int32_t(c) - FONT_LATIN1_FIRST
                    : c <= '~'             ? int32_t(c) - font.firstCharacter
                                           : -1;
  return (i < 0 || i >= font.glyphCount) ? -1 : i;
}

int32_t HalfAdvanceOfA(const Font& font) {
  const int32_t i = GlyphIndex(font, uint8_t('A'));
  return i < 0 ? 0 : font.advances[i] / 2;
}

int32_t Advance(const Font& font, uint8_t c, uint8_t flags) {
  if (flags & TEXT_FIXED) return font.fixedAdvance;
  const int32_t i = GlyphIndex(font, c);
  return i < 0 ? HalfAdvanceOfA(font) : font.advances[i];
}

// Text positions are summed in 32 bits but DrawSprite takes 16; a position that fails this test is
// skipped, as narrowing it would wrap it to the opposite side.
bool FitsInt16(int32_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------
bool FontTableCreate(int32_t capacity) {
  if (g_fonts.fonts || !SpriteTableExists()) return false;
  // With 1000 sprite ids, a request for 4 fonts (1024 ids) is cut to 1000 / 256 = 3.
  if (SpriteCapacity() < capacity * FONT_GLYPH_IDS) capacity = SpriteCapacity() / FONT_GLYPH_IDS;
  if (capacity <= 0) return false;
  void* block = MemAlloc(uint32_t(capacity) * sizeof(Font), MEM_KEEP);
  if (!block) return false;
  g_fonts.fonts = static_cast<Font*>(block);
  // The block is raw storage, so each record is constructed in place; this is what makes loaded
  // start out false.
  for (int32_t i = 0; i < capacity; ++i) new (&g_fonts.fonts[i]) Font();
  g_fonts.capacity = capacity;
  g_fonts.current = 0;
  EngineTableCreated(ENGINE_TABLE_FONTS);
  return true;
}

void FontTableFree() {
  if (!g_fonts.fonts) return;
  MemFree(g_fonts.fonts);
  g_fonts = FontTable();
  EngineTableReleased(ENGINE_TABLE_FONTS);
}

int32_t FontCapacity() { return g_fonts.fonts ? g_fonts.capacity : 0; }
const Font* CurrentFont() { return g_fonts.fonts ? &g_fonts.fonts[g_fonts.current] : nullptr; }

void SelectFont(int32_t index) {
  if (g_fonts.fonts && index >= 0 && index < g_fonts.capacity) g_fonts.current = index;
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------
void BuildFont(uint32_t sheet, uint16_t x0, uint16_t y0, int16_t glyphHeight, const int16_t* perRow,
               const int16_t* widths) {
  if (!g_fonts.fonts || !SpriteExists(sheet, 0) || !widths || glyphHeight <= 0) return;
  Font& font = g_fonts.fonts[g_fonts.current];
  font.loaded = false;
  font.glyphCount = FONT_ASCII_GLYPHS;
  // Blocks of ids are handed out downwards: with 2048 sprites, font 0 owns 1792 to 2047 and font 1
  // owns 1536 to 1791.
  font.firstGlyphId = SpriteCapacity() - FONT_GLYPH_IDS * g_fonts.current - FONT_GLYPH_IDS;
  font.firstCharacter = FONT_FIRST_CHARACTER;
  font.fixedAdvance = FONT_FIXED_ADVANCE;
  font.lineHeight = glyphHeight;
  font.glyphDrawFlags = DRAW_ALPHA;

  const uint32_t remembered = GetTarget();
  SetTarget(sheet);
  int32_t x = x0, y = y0, row = 0, k = 0;
  const uint8_t screenBits = SpriteBitsPerPixel(SPRITE_SCREEN);
  // Glyphs past "~" draw 161 to 255: a longer widths list is cut there.
  int32_t i = 0;
  for (; i < FONT_GLYPHS_MAX && widths[i] > 0; ++i) {
    const int16_t w = widths[i];
    const uint32_t glyph = uint32_t(font.firstGlyphId + i);
    SpriteCreate(glyph, uint16_t(w), uint16_t(glyphHeight), screenBits);
    SpriteClear(glyph, Colours().white, 0);
    // A cell beyond the 16-bit sheet coordinates is not cut, but its glyph sprite and advance are
    // still made, so later glyphs keep their numbers.
    if (x >= 0 && y >= 0 && x <= 0xFFFF && y <= 0xFFFF)
      CutSprite(glyph, sheet, uint16_t(x), uint16_t(y), uint16_t(w), uint16_t(glyphHeight), CUT_MASK, 10,
                Colours().black);
    font.advances[i] = int16_t(w - 1);
    ++k;
    // A glyphs-per-row value of 0 or less holds no glyph after the first:
    // every later glyph starts a cell row of its own. The list is not read
    // past that value. Without a list the row runs on.
    const int32_t rowLength = perRow ? perRow[row] : 0x7FFFFFFF;
    // k already counts the glyph just cut: with a row length of 3, the first two glyphs step right
    // and the third moves to the next cell row.
    if (k < rowLength) {
      x += w;
    } else {
      x = x0;
      y += glyphHeight + 1;
      // row stays on a value of 0 or less, so that entry is reused for all later glyphs and the
      // list is never read beyond it.
      if (rowLength > 0) ++row;
      k = 0;
    }
  }
  if (i > FONT_ASCII_GLYPHS) font.glyphCount = uint16_t(i);
  font.loaded = true;
  SetTarget(remembered);
}

// ---------------------------------------------------------------------------
// Measuring and drawing
// ---------------------------------------------------------------------------
uint16_t MeasureText(const char* text, uint8_t flags) {
  const Font* font = LoadedFont();
  if (!font || !text || !*text) return 0;
  int32_t width = 0;
  for (const char* p = text; *p; ++p) {
    width += Advance(*font, uint8_t(*p), flags);
    // Saturates instead of wrapping, so an overlong line still compares as wider than any column.
    if (width > 0xFFFF) return 0xFFFF;
  }
  return uint16_t(width);
}

int16_t FontLineHeight() {
  const Font* font = LoadedFont();
  return font ? font->lineHeight : int16_t(0);
}

void DrawText(int16_t x16, int16_t y, const char* text, uint8_t flags, uint16_t colour, int16_t alpha) {
  const Font* font = LoadedFont();
  if (!font || !text || !*text) return;
  // Positions are signed: a centred line may start left of the target and
  // is clipped there.
  int32_t x = x16;
  // Measured with the same flags as the draw, so fixed advances centre correctly too; a width of
  // 101 moves the start 50 pixels left.
  if (flags & TEXT_CENTRE) x -= MeasureText(text, flags) / 2;

  uint8_t glyphFlags = font->glyphDrawFlags;
  // Later tests override earlier ones: colour beats tint, and tint beats soft. The default opacity
  // of 50 set for soft text stays in force even when a later flag replaces the draw mode.
  if (flags & TEXT_SOFT) {
    glyphFlags = DRAW_ALPHA;
    if (alpha == DRAW_ALPHA_DEFAULT) alpha = 50;
  }
  if (flags & TEXT_TINT) glyphFlags = DRAW_TINTED_COPY;
  if (flags & (TEXT_COLOUR | TEXT_COLOUR_2)) glyphFlags = DRAW_ALPHA | DRAW_FILL;

  int32_t shadow = 0;
  if (flags & TEXT_SHADOW) {
    const int32_t e = GlyphIndex(*font, uint8_t('e'));
    // An "e" advance of 30 gives 30 / 8 + 1 = 4; an advance of 10 gives 2, which is raised to 3.
    // The offset is therefore nonzero whenever a shadow is wanted, and 0 can mean none.
    shadow = ((e < 0 ? 0 : font->advances[e]) >> 3) + 1;
    if (shadow < 3) shadow = 3;
  }

  for (const char* p = text; *p; ++p) {
    const int32_t i = GlyphIndex(*font, uint8_t(*p));
    if (i < 0) {
      x += (flags & TEXT_FIXED) ? font->fixedAdvance : HalfAdvanceOfA(*font);
      continue;
    }
    const uint32_t glyph = uint32_t(font->firstGlyphId + i);
    if (shadow && FitsInt16(x + shadow) && FitsInt16(int32_t(y) + shadow)) {
      // Glyphs drawn through their alpha get one half-opaque black copy; tinted copies get a stack
      // of tints instead, at offsets 4, 3, 2 and 1 for a shadow of 4.
      if (glyphFlags & DRAW_ALPHA) {
        DrawSprite(glyph, int16_t(x + shadow - 1), int16_t(y + shadow - 1), DRAW_ALPHA | DRAW_FILL,
                   Colours().black, 50);
      } else {
        for (int32_t n = shadow; n >= 1; --n)
          DrawSprite(glyph, int16_t(x + n), int16_t(y + n), DRAW_TINT, Colours().black, 50);
      }
    }
    if (FitsInt16(x)) DrawSprite(glyph, int16_t(x), y, glyphFlags, colour, alpha);
    // The pen moves even when the glyph was skipped as out of range, so text starting far to the
    // left can still come into view. These steps must match Advance, or centring and wrapping
    // would go wrong.
    x += (flags & TEXT_FIXED) ? font->fixedAdvance : font->advances[i];
  }
}

int16_t DrawTextWrapped(int16_t x, int16_t y, int16_t columnWidth, const char* text, uint8_t flags,
                        uint16_t colour, int16_t alpha) {
  const int32_t lineX = (flags & TEXT_CENTRE) ? int32_t(x) + columnWidth / 2 : x;
  int32_t lineY = y;
  if (!text || !*text) return 0;

  char line[TEXT_LINE_CAPACITY];
  int32_t pos = 0;
  bool atEnd = false;
  while (!atEnd) {
    int32_t len = 0;
    for (;;) {
      // A piece: characters up to and including the first space, "|" or the
      // text's end. A full buffer ends the piece (and the line) early.
      const int32_t pieceStartBuf = len, pieceStartText = pos;
      bool forced = false, breakAfter = false;
      for (;;) {
        if (len == TEXT_LINE_CAPACITY - 1) {
          forced = true;
          break;
        }
        const char c = text[pos];
        line[len++] = c;
        if (c == 0) {
          atEnd = true;
          break;
        }
        ++pos;
        if (c == ' ') break;
        if (c == '|') {
          breakAfter = true;
          break;
        }
      }
      // The terminator replaces the space, "|" or end byte just stored, so a trailing space does
      // not count towards the fit. A forced piece stored no such byte and is terminated after its
      // last character.
      const int32_t endIndex = forced ? len : len - 1;
      line[endIndex] = 0;
      // The piece does not fit: cut it off and rewind pos so that the next line reads it again,
      // clearing atEnd in case it held the text's end. The pieceStartBuf test keeps an overwide
      // first word on its line; without it the same word would be rewound forever.
      if (MeasureText(line, flags) > columnWidth && pieceStartBuf > 0) {
        line[pieceStartBuf] = 0;
        pos = pieceStartText;
        atEnd = false;
        break;
      }
      if (atEnd || breakAfter || forced) break;
      // Only a piece ended by a space gets here; the space goes back in before the next word is
      // appended.
      line[endIndex] = ' ';
    }
    if (!(flags & TEXT_MEASURE) && FitsInt16(lineX) && FitsInt16(lineY))
      DrawText(int16_t(lineX), int16_t(lineY), line, flags, colour, alpha);
    lineY += FontLineHeight();
    // Text that stops right after a break gets no extra empty line: "ab|" is one line high, "ab||"
    // two.
    if (!atEnd && text[pos] == 0) atEnd = true;
  }
  const int32_t height = lineY - y;
  return int16_t(height > 32767 ? 32767 : height);
}
