// LoadGameArt on the data the build generates: every sprite with its size,
// the font, the background's recoloured box, the logo, the failure rule.
#include "game/frontend/game_art.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/display_settings.h"
#include "engine/app/screen_manager.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/font.h"
#include "engine/graphics/image_file.h"
#include "engine/graphics/sprite.h"
#include "game/frontend/game_sheets.h"
#include "game/lang/language.h"
#include "game/rules/board_geometry.h"
#include "tests/support/test_support.h"

namespace {

class GameArt : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldFolder_ = cwd;
    FreshEngine();
    Enter(YS_BUILD_DIR);  // "data/" as the build made it
  }
  // An empty sprite table and font table with a screen, as after display start.
  static void FreshEngine() {
    AppResetForTest();
    SpritesResetForTest();
    FontTableFree();
    ScreenManagerResetForTest();
    SetDisplayMode(800, 600, 16, 1);
    SelectSpritePixelFormat(PIXEL_FORMAT_565);
    ASSERT_TRUE(SpriteTableCreate(1200));
    ASSERT_TRUE(FontTableCreate(3));
    ASSERT_TRUE(SpriteCreate(SPRITE_SCREEN, 800, 600, 16));
    SetTarget(SPRITE_SCREEN);
  }
  void TearDown() override {
    Enter(oldFolder_);
    SpritesResetForTest();
    FontTableFree();
    ScreenManagerResetForTest();
    AppResetForTest();
  }
  static void Enter(const std::string& folder) { ASSERT_EQ(chdir(folder.c_str()), 0) << folder; }

 private:
  std::string oldFolder_;
};

// The sheets are drawn so that nothing in the table trims: every cut keeps
// its rectangle's size and an origin of (0, 0). Only the soft-edged rim
// pieces lose the rows above the rim, where only key shows; their origin
// keeps the rim where it was on the background.
TEST_F(GameArt, CutsEverySpriteOfTheTableAtItsSize) {
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  int softEdged = 0;
  for (const SpriteGroup& g : GAME_SPRITE_GROUPS)
    for (int i = 0; i < g.count; ++i) {
      const SpriteCut c = SpriteCutOf(g, i);
      SCOPED_TRACE(c.id);
      const Sprite* s = SpriteAt(c.id);
      ASSERT_NE(s, nullptr);
      const bool shaped = c.colourCut == SHEET_CUT_SOFT_EDGE || c.colourCut == SHEET_CUT_GLOW;
      EXPECT_EQ(s->pixels != nullptr, HasSpot(c.colour));
      EXPECT_EQ(s->alpha != nullptr, HasSpot(c.alpha) || shaped);
      EXPECT_EQ(SpriteWidth(c.id), c.width);
      EXPECT_EQ(s->originX, 0);
      if (c.colourCut == SHEET_CUT_SOFT_EDGE) {
        ++softEdged;
        EXPECT_EQ(SpriteHeight(c.id) - s->originY, c.height);
        EXPECT_GT(SpriteHeight(c.id), 10);
      } else {
        EXPECT_EQ(SpriteHeight(c.id), c.height);
        EXPECT_EQ(s->originY, 0);
      }
    }
  EXPECT_EQ(softEdged, FRONT_PIECES);
  // Sheets 8 and 10 are gone, the background stays, the UI slots are set.
  EXPECT_EQ(SpritePixels(GAME_SHEET_SPRITE), nullptr);
  EXPECT_EQ(SpritePixels(GAME_TEXTURE_SPRITE), nullptr);
  EXPECT_EQ(SpriteWidth(GAME_BACKGROUND_SPRITE), 800);
  EXPECT_EQ(SpriteHeight(GAME_BACKGROUND_SPRITE), 600);
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_TRANSITION], 3);
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_CURSOR], 5);
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_BUTTON], 90);
  EXPECT_EQ(Screens().uiSprites[UI_SPRITE_RAISED], 93);
}

// Looking a sprite up in the table finds its place in its group; ids the
// table does not cut find none.
TEST(GameSheetTable, FindsEachSpriteInItsGroup) {
  static const struct {
    const char* name;
    uint32_t id;
    int16_t colourX, colourY, alphaX, alphaY;
  } cases[] = {
      {"grid: third row, second column", SPRITE_PANEL_TILE + 7, 282, 420, 391, 420},
      {"column-first frames", SPRITE_SPARKLE + 7, 964, 56, 964, 56},
      {"shared alpha", SPRITE_EMPTY_CELL + 9, 79, 821, 80, 208},
      {"falling rim piece", SPRITE_FRONT_PIECE + 8, 712, 388, -1, -1},
      {"alpha only", SPRITE_PATTERN + 16, -1, -1, 1170, 94},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SpriteCut cut = FindSpriteCut(c.id);
    EXPECT_EQ(cut.id, c.id);
    EXPECT_EQ(cut.colour.x, c.colourX);
    EXPECT_EQ(cut.colour.y, c.colourY);
    EXPECT_EQ(cut.alpha.x, c.alphaX);
    EXPECT_EQ(cut.alpha.y, c.alphaY);
  }
  for (uint32_t id : {0u, SPRITE_LOGO, GAME_SHEET_SPRITE, uint32_t(SPRITE_PATTERN + 17), 375u})
    EXPECT_EQ(FindSpriteCut(id).id, 0u) << id;
}

// The rim's pieces are cut from the background exactly where the play
// screen draws them back over the eggs, so the board looks whole.
TEST(GameSheetTable, RimPiecesAreCutWhereTheyAreDrawn) {
  for (int i = 0; i < FRONT_PIECES; ++i) {
    SCOPED_TRACE(i);
    const SpriteCut cut = FindSpriteCut(SPRITE_FRONT_PIECE + uint32_t(i));
    EXPECT_EQ(cut.sheet, SHEET_DESKTOP);
    EXPECT_EQ(cut.colour.x, BoardFrontPiecePoint(i).x);
    EXPECT_EQ(cut.colour.y, BoardFrontPiecePoint(i).y);
  }
}

TEST_F(GameArt, PlainCopiesHoldNoKeyPixels) {
  // Drawn with DRAW_OPAQUE, these must not rely on the colour key.
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  for (uint32_t id : {252u, 254u, 306u, 317u, 318u, 319u}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(SpriteAt(id)->hasKeyPixels);
  }
  // Keyed pictures do use it.
  for (uint32_t id : {13u, 135u, 320u}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(SpriteAt(id)->hasKeyPixels);
  }
}

TEST_F(GameArt, BuildsTheFont) {
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  SelectFont(0);
  const Font* f = CurrentFont();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->loaded);
  EXPECT_EQ(f->glyphCount, GAME_FONT_GLYPHS);
  EXPECT_EQ(FontLineHeight(), 31);
  // Advances are the cell widths less one: "A" 29, "i" 13, "~" 30; an
  // accented letter advances as its letter, the no-break space as a space.
  static const struct {
    const char* text;
    uint16_t width;
  } cases[] = {{"A", 28}, {"i", 12}, {"~", 29}, {"\xc4", 28}, {"\xe9t\xe9", 19 + 18 + 19},
               {"\xa1", 10}, {"\xdf", 18}, {"\xa0", 14}, {"\xff", 20}, {"\x7f\x9f", 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MeasureText(c.text, 0), c.width);
  }
  // Every glyph is white with an alpha plane that holds some ink.
  for (int i = 0; i < GAME_FONT_GLYPHS; ++i) {
    SCOPED_TRACE(GameFontCharacter(i));
    uint32_t id = uint32_t(f->firstGlyphId + i);
    const Sprite* s = SpriteAt(id);
    ASSERT_NE(s->alpha, nullptr);
    EXPECT_EQ(SpriteHeight(id), 31);
    int ink = 0;
    for (int p = 0; p < s->alphaBytes; ++p) ink += s->alpha[p] > 128;
    EXPECT_GT(ink, 2);
  }
}

TEST_F(GameArt, RecoloursOnlyTheBoardBox) {
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  // The raw background beside the one LoadGameArt kept.
  constexpr uint32_t RAW = 20;
  ASSERT_TRUE(LoadImage(RAW, "data/desktop.vxp", 16));
  const uint16_t* raw = reinterpret_cast<const uint16_t*>(SpritePixels(RAW));
  const uint16_t* kept = reinterpret_cast<const uint16_t*>(SpritePixels(GAME_BACKGROUND_SPRITE));
  const uint16_t key = ColourKey();
  const uint16_t board = MakeColour(GAME_BOARD_RED, GAME_BOARD_GREEN, GAME_BOARD_BLUE);
  int keyInBox = 0, keyOutside = 0, wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      int i = y * 800 + x;
      bool inBox = x >= GAME_BOARD_BOX_LEFT && x <= GAME_BOARD_BOX_RIGHT && y >= GAME_BOARD_BOX_TOP &&
                   y <= GAME_BOARD_BOX_BOTTOM;
      if (raw[i] == key) (inBox ? keyInBox : keyOutside) += 1;
      uint16_t expected = (inBox && raw[i] == key) ? board : raw[i];
      wrong += kept[i] != expected;
    }
  EXPECT_GT(keyInBox, 1000);  // the eggs' places behind the rim pieces
  EXPECT_EQ(keyOutside, 0);
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(SpriteAt(GAME_BACKGROUND_SPRITE)->hasKeyPixels);
  // The rim pieces keep the key as transparency: alpha 0 where eggs show.
  int clear = 0;
  for (uint32_t id = 277; id <= 285; ++id) {
    const Sprite* s = SpriteAt(id);
    for (int p = 0; p < s->alphaBytes; ++p) clear += s->alpha[p] == 0;
  }
  EXPECT_GT(clear, 1000);
}

TEST_F(GameArt, CutsTheLogoFromTheTopHalf) {
  ASSERT_TRUE(LoadImage(21, "data/logo.vxp", 16));
  uint16_t w = SpriteWidth(21), h = SpriteHeight(21);
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  EXPECT_EQ(SpriteWidth(7), w);
  EXPECT_EQ(SpriteHeight(7), h / 2);
  EXPECT_NE(SpriteAt(7)->alpha, nullptr);
}

// A data folder with links to the generated files, one of them left out.
class PartialData {
 public:
  explicit PartialData(const char* missing) {
    std::string data = folder.file("data");
    EXPECT_EQ(mkdir(data.c_str(), 0755), 0);
    const std::string built = std::string(YS_BUILD_DIR) + "/data";
    DIR* dir = opendir(built.c_str());
    EXPECT_NE(dir, nullptr);
    for (dirent* e; dir && (e = readdir(dir)) != nullptr;) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || name == missing) continue;
      EXPECT_EQ(symlink((built + "/" + name).c_str(), (data + "/" + name).c_str()), 0);
    }
    if (dir) closedir(dir);
  }
  TempFolder folder;
};

TEST_F(GameArt, FailsWithoutAnEssentialSheet) {
  struct Case {
    const char* missing;
    bool loads;
  } cases[] = {
      {"graphics.vxp", false}, {"desktop.vxp", false}, {"font.vxp", false},
      {"textures.vxp", false}, {"logo.vxp", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    PartialData data(c.missing);
    Enter(data.folder.path());
    FreshEngine();
    EXPECT_EQ(LoadGameArt(), c.loads);
    if (c.loads) {
      EXPECT_EQ(SpriteWidth(7), 0);  // no logo, nothing else missing
      EXPECT_EQ(SpriteWidth(152), 78);
    } else {
      EXPECT_NE(std::string(AppStartFailure()).find(c.missing), std::string::npos) << AppStartFailure();
    }
    Enter(YS_BUILD_DIR);
  }
}

TEST_F(GameArt, OddLogoTakesItsAlphaFromTheRowsJustBelow) {
  // A 6 x 5 logo: two rows of colour, then white and black mask rows, then a
  // grey row that a rounded-up half would wrongly take.
  PartialData data("logo.vxp");
  std::vector<unsigned char> vxp = {'V', 'X', 'P', '1', 0, 0, 0, 6, 0, 5, 24, 0, 0, 0, 0, 90};
  const unsigned char rows[5][3] = {{200, 40, 0}, {200, 40, 0}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
  for (const auto& row : rows)
    for (int x = 0; x < 6; ++x) vxp.insert(vxp.end(), row, row + 3);
  ASSERT_TRUE(WriteBytes(data.folder.file("data/logo.vxp"), vxp));
  Enter(data.folder.path());
  FreshEngine();
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  ASSERT_EQ(SpriteWidth(7), 6);
  ASSERT_EQ(SpriteHeight(7), 2);
  const Sprite* logo = SpriteAt(7);
  ASSERT_NE(logo->alpha, nullptr);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(logo->alpha[x], 255);
    EXPECT_EQ(logo->alpha[6 + x], 0);
  }
  Enter(YS_BUILD_DIR);
}

}  // namespace

namespace {

// The focus of the keyboard and the pads: alpha-only outlines the game
// tints, every one with room for its glow.
TEST_F(GameArt, CutsTheFocusOutlines) {
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  for (uint32_t id : {SPRITE_BUTTON_FOCUS, SPRITE_BUTTON_FOCUS + 1, SPRITE_BUTTON_FOCUS + 2, SPRITE_CELL_FOCUS,
                      SPRITE_NEST_FOCUS}) {
    SCOPED_TRACE(id);
    const SpriteCut c = FindSpriteCut(id);
    ASSERT_EQ(c.id, id);
    EXPECT_FALSE(HasSpot(c.colour));
    const Sprite* s = SpriteAt(id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pixels, nullptr);
    ASSERT_NE(s->alpha, nullptr);
    // Clear at the picture's corner (the glow keeps inside), bright somewhere.
    EXPECT_EQ(s->alpha[0], 0);
    uint8_t brightest = 0;
    for (int i = 0; i < c.width * c.height; ++i) brightest = s->alpha[i] > brightest ? s->alpha[i] : brightest;
    EXPECT_GT(brightest, 200);
  }
}

}  // namespace

namespace {

// A sprite's pixels and alpha plane, to compare one cut with another.
std::vector<uint8_t> Picture(uint32_t id) {
  const Sprite* s = SpriteAt(id);
  std::vector<uint8_t> out;
  if (!s) return out;
  if (s->pixels) out.assign(s->pixels, s->pixels + size_t(s->width) * s->height * s->bytesPerPixel);
  if (s->alpha) out.insert(out.end(), s->alpha, s->alpha + s->alphaBytes);
  out.push_back(uint8_t(s->originX));
  out.push_back(uint8_t(s->originY));
  return out;
}

std::vector<std::vector<uint8_t>> LanguagePictures() {
  std::vector<std::vector<uint8_t>> out;
  for (const SpriteGroup& g : LANGUAGE_ART_GROUPS) out.push_back(Picture(g.first));
  out.push_back(Picture(GAME_BACKGROUND_SPRITE));
  return out;
}

}  // namespace

// Another language's words come from its own sheet, over the same sprites
// and the background's board; English brings the sheets' own back, to the
// pixel; a language without its sheet keeps the pictures in use.
TEST_F(GameArt, TheWordsOfThePicturesFollowTheLanguage) {
  ASSERT_TRUE(LoadGameArt());
  const auto english = LanguagePictures();
  EXPECT_TRUE(UseLanguageArt(LANGUAGE_ENGLISH));  // already English: nothing to do
  EXPECT_TRUE(LanguagePictures() == english);
  const int german = LanguageIndex("de");
  ASSERT_TRUE(UseLanguageArt(german));
  const auto words = LanguagePictures();
  for (size_t k = 0; k < english.size(); ++k) {
    SCOPED_TRACE(k);
    // The OK spot may say "OK" in German too; help picture 1 has no words.
    if (k < std::size(LANGUAGE_ART_GROUPS) &&
        (LANGUAGE_ART_GROUPS[k].first == SPRITE_OK || LANGUAGE_ART_GROUPS[k].first == SPRITE_HELP_PLACE))
      continue;
    EXPECT_TRUE(words[k] != english[k]);
  }
  EXPECT_EQ(SpriteWidth(SPRITE_INSTRUCTIONS), 380);
  EXPECT_EQ(SpriteWidth(SPRITE_FOOTER), 300);
  EXPECT_EQ(GetTarget(), uint32_t(SPRITE_SCREEN));
  ASSERT_TRUE(UseLanguageArt(LanguageIndex("pt_BR")));  // its file in small letters
  ASSERT_TRUE(UseLanguageArt(LANGUAGE_ENGLISH));
  EXPECT_TRUE(LanguagePictures() == english);

  PartialData data("art-fr.vxp");
  Enter(data.folder.path());
  EXPECT_FALSE(UseLanguageArt(LanguageIndex("fr")));
  EXPECT_TRUE(LanguagePictures() == english);
  EXPECT_TRUE(UseLanguageArt(german));
  EXPECT_TRUE(LanguagePictures() == words);
  Enter(YS_BUILD_DIR);
}
