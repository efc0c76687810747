// The layout of the game's sprite sheets: which file each sheet is, where on
// it every sprite's colour picture and alpha plane lie and how large they
// are, the font's glyph cells, the colour key and the board box of the
// background. The art generator draws into these rectangles and the game
// cuts its sprites from them, so both read this one table.
//
// Plain constants and constexpr functions over them: no engine header and
// nothing to link, so that the build-time generator can include it too.
#pragma once

#include <cstdint>

#include "game/frontend/game_sprites.h"

// --- the sheets ---------------------------------------------------------------------

enum GameSheet : uint8_t {
  SHEET_GRAPHICS,  // cursors, menu pieces, small eggs, cracks, help pictures, cells
  SHEET_DESKTOP,   // the play screen's background, 800 x 600, with the rim pieces
  SHEET_LOGO,      // the logo's colour in the top half, its grey mask in the bottom half
  SHEET_FONT,      // the font's glyph cells, white on black
  SHEET_TEXTURES,  // the full-size eggs and patterns
};
constexpr int GAME_SHEET_COUNT = 5;

// Where the game opens each sheet (relative to the folder that holds
// "data/"); the generator writes the same file names into its data folder.
inline constexpr const char* GAME_SHEET_PATHS[GAME_SHEET_COUNT] = {
    "data/graphics.vxp", "data/desktop.vxp", "data/logo.vxp", "data/font.vxp", "data/textures.vxp",
};

// The colour key of every sheet: (128, 0, 168) is transparent.
constexpr uint8_t GAME_KEY_RED = 128, GAME_KEY_GREEN = 0, GAME_KEY_BLUE = 168;

// The play area's box in the background (inclusive bounds, pixels): the
// only place where the background holds key pixels. They show eggs through
// the rim pieces cut from there; the game then paints them with the board's
// surface on the background itself.
constexpr int GAME_BOARD_BOX_LEFT = 244, GAME_BOARD_BOX_RIGHT = 785;
constexpr int GAME_BOARD_BOX_TOP = 387, GAME_BOARD_BOX_BOTTOM = 527;

// --- the sprites cut from the sheets ------------------------------------------------

// The top left corner of a rectangle on a sheet, in pixels; NO_SPOT: none.
struct SheetSpot {
  int16_t x = -1, y = -1;
};
constexpr SheetSpot NO_SPOT = {-1, -1};
constexpr bool HasSpot(SheetSpot s) { return s.x >= 0; }

// The engine's cut flags for a colour picture, as numbers so that this
// header stands alone (game_art.cpp checks them against the engine's).
constexpr uint8_t SHEET_CUT_TRIMMED = 0x00;    // the picture trimmed of its key border
constexpr uint8_t SHEET_CUT_SOFT_EDGE = 0x08;  // alpha from the picture's shape, soft at its edge
constexpr uint8_t SHEET_CUT_GLOW = 0x10;       // untrimmed, a glow around the shape
constexpr uint8_t SHEET_CUT_RADIUS = 10;       // pixels of soft edge or glow, unless a group says otherwise

// A group of sprites of one size with consecutive ids, laid out on their
// sheet in rows: sprite i of the group (id first + i) is column i % perRow
// of row i / perRow, its rectangles moved by column * step + row * rowStep
// from the first sprite's.
//
// A sprite with a colour rectangle is cut from it as a picture (colourCut);
// one with an alpha rectangle then takes its alpha plane from the grey of
// that rectangle on the same sheet (0 black: clear, 255 white: opaque); one
// with only an alpha rectangle is an alpha-only shape the game fills with a
// colour.
struct SpriteGroup {
  uint32_t first = 0;                     // id of the group's first sprite
  uint8_t count = 1;                      // sprites in the group
  uint8_t perRow = 0;                     // sprites in a row; 0: all in one row
  GameSheet sheet = SHEET_GRAPHICS;
  uint16_t width = 0, height = 0;         // of each sprite's rectangles, pixels
  SheetSpot colour = NO_SPOT;             // the first sprite's colour picture, or none
  SheetSpot alpha = NO_SPOT;              // the first sprite's alpha plane, or none
  SheetSpot step = {0, 0};                // from a sprite to the next in its row
  SheetSpot rowStep = {0, 0};             // from a row to the next
  bool sharedAlpha = false;               // every sprite takes the first one's alpha plane
  uint8_t colourCut = SHEET_CUT_TRIMMED;  // engine cut flags of the colour picture
  uint8_t radius = SHEET_CUT_RADIUS;      // of its soft edge or glow, pixels
};

// In the order the game cuts them.
inline constexpr SpriteGroup GAME_SPRITE_GROUPS[] = {
    // --- graphics.vxp
    {.first = SPRITE_FOOTER, .width = 300, .height = 18, .alpha = {96, 50}},
    {.first = SPRITE_CURSOR_POINTER, .width = 48, .height = 48, .colour = {1, 1}, .colourCut = SHEET_CUT_GLOW},
    {.first = SPRITE_CURSOR_HOLDING, .width = 48, .height = 48, .colour = {50, 1}, .colourCut = SHEET_CUT_GLOW},
    {.first = SPRITE_SPARE_ICON, .width = 32, .height = 32, .colour = {337, 68}},
    {.first = SPRITE_OK, .width = 50, .height = 25, .colour = {340, 0}},
    {.first = SPRITE_PANEL, .count = 9, .perRow = 3, .width = 32, .height = 32, .alpha = {365, 112},
     .step = {32, 0}, .rowStep = {0, 32}},
    // "V", ".", then the digits 0 to 9; picture and alpha from one rectangle.
    {.first = SPRITE_VERSION_V, .count = 12, .width = 7, .height = 11, .colour = {391, 1}, .alpha = {391, 1},
     .step = {8, 0}},
    {.first = SPRITE_GLINT, .count = 9, .perRow = 3, .width = 30, .height = 27, .alpha = {255, 208},
     .step = {30, 0}, .rowStep = {0, 27}},
    // Standard and raised buttons share their pictures: left end, middle, right end.
    {.first = SPRITE_BUTTON, .count = 3, .width = 38, .height = 65, .colour = {437, 616}, .alpha = {553, 616},
     .step = {38, 0}},
    {.first = SPRITE_RAISED_BUTTON, .count = 3, .width = 38, .height = 65, .colour = {437, 616},
     .alpha = {553, 616}, .step = {38, 0}},
    // Failed, duplicate, shared.
    {.first = SPRITE_SHARE_FAILED, .count = 3, .width = 32, .height = 34, .colour = {587, 75}, .alpha = {587, 109},
     .step = {32, 0}},
    {.first = SPRITE_WAITING, .count = 3, .width = 22, .height = 22, .colour = {684, 75}, .step = {0, 22}},
    {.first = SPRITE_HIGHLIGHT, .width = 40, .height = 56, .alpha = {397, 14}},
    {.first = SPRITE_EGG_SMALL + 1, .count = EGG_COLOURS, .width = 48, .height = 57, .colour = {48, 290},
     .alpha = {0, 290}, .step = {48, 0}, .sharedAlpha = true},
    {.first = SPRITE_REFILL_FRAME, .width = 74, .height = 14, .colour = {111, 274}, .alpha = {34, 274}},
    {.first = SPRITE_REFILL_SEGMENT, .width = 1, .height = 12, .colour = {109, 276}},
    // Small patterns 1 to 14 lie in one row, 15 and 16 elsewhere.
    {.first = SPRITE_PATTERN_SMALL + 1, .count = 14, .width = 48, .height = 57, .alpha = {0, 509}, .step = {48, 0}},
    {.first = SPRITE_PATTERN_SMALL + 15, .count = 2, .width = 48, .height = 57, .alpha = {340, 615},
     .step = {48, 0}},
    {.first = SPRITE_GLOW, .width = 88, .height = 103, .alpha = {671, 144}},
    // "0" to "9" and ":".
    {.first = SPRITE_POPUP_CHAR + '0', .count = 11, .width = 14, .height = 17, .alpha = {201, 134},
     .step = {14, 0}},
    {.first = SPRITE_SPARE_PICTURE, .width = 240, .height = 150, .colour = {495, 163}},
    {.first = SPRITE_NEST_FRONT, .width = 143, .height = 51, .colour = {345, 238}, .alpha = {488, 238}},
    {.first = SPRITE_BAND_UPPER, .width = 340, .height = 87, .colour = {0, 567}},
    {.first = SPRITE_BAND_LOWER_TOP, .width = 340, .height = 9, .colour = {0, 654}, .alpha = {340, 690}},
    {.first = SPRITE_BAND_LOWER, .width = 340, .height = 48, .colour = {0, 663}},
    {.first = SPRITE_BAND_LOWER_BOTTOM, .width = 340, .height = 10, .colour = {0, 711}, .alpha = {340, 747}},
    {.first = SPRITE_BORDER, .count = 9, .perRow = 3, .width = 20, .height = 20, .alpha = {712, 0},
     .step = {20, 0}, .rowStep = {0, 20}},
    // Two columns of six frames; picture and alpha from one rectangle.
    {.first = SPRITE_SPARKLE, .count = 12, .perRow = 6, .width = 60, .height = 56, .colour = {904, 0},
     .alpha = {904, 0}, .step = {0, 56}, .rowStep = {60, 0}},
    // Cracks 1 to 5, then the longer crack 6 below them.
    {.first = SPRITE_CRACKED + 1, .count = 5, .width = 64, .height = 48, .colour = {774, 1}, .alpha = {839, 1},
     .step = {0, 49}},
    {.first = SPRITE_CRACKED + 6, .width = 64, .height = 67, .colour = {774, 246}, .alpha = {839, 246}},
    {.first = SPRITE_CRACK_MARKS, .width = 72, .height = 21, .alpha = {0, 487}},
    {.first = SPRITE_CRACK_MARKS + 1, .width = 72, .height = 21, .alpha = {0, 465}},
    {.first = SPRITE_SOURCE_MARKER, .width = 160, .height = 79, .colour = {85, 348}, .alpha = {85, 428}},
    // Cut flag 2 has no effect: a trimmed picture like the others.
    {.first = SPRITE_INSTRUCTIONS, .width = 380, .height = 420, .colour = {705, 337}, .colourCut = 2},
    {.first = SPRITE_PANEL_TILE, .count = 9, .perRow = 3, .width = 36, .height = 36, .colour = {246, 348},
     .alpha = {355, 348}, .step = {36, 0}, .rowStep = {0, 36}},
    // Help pictures 1 and 2 lie inside the instruction picture.
    {.first = SPRITE_HELP_PLACE, .width = 155, .height = 99, .colour = {705, 353}},
    {.first = SPRITE_HELP_LINES, .width = 155, .height = 187, .colour = {705, 454}},
    {.first = SPRITE_HELP_ROTATE, .width = 155, .height = 156, .colour = {464, 348}},
    {.first = SPRITE_HELP_LEVELS, .width = 340, .height = 47, .colour = {340, 567}},
    {.first = SPRITE_HINT_END, .count = 6, .width = 24, .height = 24, .colour = {568, 0}, .alpha = {568, 24},
     .step = {24, 0}},
    {.first = SPRITE_HINT_MIDDLE, .count = 6, .width = 14, .height = 14, .colour = {438, 14}, .alpha = {438, 28},
     .step = {14, 0}},
    // Two rows of eight cell looks over one mask.
    {.first = SPRITE_EMPTY_CELL, .count = 16, .perRow = 8, .width = 79, .height = 64, .colour = {0, 757},
     .alpha = {80, 208}, .step = {79, 0}, .rowStep = {0, 64}, .sharedAlpha = true},
    // The focus: the button outline in three pieces (one picture on the
    // sheet), the cell and the nest.
    {.first = SPRITE_BUTTON_FOCUS, .width = 46, .height = 77, .alpha = {644, 768}},
    {.first = SPRITE_BUTTON_FOCUS + 1, .width = 38, .height = 77, .alpha = {690, 768}},
    {.first = SPRITE_BUTTON_FOCUS + 2, .width = 46, .height = 77, .alpha = {728, 768}},
    {.first = SPRITE_CELL_FOCUS, .width = 96, .height = 80, .alpha = {472, 60}},
    {.first = SPRITE_NEST_FOCUS, .width = 180, .height = 96, .alpha = {0, 80}},
    // A cleared row's reward, in the rows below everything else: the two
    // sizes of figures, the light, the sparks, and the shell pieces (a row
    // of twelve colours per shape over the shape's one mask).
    {.first = SPRITE_CLEAR_FIGURE, .count = CLEAR_FIGURE_COUNT, .width = 28, .height = 38, .colour = {0, 890},
     .alpha = {340, 890}, .step = {28, 0}},
    {.first = SPRITE_CLEAR_FIGURE_LARGE, .count = CLEAR_FIGURE_COUNT, .width = 38, .height = 50,
     .colour = {0, 930}, .alpha = {460, 930}, .step = {38, 0}},
    {.first = SPRITE_CLEAR_FLASH, .width = 140, .height = 110, .alpha = {0, 982}},
    {.first = SPRITE_CLEAR_SPARK, .count = 2, .width = 24, .height = 24, .alpha = {144, 982}, .step = {24, 0}},
    {.first = SPRITE_CLEAR_SHELL + 1, .count = EGG_COLOURS, .width = 20, .height = 20, .colour = {196, 982},
     .alpha = {440, 982}, .step = {20, 0}, .sharedAlpha = true},
    {.first = SPRITE_CLEAR_SHELL + EGG_COLOURS + 1, .count = EGG_COLOURS, .width = 20, .height = 20,
     .colour = {196, 1002}, .alpha = {460, 982}, .step = {20, 0}, .sharedAlpha = true},
    {.first = SPRITE_CLEAR_SHELL + 2 * EGG_COLOURS + 1, .count = EGG_COLOURS, .width = 20, .height = 20,
     .colour = {196, 1022}, .alpha = {480, 982}, .step = {20, 0}, .sharedAlpha = true},

    // --- desktop.vxp: the nine pieces of the board's rim that stand in front
    // of the bottom-edge cells, soft-edged so that eggs behind them blend in;
    // they climb along the lower left edge, then fall along the lower right.
    {.first = SPRITE_FRONT_PIECE, .count = 5, .sheet = SHEET_DESKTOP, .width = 80, .height = 50,
     .colour = {240, 388}, .step = {59, 28}, .colourCut = SHEET_CUT_SOFT_EDGE, .radius = 20},
    {.first = SPRITE_FRONT_PIECE + 5, .count = FRONT_PIECES - 5, .sheet = SHEET_DESKTOP, .width = 80,
     .height = 50, .colour = {535, 472}, .step = {59, -28}, .colourCut = SHEET_CUT_SOFT_EDGE, .radius = 20},

    // --- textures.vxp: twelve eggs over one mask, sixteen patterns below.
    {.first = SPRITE_EGG + 1, .count = EGG_COLOURS, .sheet = SHEET_TEXTURES, .width = 78, .height = 93,
     .colour = {78, 0}, .alpha = {0, 0}, .step = {78, 0}, .sharedAlpha = true},
    {.first = SPRITE_PATTERN + 1, .count = EGG_PATTERNS, .sheet = SHEET_TEXTURES, .width = 78, .height = 93,
     .alpha = {0, 94}, .step = {78, 0}},
};
// The logo (sprite 7) is not in the table: it takes the logo sheet's width
// and half its height (truncated), the colour from the top, the alpha from
// the rows just below.

// One sprite of the table: its id and where its rectangles lie.
struct SpriteCut {
  uint32_t id = 0;  // 0: not in the table
  GameSheet sheet = SHEET_GRAPHICS;
  uint16_t width = 0, height = 0;
  SheetSpot colour, alpha;
  uint8_t colourCut = SHEET_CUT_TRIMMED;
  uint8_t radius = SHEET_CUT_RADIUS;
};

// Sprite i (0 to count - 1) of a group.
constexpr SpriteCut SpriteCutOf(const SpriteGroup& g, int i) {
  const int perRow = g.perRow ? g.perRow : g.count;
  const int column = i % perRow, row = i / perRow;
  const int dx = column * g.step.x + row * g.rowStep.x, dy = column * g.step.y + row * g.rowStep.y;
  auto moved = [dx, dy](SheetSpot s) { return HasSpot(s) ? SheetSpot{int16_t(s.x + dx), int16_t(s.y + dy)} : s; };
  return {g.first + uint32_t(i), g.sheet, g.width, g.height, moved(g.colour),
          g.sharedAlpha ? g.alpha : moved(g.alpha), g.colourCut, g.radius};
}

// The table's sprite id, or a SpriteCut with id 0 when the table has none.
constexpr SpriteCut FindSpriteCut(uint32_t id) {
  for (const SpriteGroup& g : GAME_SPRITE_GROUPS)
    if (id >= g.first && id - g.first < g.count) return SpriteCutOf(g, int(id - g.first));
  return {};
}

// No id is cut twice: no two groups share an id.
constexpr bool SpriteGroupsAreDisjoint() {
  for (const SpriteGroup& a : GAME_SPRITE_GROUPS)
    for (const SpriteGroup& b : GAME_SPRITE_GROUPS)
      if (&a != &b && a.first < b.first + b.count && b.first < a.first + a.count) return false;
  return true;
}
static_assert(SpriteGroupsAreDisjoint(), "a sprite id is in two groups of the sheet table");

// --- the pictures with words, per language ----------------------------------------

// A few pictures carry words: the main menu's footer, the instruction
// picture (with help pictures 1 and 2 inside it), help picture 3, the name
// entry's OK spot and the labels of the background's score board. The
// sheets above hold them in English. For every other language the
// generator draws the same pictures with that language's words (from its
// catalog) into a sheet of their own, "data/art-ll.vxp" (the code of
// po/LINGUAS in small letters, as the engine opens its images:
// "art-pt_br.vxp"), and the game cuts those sprites from it while the
// language is in use: the sprites below, with their rectangles on that
// sheet, and the board's patch, copied over the background.
constexpr const char* LANGUAGE_ART_PATH = "data/art-%s.vxp";  // %s: the language's code, small
constexpr int LANGUAGE_ART_WIDTH = 734, LANGUAGE_ART_HEIGHT = 440;
// Each picture stands where the one left of it on its row is key (or at the
// row's start), as on the sheets above: the loader carries the error of
// its colour rounding along a row and starts afresh after a key pixel, so
// the pictures load into the very pixels they would from those sheets.
inline constexpr SpriteGroup LANGUAGE_ART_GROUPS[] = {
    {.first = SPRITE_INSTRUCTIONS, .width = 380, .height = 420, .colour = {197, 0}, .colourCut = 2},
    // Where the instruction picture holds them, as on the graphics sheet.
    {.first = SPRITE_HELP_PLACE, .width = 155, .height = 99, .colour = {197, 16}},
    {.first = SPRITE_HELP_LINES, .width = 155, .height = 187, .colour = {197, 117}},
    {.first = SPRITE_HELP_ROTATE, .width = 155, .height = 156, .colour = {578, 0}},
    {.first = SPRITE_OK, .width = 50, .height = 25, .colour = {578, 157}},
    {.first = SPRITE_FOOTER, .width = 300, .height = 18, .alpha = {0, 421}},
};
// The score board's labels: this rectangle of the background (the whole
// board and its shadow, from the left edge, so that its rows load as the
// background's do), drawn with the language's labels, lies on the
// language's sheet at LANGUAGE_BOARD_PATCH_SPOT.
constexpr int16_t LANGUAGE_BOARD_PATCH_X = 0, LANGUAGE_BOARD_PATCH_Y = 74;
constexpr int16_t LANGUAGE_BOARD_PATCH_WIDTH = 196, LANGUAGE_BOARD_PATCH_HEIGHT = 202;
constexpr SheetSpot LANGUAGE_BOARD_PATCH_SPOT = {0, 0};

// A language's sprite i, as the graphics sheet's table has it: the same
// size, cut and kind of rectangles.
constexpr bool LanguageArtMatchesSheetTable() {
  for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) {
    const SpriteCut c = FindSpriteCut(g.first);
    if (g.count != 1 || c.id != g.first || c.sheet != SHEET_GRAPHICS || c.width != g.width ||
        c.height != g.height || HasSpot(c.colour) != HasSpot(g.colour) || HasSpot(c.alpha) != HasSpot(g.alpha) ||
        c.colourCut != g.colourCut)
      return false;
    const SheetSpot ends[] = {{int16_t(g.colour.x + g.width), int16_t(g.colour.y + g.height)},
                              {int16_t(g.alpha.x + g.width), int16_t(g.alpha.y + g.height)}};
    for (const SheetSpot& e : ends)
      if (e.x > LANGUAGE_ART_WIDTH || e.y > LANGUAGE_ART_HEIGHT) return false;
  }
  return LANGUAGE_BOARD_PATCH_SPOT.x + LANGUAGE_BOARD_PATCH_WIDTH <= LANGUAGE_ART_WIDTH &&
         LANGUAGE_BOARD_PATCH_SPOT.y + LANGUAGE_BOARD_PATCH_HEIGHT <= LANGUAGE_ART_HEIGHT &&
         LANGUAGE_BOARD_PATCH_X + LANGUAGE_BOARD_PATCH_WIDTH < GAME_BOARD_BOX_LEFT;
}
static_assert(LanguageArtMatchesSheetTable(), "a language's picture differs from the sheet table's or leaves its sheet");

// --- the font sheet -------------------------------------------------------------------

// Glyph cells of the printable characters of Latin-1: 33 ("!") to 126 ("~")
// and then 161 (inverted "!") to 255 (y with diaeresis), all
// GAME_FONT_CELL_HEIGHT high, laid left to right from (GAME_FONT_LEFT,
// GAME_FONT_TOP) in rows: a row ends after GAME_FONT_PER_ROW[row] cells and
// the next starts at x = GAME_FONT_LEFT one pixel below the last (the
// engine's font builder walks them this way). A glyph advances by its cell
// width less one. The ASCII cells keep the rows and widths they always had;
// the Latin-1 ones follow in rows of their own below them. 160 (no-break
// space) has no glyph and advances like a space. Texts are Latin-1 bytes.
constexpr int GAME_FONT_FIRST_CHARACTER = 33;
constexpr int GAME_FONT_ASCII_GLYPHS = 94;     // 33 to 126
constexpr int GAME_FONT_LATIN1_FIRST = 161;
constexpr int GAME_FONT_LATIN1_GLYPHS = 95;    // 161 to 255
constexpr int GAME_FONT_GLYPHS = GAME_FONT_ASCII_GLYPHS + GAME_FONT_LATIN1_GLYPHS;
constexpr int16_t GAME_FONT_LEFT = 1, GAME_FONT_TOP = 1;
constexpr int16_t GAME_FONT_CELL_HEIGHT = 31;
constexpr int GAME_FONT_ROWS = 17;
inline constexpr int16_t GAME_FONT_PER_ROW[GAME_FONT_ROWS] = {
    13, 13, 11, 10, 9, 13, 12, 13,      // ASCII
    13, 14, 9, 12, 9, 10, 13, 12, 3,    // Latin-1
};
// Cell widths in character order, ended by 0 (the font builder reads up to it).
// An accented letter is as wide as its base letter, so a word measures the
// same with its accents; a mark wider than a narrow letter (the circumflex
// and diaeresis on "i") widens that cell.
inline constexpr int16_t GAME_FONT_WIDTHS[GAME_FONT_GLYPHS + 1] = {
    11, 18, 27, 20, 29, 26, 10, 16, 16, 18, 22, 10, 16,  // ! " # $ % & ' ( ) * + , -
    13, 14, 25, 14, 21, 20, 22, 22, 22, 21, 20, 23, 11,  // . / 0-9 :
    13, 16, 20, 16, 18, 28, 29, 25, 24, 26, 21,          // ; < = > ? @ A-E
    21, 28, 25, 11, 15, 25, 20, 29, 26, 29,              // F-O
    24, 29, 24, 18, 21, 24, 25, 29, 23,                  // P-X
    25, 20, 15, 14, 15, 21, 21, 14, 24, 23, 16, 23, 20,  // Y Z [ \ ] ^ _ ` a-e
    16, 23, 23, 13, 13, 23, 11, 28, 23, 20, 24, 24,      // f-q
    16, 15, 19, 22, 21, 29, 21, 21, 19, 16, 9, 16, 30,   // r-z { | } ~
    11, 16, 20, 20, 25, 9, 18, 16, 29, 17, 17, 20, 16,   // 161-173: inverted !, cent ... not, soft hyphen
    29, 16, 16, 22, 14, 14, 14, 22, 22, 10, 13, 11, 17, 17,  // 174-187: registered ... right guillemet
    28, 28, 28, 18, 29, 29, 29, 29, 29,                  // 188-196: fractions, inverted ?, A grave ... A diaeresis
    29, 31, 24, 21, 21, 21, 21, 11, 11, 15, 15, 26,      // 197-208: A ring, AE, C cedilla, E, I, Eth
    26, 29, 29, 29, 29, 29, 18, 29, 24,                  // 209-217: N tilde, O, times, O slash, U grave
    24, 24, 24, 25, 24, 19, 24, 24, 24, 24,              // 218-227: U, Y acute, Thorn, sharp s, a grave ... a tilde
    24, 24, 31, 16, 20, 20, 20, 20, 13, 13, 14, 15, 20,  // 228-240: a diaeresis, a ring, ae, c cedilla, e, i, eth
    23, 20, 20, 20, 20, 20, 20, 21, 22, 22, 22, 22,      // 241-252: n tilde, o, divide, o slash, u
    21, 24, 21,                                          // 253-255: y acute, thorn, y diaeresis
    0,
};

// The character glyph i draws (i from 0 below GAME_FONT_GLYPHS).
constexpr int GameFontCharacter(int glyph) {
  return glyph < GAME_FONT_ASCII_GLYPHS ? GAME_FONT_FIRST_CHARACTER + glyph
                                        : GAME_FONT_LATIN1_FIRST + glyph - GAME_FONT_ASCII_GLYPHS;
}

constexpr int FontCellsInRows() {
  int cells = 0;
  for (int16_t n : GAME_FONT_PER_ROW) cells += n;
  return cells;
}
static_assert(FontCellsInRows() == GAME_FONT_GLYPHS, "the font's rows hold another number of cells than glyphs");
static_assert(GameFontCharacter(GAME_FONT_GLYPHS - 1) == 255, "the font's glyphs end elsewhere than at 255");
