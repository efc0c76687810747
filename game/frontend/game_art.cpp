// The game's sprite sheets: loading, cutting, the font and the background.
#include "game/frontend/game_art.h"

#include "engine/app/app_main.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/cut_sprite.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"

namespace {
// Sheets load with flags 16, which selects no depth: the display's own.
constexpr uint8_t SHEET_LOAD_FLAGS = 16;
constexpr uint16_t CUT_RADIUS = 10;

// One cut: a picture (flags 0) or an alpha-only shape.
struct CutEntry {
  uint32_t id;
  uint16_t width, height;
  int16_t colourX, colourY;  // -1: no colour rectangle
  int16_t alphaX, alphaY;    // -1: no alpha rectangle
  uint8_t colourFlags;       // flags of the colour cut
};

// Cuts a colour picture (if any) and then its alpha plane (if any) from the
// same sheet. The black glow colour of every cut is 0 in both pixel formats.
void Cut(uint32_t sheet, const CutEntry& e) {
  if (e.colourX >= 0)
    CutSprite(e.id, sheet, uint16_t(e.colourX), uint16_t(e.colourY), e.width, e.height, e.colourFlags, CUT_RADIUS,
              Colours().black);
  if (e.alphaX >= 0)
    CutSprite(e.id, sheet, uint16_t(e.alphaX), uint16_t(e.alphaY), e.width, e.height, CUT_MASK, CUT_RADIUS,
              Colours().black);
}

bool LoadSheet(uint32_t id, const char* path) {
  if (LoadImage(id, path, SHEET_LOAD_FLAGS)) return true;
  char reason[128];
  TextFormat(reason, sizeof reason, "the game's art \"%s\" is missing or unreadable", path);
  AppReportStartFailure(reason);
  return false;
}

// --- graphics.vxp -------------------------------------------------------------------

void CutGraphics() {
  const uint32_t s = GAME_SHEET_SPRITE;
  Cut(s, {SPRITE_FOOTER, 300, 18, -1, -1, 96, 50, 0});
  Cut(s, {CURSOR_POINTER_SPRITE, 48, 48, 1, 1, -1, -1, CUT_GLOW});
  Cut(s, {CURSOR_HOLDING_SPRITE, 48, 48, 50, 1, -1, -1, CUT_GLOW});
  Cut(s, {SPRITE_SPARE_ICON, 32, 32, 337, 68, -1, -1, 0});
  UsePointerCursor();
  SetUiSprite(UI_SPRITE_CURSOR, CURSOR_POINTER_SPRITE);
  Cut(s, {SPRITE_OK, 50, 25, 340, 0, -1, -1, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {SPRITE_PANEL + uint32_t(3 * r + c), 32, 32, -1, -1, int16_t(365 + 32 * c), int16_t(112 + 32 * r), 0});
  // "V", ".", then the digits 0 to 9.
  for (int k = 0; k < 12; ++k)
    Cut(s, {SPRITE_VERSION_V + uint32_t(k), 7, 11, int16_t(391 + 8 * k), 1, int16_t(391 + 8 * k), 1, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {SPRITE_GLINT + uint32_t(3 * r + c), 30, 27, -1, -1, int16_t(255 + 30 * c), int16_t(208 + 27 * r), 0});
  for (int k = 0; k < 3; ++k) {
    // Standard and raised buttons share their pictures.
    Cut(s, {SPRITE_BUTTON + uint32_t(k), 38, 65, int16_t(437 + 38 * k), 616, int16_t(553 + 38 * k), 616, 0});
    Cut(s, {SPRITE_RAISED_BUTTON + uint32_t(k), 38, 65, int16_t(437 + 38 * k), 616, int16_t(553 + 38 * k), 616, 0});
  }
  // Failed, duplicate, shared.
  for (int k = 0; k < 3; ++k)
    Cut(s, {SPRITE_SHARE_FAILED + uint32_t(k), 32, 34, int16_t(587 + 32 * k), 75, int16_t(587 + 32 * k), 109, 0});
  for (int k = 0; k < 3; ++k) Cut(s, {SPRITE_WAITING + uint32_t(k), 22, 22, 684, int16_t(75 + 22 * k), -1, -1, 0});
  Cut(s, {SPRITE_HIGHLIGHT, 40, 56, -1, -1, 397, 14, 0});
  for (int k = 0; k < EGG_COLOURS; ++k)
    Cut(s, {SPRITE_EGG_SMALL + 1 + uint32_t(k), 48, 57, int16_t(48 + 48 * k), 290, 0, 290, 0});
  Cut(s, {SPRITE_REFILL_FRAME, 74, 14, 111, 274, 34, 274, 0});
  Cut(s, {SPRITE_REFILL_SEGMENT, 1, 12, 109, 276, -1, -1, 0});
  // Small patterns 1 to 14 lie in one row, 15 and 16 elsewhere.
  for (int k = 0; k < 14; ++k) Cut(s, {SPRITE_PATTERN_SMALL + 1 + uint32_t(k), 48, 57, -1, -1, int16_t(48 * k), 509, 0});
  for (int k = 0; k < 2; ++k)
    Cut(s, {SPRITE_PATTERN_SMALL + 15 + uint32_t(k), 48, 57, -1, -1, int16_t(340 + 48 * k), 615, 0});
  Cut(s, {SPRITE_GLOW, 88, 103, -1, -1, 671, 144, 0});
  // "0" to "9" and ":".
  for (int k = 0; k < 11; ++k)
    Cut(s, {SPRITE_POPUP_CHAR + '0' + uint32_t(k), 14, 17, -1, -1, int16_t(201 + 14 * k), 134, 0});
  Cut(s, {SPRITE_SPARE_PICTURE, 240, 150, 495, 163, -1, -1, 0});
  Cut(s, {SPRITE_NEST_FRONT, 143, 51, 345, 238, 488, 238, 0});
  Cut(s, {SPRITE_BAND_UPPER, 340, 87, 0, 567, -1, -1, 0});
  Cut(s, {SPRITE_BAND_LOWER_TOP, 340, 9, 0, 654, 340, 690, 0});
  Cut(s, {SPRITE_BAND_LOWER, 340, 48, 0, 663, -1, -1, 0});
  Cut(s, {SPRITE_BAND_LOWER_BOTTOM, 340, 10, 0, 711, 340, 747, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {SPRITE_BORDER + uint32_t(3 * r + c), 20, 20, -1, -1, int16_t(712 + 20 * c), int16_t(20 * r), 0});
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 6; ++k) {
      int16_t x = int16_t(904 + 60 * j), y = int16_t(56 * k);
      Cut(s, {SPRITE_SPARKLE + uint32_t(6 * j + k), 60, 56, x, y, x, y, 0});
    }
  for (int k = 0; k < 6; ++k) {
    uint16_t h = k == 5 ? 67 : 48;
    Cut(s, {SPRITE_CRACKED + 1 + uint32_t(k), 64, h, 774, int16_t(1 + 49 * k), 839, int16_t(1 + 49 * k), 0});
  }
  Cut(s, {SPRITE_CRACK_MARKS, 72, 21, -1, -1, 0, 487, 0});
  Cut(s, {SPRITE_CRACK_MARKS + 1, 72, 21, -1, -1, 0, 465, 0});
  Cut(s, {SPRITE_SOURCE_MARKER, 160, 79, 85, 348, 85, 428, 0});
  Cut(s, {SPRITE_INSTRUCTIONS, 380, 420, 705, 337, -1, -1, 2});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {SPRITE_PANEL_TILE + uint32_t(3 * r + c), 36, 36, int16_t(246 + 36 * c), int16_t(348 + 36 * r),
              int16_t(355 + 36 * c), int16_t(348 + 36 * r), 0});
  Cut(s, {SPRITE_HELP_PLACE, 155, 99, 705, 353, -1, -1, 0});
  Cut(s, {SPRITE_HELP_LINES, 155, 187, 705, 454, -1, -1, 0});
  Cut(s, {SPRITE_HELP_ROTATE, 155, 156, 464, 348, -1, -1, 0});
  Cut(s, {SPRITE_HELP_LEVELS, 340, 47, 340, 567, -1, -1, 0});
  for (int k = 0; k < 6; ++k)
    Cut(s, {SPRITE_HINT_END + uint32_t(k), 24, 24, int16_t(568 + 24 * k), 0, int16_t(568 + 24 * k), 24, 0});
  for (int k = 0; k < 6; ++k)
    Cut(s, {SPRITE_HINT_MIDDLE + uint32_t(k), 14, 14, int16_t(438 + 14 * k), 14, int16_t(438 + 14 * k), 28, 0});
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 8; ++k)
      Cut(s, {SPRITE_EMPTY_CELL + uint32_t(8 * j + k), 79, 64, int16_t(79 * k), int16_t(757 + 64 * j), 80, 208, 0});
  // The focus: the button outline in three pieces, the cell and the nest.
  Cut(s, {SPRITE_BUTTON_FOCUS, 46, 77, -1, -1, 644, 768, 0});
  Cut(s, {SPRITE_BUTTON_FOCUS + 1, 38, 77, -1, -1, 690, 768, 0});
  Cut(s, {SPRITE_BUTTON_FOCUS + 2, 46, 77, -1, -1, 728, 768, 0});
  Cut(s, {SPRITE_CELL_FOCUS, 96, 80, -1, -1, 472, 60, 0});
  Cut(s, {SPRITE_NEST_FOCUS, 180, 96, -1, -1, 0, 80, 0});
}

// --- desktop.vxp ----------------------------------------------------------------------

void CutFrontPieces() {
  // The nine pieces of the board's rim that stand in front of the bottom-edge
  // cells, soft-edged so that eggs behind them blend in.
  for (int k = 0; k < FRONT_PIECES; ++k) {
    int x = 240 + 59 * k;
    int y = k <= 4 ? 388 + 28 * k : 612 - 28 * k;
    CutSprite(SPRITE_FRONT_PIECE + uint32_t(k), GAME_BACKGROUND_SPRITE, uint16_t(x), uint16_t(y), 80, 50, CUT_SOFT_EDGE, 20,
              Colours().black);
  }
}

void PaintBoardBox() {
  // Inside the box the key showed the background through the rim pieces
  // only; on the background itself it becomes the board's surface.
  Sprite* bg = SpriteAt(GAME_BACKGROUND_SPRITE);
  if (!bg || !bg->pixels || bg->bytesPerPixel != 2) return;
  const uint16_t key = ColourKey();
  const uint16_t surface = MakeColour(GAME_BOARD_RED, GAME_BOARD_GREEN, GAME_BOARD_BLUE);
  uint16_t* px = reinterpret_cast<uint16_t*>(bg->pixels);
  for (int y = GAME_BOARD_BOX_TOP; y <= GAME_BOARD_BOX_BOTTOM && y < bg->height; ++y)
    for (int x = GAME_BOARD_BOX_LEFT; x <= GAME_BOARD_BOX_RIGHT && x < bg->width; ++x) {
      uint16_t& p = px[y * bg->width + x];
      if (p == key) p = surface;
    }
  ScanColourKey(GAME_BACKGROUND_SPRITE);
}

// --- font.vxp ---------------------------------------------------------------------------

const int16_t FONT_PER_ROW[] = {13, 13, 11, 10, 9, 13, 12, 13};
// Cell widths of "!" to "~", ended by 0.
const int16_t FONT_WIDTHS[] = {
    11, 18, 27, 20, 29, 26, 10, 16, 16, 18, 22, 10, 16,  // ! " # $ % & ' ( ) * + , -
    13, 14, 25, 14, 21, 20, 22, 22, 22, 21, 20, 23, 11,  // . / 0-9 :
    13, 16, 20, 16, 18, 28, 29, 25, 24, 26, 21,          // ; < = > ? @ A-E
    21, 28, 25, 11, 15, 25, 20, 29, 26, 29,              // F-O
    24, 29, 24, 18, 21, 24, 25, 29, 23,                  // P-X
    25, 20, 15, 14, 15, 21, 21, 14, 24, 23, 16, 23, 20,  // Y Z [ \ ] ^ _ ` a-e
    16, 23, 23, 13, 13, 23, 11, 28, 23, 20, 24, 24,      // f-q
    16, 15, 19, 22, 21, 29, 21, 21, 19, 16, 9, 16, 30,   // r-z { | } ~
    0,
};
constexpr int16_t FONT_GLYPH_HEIGHT = 31;
}  // namespace

bool LoadGameArt() {
  SetColourKey(GAME_KEY_RED, GAME_KEY_GREEN, GAME_KEY_BLUE);
  // The sheets after the first unpack on other processors meanwhile (the
  // largest first, should there be fewer processors than sheets); every way
  // out of here drops what was not taken.
  static const char* const AHEAD[] = {"data/desktop.vxp", "data/textures.vxp", "data/logo.vxp", "data/font.vxp"};
  ImagePrefetch(AHEAD, 4, SHEET_LOAD_FLAGS);
  struct DropUnused {
    ~DropUnused() { ImagePrefetchRelease(); }
  } dropUnused;

  if (!LoadSheet(GAME_SHEET_SPRITE, "data/graphics.vxp")) return false;
  SetTarget(SPRITE_SCREEN);
  CutGraphics();
  SetUiSprite(UI_SPRITE_BUTTON, SPRITE_BUTTON);
  SetUiSprite(UI_SPRITE_RAISED, SPRITE_RAISED_BUTTON);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_BACKGROUND_SPRITE, "data/desktop.vxp")) return false;
  SetTarget(GAME_BACKGROUND_SPRITE);
  CutFrontPieces();
  PaintBoardBox();
  SetTarget(SPRITE_SCREEN);

  // The logo is not essential: without it sprite 7 stays empty.
  if (LoadImage(GAME_SHEET_SPRITE, "data/logo.vxp", SHEET_LOAD_FLAGS)) {
    uint16_t w = SpriteWidth(GAME_SHEET_SPRITE), h = SpriteHeight(GAME_SHEET_SPRITE) / 2;
    CutSprite(SPRITE_LOGO, GAME_SHEET_SPRITE, 0, 0, w, h, 0, CUT_RADIUS, Colours().black);
    CutSprite(SPRITE_LOGO, GAME_SHEET_SPRITE, 0, h, w, h, CUT_MASK, CUT_RADIUS, Colours().black);
  }

  if (!LoadSheet(GAME_SHEET_SPRITE, "data/font.vxp")) return false;
  BuildFont(GAME_SHEET_SPRITE, 1, 1, FONT_GLYPH_HEIGHT, FONT_PER_ROW, FONT_WIDTHS);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_TEXTURE_SPRITE, "data/textures.vxp")) return false;
  for (int k = 0; k < EGG_COLOURS; ++k) {
    const uint32_t id = SPRITE_EGG + 1 + uint32_t(k);
    CutSprite(id, GAME_TEXTURE_SPRITE, uint16_t(78 + 78 * k), 0, 78, 93, 0, CUT_RADIUS, Colours().black);
    CutSprite(id, GAME_TEXTURE_SPRITE, 0, 0, 78, 93, CUT_MASK, CUT_RADIUS, Colours().black);
  }
  for (int k = 0; k < EGG_PATTERNS; ++k)
    CutSprite(SPRITE_PATTERN + 1 + uint32_t(k), GAME_TEXTURE_SPRITE, uint16_t(78 * k), 94, 78, 93, CUT_MASK, CUT_RADIUS,
              Colours().black);
  SpriteFree(GAME_TEXTURE_SPRITE);

  SetUiSprite(UI_SPRITE_TRANSITION, int32_t(GAME_TRANSITION_SPRITE));
  return true;
}
