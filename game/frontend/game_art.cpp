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
  Cut(s, {1, 300, 18, -1, -1, 96, 50, 0});
  Cut(s, {5, 48, 48, 1, 1, -1, -1, CUT_GLOW});
  Cut(s, {2, 48, 48, 50, 1, -1, -1, CUT_GLOW});
  Cut(s, {9, 32, 32, 337, 68, -1, -1, 0});
  UsePointerCursor();
  SetUiSprite(UI_SPRITE_CURSOR, 5);
  Cut(s, {13, 50, 25, 340, 0, -1, -1, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {uint32_t(35 + 3 * r + c), 32, 32, -1, -1, int16_t(365 + 32 * c), int16_t(112 + 32 * r), 0});
  for (int k = 0; k < 12; ++k) Cut(s, {uint32_t(53 + k), 7, 11, int16_t(391 + 8 * k), 1, int16_t(391 + 8 * k), 1, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {uint32_t(65 + 3 * r + c), 30, 27, -1, -1, int16_t(255 + 30 * c), int16_t(208 + 27 * r), 0});
  for (int k = 0; k < 3; ++k) {
    // Standard and raised buttons share their pictures.
    Cut(s, {uint32_t(90 + k), 38, 65, int16_t(437 + 38 * k), 616, int16_t(553 + 38 * k), 616, 0});
    Cut(s, {uint32_t(93 + k), 38, 65, int16_t(437 + 38 * k), 616, int16_t(553 + 38 * k), 616, 0});
  }
  for (int k = 0; k < 3; ++k) Cut(s, {uint32_t(130 + k), 32, 34, int16_t(587 + 32 * k), 75, int16_t(587 + 32 * k), 109, 0});
  for (int k = 0; k < 3; ++k) Cut(s, {uint32_t(135 + k), 22, 22, 684, int16_t(75 + 22 * k), -1, -1, 0});
  Cut(s, {140, 40, 56, -1, -1, 397, 14, 0});
  for (int k = 0; k < 12; ++k) Cut(s, {uint32_t(172 + k), 48, 57, int16_t(48 + 48 * k), 290, 0, 290, 0});
  Cut(s, {191, 74, 14, 111, 274, 34, 274, 0});
  Cut(s, {192, 1, 12, 109, 276, -1, -1, 0});
  for (int k = 0; k < 14; ++k) Cut(s, {uint32_t(213 + k), 48, 57, -1, -1, int16_t(48 * k), 509, 0});
  for (int k = 0; k < 2; ++k) Cut(s, {uint32_t(227 + k), 48, 57, -1, -1, int16_t(340 + 48 * k), 615, 0});
  Cut(s, {233, 88, 103, -1, -1, 671, 144, 0});
  for (int k = 0; k < 11; ++k) Cut(s, {uint32_t(234 + k), 14, 17, -1, -1, int16_t(201 + 14 * k), 134, 0});
  Cut(s, {250, 240, 150, 495, 163, -1, -1, 0});
  Cut(s, {251, 143, 51, 345, 238, 488, 238, 0});
  Cut(s, {252, 340, 87, 0, 567, -1, -1, 0});
  Cut(s, {253, 340, 9, 0, 654, 340, 690, 0});
  Cut(s, {254, 340, 48, 0, 663, -1, -1, 0});
  Cut(s, {255, 340, 10, 0, 711, 340, 747, 0});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {uint32_t(256 + 3 * r + c), 20, 20, -1, -1, int16_t(712 + 20 * c), int16_t(20 * r), 0});
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 6; ++k) {
      int16_t x = int16_t(904 + 60 * j), y = int16_t(56 * k);
      Cut(s, {uint32_t(265 + 6 * j + k), 60, 56, x, y, x, y, 0});
    }
  for (int k = 0; k < 6; ++k) {
    uint16_t h = k == 5 ? 67 : 48;
    Cut(s, {uint32_t(290 + k), 64, h, 774, int16_t(1 + 49 * k), 839, int16_t(1 + 49 * k), 0});
  }
  Cut(s, {300, 72, 21, -1, -1, 0, 487, 0});
  Cut(s, {301, 72, 21, -1, -1, 0, 465, 0});
  Cut(s, {305, 160, 79, 85, 348, 85, 428, 0});
  Cut(s, {306, 380, 420, 705, 337, -1, -1, 2});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      Cut(s, {uint32_t(307 + 3 * r + c), 36, 36, int16_t(246 + 36 * c), int16_t(348 + 36 * r), int16_t(355 + 36 * c),
              int16_t(348 + 36 * r), 0});
  Cut(s, {317, 155, 99, 705, 353, -1, -1, 0});
  Cut(s, {318, 155, 187, 705, 454, -1, -1, 0});
  Cut(s, {319, 155, 156, 464, 348, -1, -1, 0});
  Cut(s, {320, 340, 47, 340, 567, -1, -1, 0});
  for (int k = 0; k < 6; ++k) Cut(s, {uint32_t(330 + k), 24, 24, int16_t(568 + 24 * k), 0, int16_t(568 + 24 * k), 24, 0});
  for (int k = 0; k < 6; ++k) Cut(s, {uint32_t(336 + k), 14, 14, int16_t(438 + 14 * k), 14, int16_t(438 + 14 * k), 28, 0});
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 8; ++k) Cut(s, {uint32_t(350 + 8 * j + k), 79, 64, int16_t(79 * k), int16_t(757 + 64 * j), 80, 208, 0});
}

// --- desktop.vxp ----------------------------------------------------------------------

void CutFrontPieces() {
  // The nine pieces of the board's rim that stand in front of the bottom-edge
  // cells, soft-edged so that eggs behind them blend in.
  for (int k = 0; k < 9; ++k) {
    int x = 240 + 59 * k;
    int y = k <= 4 ? 388 + 28 * k : 612 - 28 * k;
    CutSprite(uint32_t(277 + k), GAME_BACKGROUND_SPRITE, uint16_t(x), uint16_t(y), 80, 50, CUT_SOFT_EDGE, 20,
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

  if (!LoadSheet(GAME_SHEET_SPRITE, "data/graphics.vxp")) return false;
  SetTarget(SPRITE_SCREEN);
  CutGraphics();
  SetUiSprite(UI_SPRITE_BUTTON, 90);
  SetUiSprite(UI_SPRITE_RAISED, 93);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_BACKGROUND_SPRITE, "data/desktop.vxp")) return false;
  SetTarget(GAME_BACKGROUND_SPRITE);
  CutFrontPieces();
  PaintBoardBox();
  SetTarget(SPRITE_SCREEN);

  // The logo is not essential: without it sprite 7 stays empty.
  if (LoadImage(GAME_SHEET_SPRITE, "data/logo.vxp", SHEET_LOAD_FLAGS)) {
    uint16_t w = SpriteWidth(GAME_SHEET_SPRITE), h = SpriteHeight(GAME_SHEET_SPRITE) / 2;
    CutSprite(7, GAME_SHEET_SPRITE, 0, 0, w, h, 0, CUT_RADIUS, Colours().black);
    CutSprite(7, GAME_SHEET_SPRITE, 0, h, w, h, CUT_MASK, CUT_RADIUS, Colours().black);
  }

  if (!LoadSheet(GAME_SHEET_SPRITE, "data/font.vxp")) return false;
  BuildFont(GAME_SHEET_SPRITE, 1, 1, FONT_GLYPH_HEIGHT, FONT_PER_ROW, FONT_WIDTHS);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_TEXTURE_SPRITE, "data/textures.vxp")) return false;
  for (int k = 0; k < 12; ++k) {
    CutSprite(uint32_t(152 + k), GAME_TEXTURE_SPRITE, uint16_t(78 + 78 * k), 0, 78, 93, 0, CUT_RADIUS,
              Colours().black);
    CutSprite(uint32_t(152 + k), GAME_TEXTURE_SPRITE, 0, 0, 78, 93, CUT_MASK, CUT_RADIUS, Colours().black);
  }
  for (int k = 0; k < 16; ++k)
    CutSprite(uint32_t(193 + k), GAME_TEXTURE_SPRITE, uint16_t(78 * k), 94, 78, 93, CUT_MASK, CUT_RADIUS,
              Colours().black);
  SpriteFree(GAME_TEXTURE_SPRITE);

  SetUiSprite(UI_SPRITE_TRANSITION, int32_t(GAME_TRANSITION_SPRITE));
  return true;
}
