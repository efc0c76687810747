#include "game/play/play_draw.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/core/text.h"
#include "engine/graphics/draw.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "game/frontend/game_art.h"
#include "game/frontend/game_sprites.h"
#include "game/play/play_events.h"
#include "game/play/play_look.h"
#include "game/play/play_screen.h"
#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"

namespace {

class ManualClockOs : public OSEnvironment {
 public:
  uint32_t now = 0;
  uint32_t OsClock() override { return now; }
};

// A solid sprite of one colour with an opaque alpha plane.
void MakeSolidSprite(uint32_t id, uint16_t w, uint16_t h, uint16_t colour) {
  ASSERT_TRUE(SpriteCreate(id, w, h, 16));
  SpriteClear(id, colour, 0);
  ASSERT_TRUE(SpriteCreateAlpha(id, w, h));
  std::memset(SpriteAt(id)->alpha, 255, size_t(w) * h);
}

class PlayDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    OsInstall(&clock);
    ClockMarkStart();
    clock.now = 20000;
    SpritesResetForTest();
    ASSERT_TRUE(SpriteTableCreate(1200));
    ASSERT_TRUE(SpriteCreate(SPRITE_SCREEN, 800, 600, 16));
    SetTarget(SPRITE_SCREEN);
    InputResetForTest();
    ScreenManagerResetForTest();
    SetCurrentScreen(SCREEN_PLAY);
    GameStateResetToLoad();
    LookResetToLoad();
    PlayScreenResetForTest();
    PlayDrawResetForTest();
    RandomSeed(5);
    ChooseGameKind(GAME_EASY);
    StartGame(false, ElapsedMs());
    DrainPlayEvents();
  }
  void TearDown() override {
    SpritesResetForTest();
    ScreenManagerResetForTest();
    OsInstall(nullptr);
  }
  // A frame of the board as a screen over the game draws it: the picture
  // between the nests' rules, then sparkles and popups.
  static void DrawBoardFrame() { PlayOverlayFrame(nullptr); }
  // Pixels in the rectangle whose red channel beats green and blue clearly.
  int RedPixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint8_t r, g, b;
        UnpackRgb(GetPixel(int16_t(x), int16_t(y)), r, g, b);
        if (r > g + 40 && r > b + 40) ++n;
      }
    return n;
  }
  ManualClockOs clock;
};

}  // namespace

TEST_F(PlayDraw, PolarPointStartsUpAndTurnsClockwise) {
  static const struct {
    const char* name;
    int32_t cx, cy, r, angle, x, y;
  } cases[] = {
      {"up", 100, 100, 10, 0, 100, 91},     // sin(-89.5 deg) * 10 = -9.9996, truncated
      {"right", 100, 100, 10, 90, 109, 100},
      {"down", 100, 100, 10, 180, 100, 109},
      {"left", 100, 100, 10, 270, 91, 100},
      {"full turn", 0, 0, 12, 360, 0, -11},
      {"zero radius", 5, 6, 0, 45, 5, 6},
      {"negative angle", 0, 0, 100, -90, -99, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenPoint p = PolarPoint(c.cx, c.cy, c.r, c.angle);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(PlayDraw, PopupsLiveFiftyFiveFramesAndSparklesTwentyFour) {
  PlayLook& g = Look();
  AddScorePopup(300, 300, 25);
  AddSparkle(200, 200, SPARKLE_TINTED, 3);
  const int16_t sparkleStart = g.sparkles[0].age;
  int popupFrames = 0, sparkleFrames = 0;
  for (int frame = 0; frame < 100; ++frame) {
    if (g.popups[0].age >= 0) ++popupFrames;
    if (g.sparkles[0].age >= 0) ++sparkleFrames;
    StepPopups();
    StepSparkles();
  }
  EXPECT_EQ(popupFrames, 55);
  EXPECT_EQ(sparkleFrames, 24 - sparkleStart);
  EXPECT_EQ(g.popups[0].age, -1);
  EXPECT_EQ(g.sparkles[0].age, -1);
}

// The game's own art, cut from the build's data (false when it is not there).
bool LoadBuildArt() {
  char old[4096];
  if (!getcwd(old, sizeof old) || chdir(YS_BUILD_DIR) != 0) return false;
  SetDisplayMode(800, 600, 16, 1);
  SelectSpritePixelFormat(PIXEL_FORMAT_565);
  const bool loaded = FontTableCreate(3) && LoadGameArt();
  return chdir(old) == 0 && loaded;
}

// The box around the screen's gold pixels (bright red, green, much less
// blue); width 0 when there are none.
struct Box {
  int left = 800, top = 600, right = -1, bottom = -1;
  int Width() const { return right < left ? 0 : right - left + 1; }
  int Height() const { return bottom < top ? 0 : bottom - top + 1; }
};
Box GoldBox() {
  Box b;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      uint8_t r, g, bl;
      UnpackRgb(GetPixel(int16_t(x), int16_t(y)), r, g, bl);
      if (r < 200 || g < 100 || r - bl < 40) continue;
      b.left = std::min(b.left, x), b.right = std::max(b.right, x);
      b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
    }
  return b;
}

// A row's points show as "+N" in gold figures over its eggs, larger when
// several rows went at once, rising as they fade.
TEST_F(PlayDraw, PopupsShowThePointsInGoldFiguresLargerForSeveralRows) {
  ASSERT_TRUE(LoadBuildArt());
  Box one, several;
  for (int16_t lines : {1, 2}) {
    SCOPED_TRACE(lines);
    Look().popups[0] = {25, 380, 300, 0, 1, lines};
    SpriteClear(SPRITE_SCREEN, Colours().black, 0);
    StepPopups();
    const Box b = GoldBox();
    (lines == 1 ? one : several) = b;
    EXPECT_NEAR((b.left + b.right) / 2, 380 + 24, 4);  // over the row's middle
    EXPECT_NEAR((b.top + b.bottom) / 2, 300 + 23, 4);
    // Thirty frames on the figures stand higher and still show.
    for (int frame = 1; frame < 30; ++frame) StepPopups();
    SpriteClear(SPRITE_SCREEN, Colours().black, 0);
    StepPopups();
    const Box later = GoldBox();
    EXPECT_LT(later.top, b.top - 30);
    EXPECT_GT(later.Width(), 0);
    LookResetToLoad();
  }
  EXPECT_GE(one.Width(), 3 * 18);    // "+", "2", "5", each larger than the old 14 x 17 digits
  EXPECT_GE(one.Height(), 24);
  EXPECT_GT(several.Height(), one.Height() + 6);
  EXPECT_GT(several.Width(), one.Width() + 16);
  FontTableFree();
}

namespace {

// Eggs on every play-area cell of the row U = 0, and of V = 0 too when asked.
void FillRows(bool alsoV0) {
  ResetBoard();
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v) && (u == 0 || (alsoV0 && v == 0))) CellAt(u, v).state = int8_t(CELL_EGG + (u + v) % 12);
}

int LiveParticles() {
  int n = 0;
  for (const ClearParticle& p : Look().clear.particles) n += p.age >= 0;
  return n;
}

}  // namespace

// A cleared row lights up: a light over its eggs, golden and longer for
// several rows at once (14 frames for one row, 20 for several); its pieces
// fall away within 40 frames, and the badge of several rows goes after 64.
TEST_F(PlayDraw, ClearedRowsLightUpForAMomentAndTheirPiecesFallAway) {
  ASSERT_TRUE(LoadBuildArt());
  for (bool several : {false, true}) {
    SCOPED_TRACE(several ? "two rows" : "one row");
    LookResetToLoad();
    Look().hint.on = 0;
    FillRows(several);
    FindAndScoreLines();
    DrainPlayEvents();
    ASSERT_EQ(Look().clear.lines, several ? 2 : 1);
    const ClearBurst burst = Look().clear;
    const int lightFrames = several ? 20 : 14;
    for (int frames : {1, lightFrames - 1, lightFrames, lightFrames + 5}) {
      SCOPED_TRACE(frames);
      for (PlayCell& cell : Game().cells)
        if (cell.removal > 0) cell.removal = int16_t(1 + frames * (cell.placeInLine + 6));
      std::vector<uint16_t> lit, unlit;
      for (bool light : {true, false}) {
        for (int i = 0; i < BOARD_CELLS; ++i) Look().clear.cellLines[i] = light ? burst.cellLines[i] : 0;
        DrawPlayAreaPicture(NestDrops{}, 0, 0, 0, nullptr);
        const uint16_t* screen = reinterpret_cast<const uint16_t*>(SpritePixels(SPRITE_SCREEN));
        (light ? lit : unlit).assign(screen, screen + 800 * 600);
      }
      EXPECT_EQ(lit != unlit, frames < lightFrames);
    }
    for (int frame = 0; frame < 40; ++frame) StepClearBursts();
    EXPECT_EQ(LiveParticles(), 0);
    EXPECT_EQ(Look().clear.badgeAge, several ? 40 : -1);
    for (int frame = 40; frame < 63; ++frame) StepClearBursts();
    EXPECT_EQ(Look().clear.badgeAge >= 0, several);
    StepClearBursts();
    EXPECT_EQ(Look().clear.badgeAge, -1);
  }
  FontTableFree();
}

TEST_F(PlayDraw, HintArrowsMarkTheEmptyCellsOfOneRow) {
  PlayLook& g = Look();
  ASSERT_TRUE(g.hint.on);
  UpdateHint();
  ASSERT_GE(g.hint.cellU, 0);
  ASSERT_TRUE(InPlayArea(g.hint.cellU, g.hint.cellV));
  int arrows = 0, ends = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) {
      const int i = CellIndex(u, v);
      if (g.hint.arrowX[i] == HINT_NO_ARROW) continue;
      ++arrows;
      const bool inRow = (g.hint.direction == 0 && v == g.hint.cellV) ||
                         (g.hint.direction == 1 && u == g.hint.cellU) ||
                         (g.hint.direction == 2 && u - v == g.hint.cellU - g.hint.cellV);
      EXPECT_TRUE(inRow) << u << "," << v;
      if (g.hint.arrowSprite[i] >= 330 && g.hint.arrowSprite[i] <= 335) ++ends;
      else EXPECT_TRUE(g.hint.arrowSprite[i] >= 336 && g.hint.arrowSprite[i] <= 341);
    }
  EXPECT_GE(arrows, 5);  // an empty board: every cell of a row of 5 to 9
  EXPECT_EQ(ends, 2);
  // A placement clears the hint; the next frame chooses again.
  ClearHint();
  UpdateHint();
  EXPECT_GE(g.hint.cellU, 0);
}

TEST_F(PlayDraw, HintGoesOffOnceEveryDirectionWasSeen) {
  PlayLook& g = Look();
  for (uint8_t& seen : g.hint.directionSeen) seen = 1;
  UpdateHint();
  EXPECT_FALSE(g.hint.on);
  for (int i = 0; i < BOARD_CELLS; ++i) EXPECT_EQ(g.hint.arrowX[i], HINT_NO_ARROW);
  // An Easy game switches it back on.
  StartGame(false, ElapsedMs());
  DrainPlayEvents();
  EXPECT_TRUE(g.hint.on);
}

TEST_F(PlayDraw, EggDrawnAtItsCellAndFormationThatFitsNowherePulsesRed) {
  GameState& g = Game();
  const uint16_t white = Colours().white, black = Colours().black;
  MakeSolidSprite(152, 78, 93, white);   // full-size egg of colour 1
  MakeSolidSprite(172, 48, 57, white);   // small egg of colour 1
  Look().hint.on = 0;
  PlayCell& cell = CellAt(4, 4);
  cell.state = CELL_EGG;
  cell.age = 10;
  SpriteClear(SPRITE_SCREEN, black, 0);
  DrawBoardFrame();
  const ScreenPoint o = CellOrigin(4, 4);
  EXPECT_EQ(GetPixel(int16_t(o.x + 39), int16_t(o.y + 46)), white);
  EXPECT_EQ(GetPixel(int16_t(o.x - 2), int16_t(o.y + 46)), black);

  // A one-egg formation of colour 1 in nest 0.
  Formation& f = g.nest[0];
  ClearFormation(f);
  f.colour[FrameIndex(0, 0)] = 1;
  f.pattern[FrameIndex(0, 0)] = 0;
  f.shape = 0;
  f.present = 1;
  ChooseAnchor(f);
  LayoutFormation(f, false);
  Look().drops.dropOffset[0] = 0;
  const ScreenPoint& n = NestPoint[0];
  clock.now = 22800;  // the pulse at its strongest: ((ms + 30 * shape) / 20) mod 120 = 60
  for (int placements : {1, 0}) {
    SCOPED_TRACE(placements);
    f.placements = int8_t(placements);
    SpriteClear(SPRITE_SCREEN, black, 0);
    DrawBoardFrame();
    EXPECT_EQ(RedPixels(n.x - 80, n.y - 80, n.x + 80, n.y + 80) > 0, placements == 0);
  }
}

TEST_F(PlayDraw, CrackMarksDarkenWithAgeButNeverOnCrackedEggs) {
  static const struct {
    const char* name;
    int8_t age, crack;
    int darkest, lightest;  // red channel of the marks' middle, 0 to 255
  } cases[] = {
      {"young", 39, 0, 240, 255},
      {"marks start invisible", 40, 0, 240, 255},
      {"half", 50, 0, 100, 160},
      {"full", 60, 0, 0, 20},
      {"cracked", 0, 3, 240, 255},
  };
  const uint16_t white = Colours().white;
  MakeSolidSprite(152, 78, 93, white);
  MakeSolidSprite(300, 72, 21, white);
  MakeSolidSprite(301, 72, 21, white);
  Look().hint.on = 0;
  PlayCell& cell = CellAt(4, 4);
  const ScreenPoint o = CellOrigin(4, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cell.state = CELL_EGG;
    cell.age = c.age;
    cell.crack = c.crack;
    SpriteClear(SPRITE_SCREEN, Colours().black, 0);
    DrawBoardFrame();
    uint8_t r, gr, b;
    UnpackRgb(GetPixel(int16_t(o.x + 3 + 36), int16_t(o.y + 29 + 10)), r, gr, b);
    EXPECT_GE(r, c.darkest);
    EXPECT_LE(r, c.lightest);
  }
}

TEST_F(PlayDraw, WarningTicksComeFasterTheMoreUrgent) {
  // Clock at 20000 ms since start, last tick at 0 (program load).
  static const struct {
    const char* name;
    uint32_t advance;  // ms before the call
    int32_t urgency;
    bool ticks;
  } steps[] = {
      {"calm: 10000 ms between ticks, 20000 passed", 0, 0, true},
      {"calm again too soon", 9000, 0, false},
      {"calm after more than 10000 ms", 1001, 0, true},
      {"urgent 45: 1000 ms, not yet", 999, 45, false},
      {"urgent 45 after 1000 ms", 2, 45, true},
      {"most urgent still waits 500 ms", 500, 49, false},
      {"most urgent after 500 ms", 1, 49, true},
      {"beyond the scale: 500 ms", 501, 80, true},
  };
  uint32_t expected = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    clock.now += s.advance;
    WarnTick(s.urgency);
    if (s.ticks) ++expected;
    EXPECT_EQ(WarnTickCount(), expected);
  }
}

// A level-up gets a moment of its own: its banner over the upper board for
// LEVEL_BANNER_FRAMES drawn frames, then nothing; drawing it takes no
// random number and changes nothing of the game.
TEST_F(PlayDraw, ALevelUpShowsItsBannerForAMoment) {
  SetLayout(800, 600, 16, 2);
  for (uint32_t piece = 0; piece < 9; ++piece) MakeSolidSprite(SPRITE_PANEL + piece, 32, 32, Colours().white);
  const GameState before = Game();
  EffectsRandomSeed(17);
  DrainPlayEvents();
  AddPlayEvent(PLAY_EVENT_LEVEL_UP, -1, -1, 4, 0);
  DrainPlayEvents();
  ASSERT_EQ(Look().banner.level, 4);
  int shown = 0;
  for (int frame = 0; frame < 2 * LEVEL_BANNER_FRAMES; ++frame) {
    SCOPED_TRACE(frame);
    SpriteClear(SPRITE_SCREEN, Colours().black, 0);
    StepLevelBanner();
    const bool drawn = GetPixel(535, 120) != Colours().black;
    EXPECT_EQ(drawn, frame < LEVEL_BANNER_FRAMES);
    shown += drawn;
  }
  EXPECT_EQ(shown, LEVEL_BANNER_FRAMES);
  EXPECT_EQ(Look().banner.age, -1);
  EXPECT_EQ(std::memcmp(&before.cells, &Game().cells, sizeof before.cells), 0);
  EXPECT_EQ(Game().level, before.level);
  const int32_t next = EffectsRandomRange(0, 1 << 30);
  EffectsRandomSeed(17);
  EXPECT_EQ(next, EffectsRandomRange(0, 1 << 30));
}
