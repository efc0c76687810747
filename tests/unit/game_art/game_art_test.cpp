// LoadGameArt on the data the build generates: every sprite with its size,
// the font, the background's recoloured box, the logo, the failure rule.
#include "game/frontend/game_art.h"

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

enum Kind { PICTURE, PICTURE_WITH_ALPHA, ALPHA_ONLY };

struct SpriteCase {
  const char* name;
  uint32_t first, last;
  uint16_t width, height;
  Kind kind;
};

// Sizes as the sheets lay them out; the sheets are drawn so that nothing
// here trims, so every cut keeps its rectangle's size and an origin of (0, 0).
const SpriteCase SPRITES[] = {
    {"footer strip", 1, 1, 300, 18, ALPHA_ONLY},
    {"holding cursor", 2, 2, 48, 48, PICTURE_WITH_ALPHA},
    {"pointer cursor", 5, 5, 48, 48, PICTURE_WITH_ALPHA},
    {"unused badge", 9, 9, 32, 32, PICTURE},
    {"OK spot", 13, 13, 50, 25, PICTURE},
    {"panel", 35, 43, 32, 32, ALPHA_ONLY},
    {"version characters", 53, 64, 7, 11, PICTURE_WITH_ALPHA},
    {"glints", 65, 73, 30, 27, ALPHA_ONLY},
    {"button pieces", 90, 95, 38, 65, PICTURE_WITH_ALPHA},
    {"share icons", 130, 132, 32, 34, PICTURE_WITH_ALPHA},
    {"waiting animation", 135, 137, 22, 22, PICTURE},
    {"row highlight", 140, 140, 40, 56, ALPHA_ONLY},
    {"eggs", 152, 163, 78, 93, PICTURE_WITH_ALPHA},
    {"small eggs", 172, 183, 48, 57, PICTURE_WITH_ALPHA},
    {"refill bar", 191, 191, 74, 14, PICTURE_WITH_ALPHA},
    {"refill segment", 192, 192, 1, 12, PICTURE},
    {"patterns", 193, 208, 78, 93, ALPHA_ONLY},
    {"small patterns", 213, 228, 48, 57, ALPHA_ONLY},
    {"glow", 233, 233, 88, 103, ALPHA_ONLY},
    {"popup characters", 234, 244, 14, 17, ALPHA_ONLY},
    {"unused picture", 250, 250, 240, 150, PICTURE},
    {"nest front", 251, 251, 143, 51, PICTURE_WITH_ALPHA},
    {"menu band", 252, 252, 340, 87, PICTURE},
    {"straw band top", 253, 253, 340, 9, PICTURE_WITH_ALPHA},
    {"straw band", 254, 254, 340, 48, PICTURE},
    {"straw band bottom", 255, 255, 340, 10, PICTURE_WITH_ALPHA},
    {"menu border", 256, 264, 20, 20, ALPHA_ONLY},
    {"sparkles", 265, 276, 60, 56, PICTURE_WITH_ALPHA},
    {"cracks", 290, 294, 64, 48, PICTURE_WITH_ALPHA},
    {"long crack", 295, 295, 64, 67, PICTURE_WITH_ALPHA},
    {"crack marks", 300, 301, 72, 21, ALPHA_ONLY},
    {"source nest marker", 305, 305, 160, 79, PICTURE_WITH_ALPHA},
    {"instruction picture", 306, 306, 380, 420, PICTURE},
    {"instruction panel", 307, 315, 36, 36, PICTURE_WITH_ALPHA},
    {"help picture 1", 317, 317, 155, 99, PICTURE},
    {"help picture 2", 318, 318, 155, 187, PICTURE},
    {"help picture 3", 319, 319, 155, 156, PICTURE},
    {"help picture 4", 320, 320, 340, 47, PICTURE},
    {"row-end arrows", 330, 335, 24, 24, PICTURE_WITH_ALPHA},
    {"row arrows", 336, 341, 14, 14, PICTURE_WITH_ALPHA},
    {"empty cells", 350, 365, 79, 64, PICTURE_WITH_ALPHA},
};

TEST_F(GameArt, CutsEverySpriteAtItsSize) {
  ASSERT_TRUE(LoadGameArt()) << AppStartFailure();
  for (const SpriteCase& c : SPRITES) {
    SCOPED_TRACE(c.name);
    for (uint32_t id = c.first; id <= c.last; ++id) {
      SCOPED_TRACE(id);
      const Sprite* s = SpriteAt(id);
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(SpriteWidth(id), c.width);
      EXPECT_EQ(SpriteHeight(id), c.height);
      EXPECT_EQ(s->originX, 0);
      EXPECT_EQ(s->originY, 0);
      EXPECT_EQ(s->pixels != nullptr, c.kind != ALPHA_ONLY);
      EXPECT_EQ(s->alpha != nullptr, c.kind != PICTURE);
    }
  }
  // The rim pieces lose the rows above the rim, where only key shows; their
  // origin keeps the rim where it was on the background.
  for (uint32_t id = 277; id <= 285; ++id) {
    SCOPED_TRACE(id);
    const Sprite* s = SpriteAt(id);
    ASSERT_NE(s->alpha, nullptr);
    EXPECT_EQ(SpriteWidth(id), 80);
    EXPECT_EQ(s->originX, 0);
    EXPECT_EQ(SpriteHeight(id) - s->originY, 50);
    EXPECT_GT(SpriteHeight(id), 10);
  }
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
  EXPECT_EQ(f->glyphCount, 94);
  EXPECT_EQ(FontLineHeight(), 31);
  // Advances are the cell widths less one: "A" 29, "i" 13, "~" 30.
  EXPECT_EQ(MeasureText("A", 0), 28);
  EXPECT_EQ(MeasureText("i", 0), 12);
  EXPECT_EQ(MeasureText("~", 0), 29);
  // Every glyph is white with an alpha plane that holds some ink.
  for (int i = 0; i < 94; ++i) {
    SCOPED_TRACE(char(33 + i));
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
    for (const char* name : {"graphics.vxp", "desktop.vxp", "font.vxp", "textures.vxp", "logo.vxp"}) {
      if (std::string(name) == missing) continue;
      std::string from = std::string(YS_BUILD_DIR) + "/data/" + name;
      EXPECT_EQ(symlink(from.c_str(), (data + "/" + name).c_str()), 0);
    }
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
  static const SpriteCase focus[] = {
      {"button focus left end", 370, 370, 46, 77, ALPHA_ONLY},
      {"button focus middle", 371, 371, 38, 77, ALPHA_ONLY},
      {"button focus right end", 372, 372, 46, 77, ALPHA_ONLY},
      {"cell focus", 373, 373, 96, 80, ALPHA_ONLY},
      {"nest focus", 374, 374, 180, 96, ALPHA_ONLY},
  };
  for (const SpriteCase& c : focus) {
    SCOPED_TRACE(c.name);
    const Sprite* s = SpriteAt(c.first);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SpriteWidth(c.first), c.width);
    EXPECT_EQ(SpriteHeight(c.first), c.height);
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
