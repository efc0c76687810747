// The game's sprite sheets: loading, cutting, the font and the background.
#include "game/frontend/game_art.h"

#include <cstdio>

#include "engine/app/app_main.h"
#include "engine/app/screen_manager.h"
#include "engine/core/text.h"
#include "engine/graphics/cut_sprite.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"
#include "game/lang/language.h"

namespace {
// Sheets load with flags 16, which selects no depth: the display's own.
constexpr uint8_t SHEET_LOAD_FLAGS = 16;
constexpr uint16_t CUT_RADIUS = 10;

// The sheet table spells the engine's ids and cut flags as numbers of its own.
static_assert(SPRITE_CURSOR_POINTER == CURSOR_POINTER_SPRITE && SPRITE_CURSOR_HOLDING == CURSOR_HOLDING_SPRITE);
static_assert(SHEET_CUT_SOFT_EDGE == CUT_SOFT_EDGE && SHEET_CUT_GLOW == CUT_GLOW);
// The font's cells run as the font builder maps characters to glyphs.
static_assert(GAME_FONT_ASCII_GLYPHS == FONT_ASCII_GLYPHS && GAME_FONT_LATIN1_FIRST == FONT_LATIN1_FIRST &&
              GAME_FONT_GLYPHS <= FONT_GLYPHS_MAX);

// Cuts a colour picture (if any) and then its alpha plane (if any) from the
// same sheet. The black glow colour of every cut is 0 in both pixel formats.
void Cut(uint32_t sheet, const SpriteCut& c) {
  if (HasSpot(c.colour))
    CutSprite(c.id, sheet, uint16_t(c.colour.x), uint16_t(c.colour.y), c.width, c.height, c.colourCut, c.radius,
              Colours().black);
  if (HasSpot(c.alpha))
    CutSprite(c.id, sheet, uint16_t(c.alpha.x), uint16_t(c.alpha.y), c.width, c.height, CUT_MASK, c.radius,
              Colours().black);
}

// Cuts every sprite of the table that lies on sheet from the loaded sprite.
void CutSheet(GameSheet sheet, uint32_t loaded) {
  for (const SpriteGroup& g : GAME_SPRITE_GROUPS)
    if (g.sheet == sheet)
      for (int i = 0; i < g.count; ++i) Cut(loaded, SpriteCutOf(g, i));
}

bool LoadSheet(uint32_t id, GameSheet sheet) {
  const char* path = GAME_SHEET_PATHS[sheet];
  if (LoadImage(id, path, SHEET_LOAD_FLAGS)) return true;
  char reason[128];
  TextFormat(reason, sizeof reason, "the game's art \"%s\" is missing or unreadable", path);
  AppReportStartFailure(reason);
  return false;
}

// The language whose words the pictures carry.
int g_artLanguage = LANGUAGE_ENGLISH;

// Copies a rectangle of the loaded sheet over the background at the score
// board's place, through GAME_TEXTURE_SPRITE (free once the art is cut).
void CopyBoardPatch(uint32_t sheet, int16_t x, int16_t y) {
  if (!CutSprite(GAME_TEXTURE_SPRITE, sheet, uint16_t(x), uint16_t(y), LANGUAGE_BOARD_PATCH_WIDTH,
                 LANGUAGE_BOARD_PATCH_HEIGHT, CUT_NO_TRIM, CUT_RADIUS, Colours().black))
    return;
  const uint32_t target = GetTarget();
  SetTarget(GAME_BACKGROUND_SPRITE);
  DrawSprite(GAME_TEXTURE_SPRITE, LANGUAGE_BOARD_PATCH_X, LANGUAGE_BOARD_PATCH_Y, DRAW_OPAQUE, Colours().white,
             DRAW_ALPHA_DEFAULT);
  SetTarget(target);
  SpriteFree(GAME_TEXTURE_SPRITE);
}

// English: the pictures with words from the graphics sheet and the board
// from the background's own sheet, as LoadGameArt cut them.
bool CutEnglishArt() {
  if (!LoadImage(GAME_SHEET_SPRITE, GAME_SHEET_PATHS[SHEET_GRAPHICS], SHEET_LOAD_FLAGS)) return false;
  for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) Cut(GAME_SHEET_SPRITE, FindSpriteCut(g.first));
  SpriteFree(GAME_SHEET_SPRITE);
  if (!LoadImage(GAME_SHEET_SPRITE, GAME_SHEET_PATHS[SHEET_DESKTOP], SHEET_LOAD_FLAGS)) return false;
  CopyBoardPatch(GAME_SHEET_SPRITE, LANGUAGE_BOARD_PATCH_X, LANGUAGE_BOARD_PATCH_Y);
  SpriteFree(GAME_SHEET_SPRITE);
  return true;
}

bool CutLanguageArt(const char* path) {
  if (!LoadImage(GAME_SHEET_SPRITE, path, SHEET_LOAD_FLAGS)) return false;
  const Sprite* sheet = SpriteAt(GAME_SHEET_SPRITE);
  if (!sheet || sheet->width != LANGUAGE_ART_WIDTH || sheet->height != LANGUAGE_ART_HEIGHT) {
    SpriteFree(GAME_SHEET_SPRITE);
    return false;
  }
  for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) Cut(GAME_SHEET_SPRITE, SpriteCutOf(g, 0));
  CopyBoardPatch(GAME_SHEET_SPRITE, LANGUAGE_BOARD_PATCH_SPOT.x, LANGUAGE_BOARD_PATCH_SPOT.y);
  SpriteFree(GAME_SHEET_SPRITE);
  return true;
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
}  // namespace

bool LoadGameArt() {
  SetColourKey(GAME_KEY_RED, GAME_KEY_GREEN, GAME_KEY_BLUE);
  // The sheets after the first unpack on other processors meanwhile (the
  // largest first, should there be fewer processors than sheets); every way
  // out of here drops what was not taken.
  static const char* const AHEAD[] = {GAME_SHEET_PATHS[SHEET_DESKTOP], GAME_SHEET_PATHS[SHEET_TEXTURES],
                                      GAME_SHEET_PATHS[SHEET_LOGO], GAME_SHEET_PATHS[SHEET_FONT]};
  ImagePrefetch(AHEAD, 4, SHEET_LOAD_FLAGS);
  struct DropUnused {
    ~DropUnused() { ImagePrefetchRelease(); }
  } dropUnused;

  if (!LoadSheet(GAME_SHEET_SPRITE, SHEET_GRAPHICS)) return false;
  SetTarget(SPRITE_SCREEN);
  CutSheet(SHEET_GRAPHICS, GAME_SHEET_SPRITE);
  UsePointerCursor();
  SetUiSprite(UI_SPRITE_CURSOR, CURSOR_POINTER_SPRITE);
  SetUiSprite(UI_SPRITE_BUTTON, SPRITE_BUTTON);
  SetUiSprite(UI_SPRITE_RAISED, SPRITE_RAISED_BUTTON);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_BACKGROUND_SPRITE, SHEET_DESKTOP)) return false;
  SetTarget(GAME_BACKGROUND_SPRITE);
  CutSheet(SHEET_DESKTOP, GAME_BACKGROUND_SPRITE);
  PaintBoardBox();
  SetTarget(SPRITE_SCREEN);

  // The logo is not essential: without it sprite 7 stays empty.
  if (LoadImage(GAME_SHEET_SPRITE, GAME_SHEET_PATHS[SHEET_LOGO], SHEET_LOAD_FLAGS)) {
    uint16_t w = SpriteWidth(GAME_SHEET_SPRITE), h = SpriteHeight(GAME_SHEET_SPRITE) / 2;
    CutSprite(SPRITE_LOGO, GAME_SHEET_SPRITE, 0, 0, w, h, 0, CUT_RADIUS, Colours().black);
    CutSprite(SPRITE_LOGO, GAME_SHEET_SPRITE, 0, h, w, h, CUT_MASK, CUT_RADIUS, Colours().black);
  }

  if (!LoadSheet(GAME_SHEET_SPRITE, SHEET_FONT)) return false;
  BuildFont(GAME_SHEET_SPRITE, GAME_FONT_LEFT, GAME_FONT_TOP, GAME_FONT_CELL_HEIGHT, GAME_FONT_PER_ROW,
            GAME_FONT_WIDTHS);
  SpriteFree(GAME_SHEET_SPRITE);

  if (!LoadSheet(GAME_TEXTURE_SPRITE, SHEET_TEXTURES)) return false;
  CutSheet(SHEET_TEXTURES, GAME_TEXTURE_SPRITE);
  SpriteFree(GAME_TEXTURE_SPRITE);

  SetUiSprite(UI_SPRITE_TRANSITION, int32_t(GAME_TRANSITION_SPRITE));
  g_artLanguage = LANGUAGE_ENGLISH;
  return true;
}

bool UseLanguageArt(int language) {
  if (language < 0 || language >= LANGUAGE_COUNT) language = LANGUAGE_ENGLISH;
  if (language == g_artLanguage) return true;
  const uint32_t target = GetTarget();
  char path[LANGUAGE_FILE_CAPACITY];
  bool cut = false;
  if (language == LANGUAGE_ENGLISH) {
    TextCopy(path, sizeof path, GAME_SHEET_PATHS[SHEET_GRAPHICS]);
    cut = CutEnglishArt();
  } else {
    TextFormat(path, sizeof path, LANGUAGE_ART_PATH, LanguageAt(language).code);
    TextToLower(path);
    cut = CutLanguageArt(path);
  }
  SetTarget(target);
  if (!cut) {
    std::fprintf(stderr, "Yolkshaper: the %s pictures cannot be used: %s is missing or unreadable\n",
                 LanguageAt(language).code, path);
    return false;
  }
  g_artLanguage = language;
  return true;
}
