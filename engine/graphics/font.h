// Bitmap fonts and text drawing.
//
// A font is built once from a font sheet: each glyph cell becomes a white
// sprite whose alpha plane is the brightness of the cell, so glyphs are
// drawn through their alpha. Characters are unsigned bytes (Latin-1); a font
// covers 33 ("!") to 126 ("~") and, when its sheet has the cells, the
// printable upper half from 161 on; every other byte (space, controls, 127
// to 160) has no glyph and advances by half the advance of "A". "|" breaks a
// line in wrapped text.
#pragma once

#include <cstdint>

constexpr int32_t FONT_DEFAULT_CAPACITY = 1;
constexpr int32_t FONT_GLYPH_IDS = 256;        // sprite ids each font owns, from the top of the table down
constexpr int32_t FONT_ADVANCES = 256;         // entries of the advances table
constexpr int32_t TEXT_LINE_CAPACITY = 1024;   // bytes of a wrapped line, terminator included
constexpr uint16_t FONT_ASCII_GLYPHS = 94;     // glyphs 0-93 draw 33 ("!") to 126 ("~")
constexpr uint8_t FONT_LATIN1_FIRST = 161;     // glyph 94 on draws 161 (inverted "!") upward
constexpr uint16_t FONT_GLYPHS_MAX = 189;      // through 255 (y with diaeresis)

struct Font {
  int32_t firstGlyphId = 0;      // sprite id of the glyph of the first character
  uint16_t glyphCount = 0;       // 94, or more when the widths go on past "~" (at most 189)
  uint8_t firstCharacter = 0;    // 33
  int16_t advances[FONT_ADVANCES] = {};  // glyph cell width - 1
  int16_t fixedAdvance = 0;      // 30, for TEXT_FIXED
  int16_t lineHeight = 0;        // the glyph height given when building
  bool loaded = false;
  uint8_t glyphDrawFlags = 0;    // DRAW_ALPHA
};

// Text flags.
constexpr uint8_t TEXT_CENTRE = 0x01;   // centre the line on x (wrapped: on x + column width / 2)
constexpr uint8_t TEXT_FIXED = 0x02;    // every character advances by the fixed advance
constexpr uint8_t TEXT_SHADOW = 0x04;   // a black shadow below and to the right first
constexpr uint8_t TEXT_SOFT = 0x08;     // glyphs through their alpha, default opacity 50
constexpr uint8_t TEXT_TINT = 0x10;     // glyphs drawn as DRAW_TINTED_COPY
constexpr uint8_t TEXT_COLOUR = 0x20;   // glyphs take the colour (DRAW_ALPHA | DRAW_FILL); 0x40 too
constexpr uint8_t TEXT_COLOUR_2 = 0x40;
constexpr uint8_t TEXT_MEASURE = 0x80;  // wrapped text is only measured

// Allocates the font table (called by display start) with every font empty
// and selects font 0. The capacity is reduced so that capacity * 256 glyph
// ids fit the sprite table. False when it exists, there is no sprite table,
// the capacity is not positive or memory runs out.
bool FontTableCreate(int32_t capacity);
void FontTableFree();
int32_t FontCapacity();  // 0 without a table
const Font* CurrentFont();  // null without a table

// Builds the current font from the sheet: glyph i (character 33 + i, and
// from i = 94 on character 161 + i - 94) is cut width[i] pixels wide,
// glyphHeight high, left to right from (x, y); a cell row ends after
// perRow[row] glyphs and the next starts at x, glyphHeight + 1 lower; from a
// perRow value of 0 or less on, each glyph has a cell row of its own (the
// list is not read past it). widths ends with a value of 0 or less, and at
// most 189 are used. A list of 94 or fewer gives the ASCII font.
void BuildFont(uint32_t sheet, uint16_t x, uint16_t y, int16_t glyphHeight, const int16_t* perRow,
               const int16_t* widths);
// Indexes at or above the capacity are ignored.
void SelectFont(int32_t index);
uint16_t MeasureText(const char* text, uint8_t flags);
int16_t FontLineHeight();  // 0 when the current font is not loaded
// One line at (x, y) of the target; a start left of 0 is clipped.
void DrawText(int16_t x, int16_t y, const char* text, uint8_t flags, uint16_t colour, int16_t alpha);
// Text wrapped into a column of columnWidth pixels; returns the height used.
// A word wider than the column stays whole on its own line; a line longer
// than 1023 bytes is cut there.
int16_t DrawTextWrapped(int16_t x, int16_t y, int16_t columnWidth, const char* text, uint8_t flags,
                        uint16_t colour, int16_t alpha);
