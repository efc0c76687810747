#include "game/play/play_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/display_settings.h"
#include "engine/app/input.h"
#include "engine/app/pad_input.h"
#include "engine/app/screen_manager.h"
#include "engine/core/clock.h"
#include "engine/core/engine_settings.h"
#include "engine/graphics/sprite.h"
#include "engine/os/os_environment.h"
#include "engine/platform/window_state.h"
#include "engine/storage/file_table.h"
#include "engine/storage/settings_store.h"
#include "game/frontend/game_config.h"
#include "game/frontend/nav_input.h"
#include "game/play/play_draw.h"
#include "game/play/save_game.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "game/rules/supply.h"
#include "tests/support/test_support.h"

namespace {

// A clock that moves only when a test advances it.
class ManualClockOs : public OSEnvironment {
 public:
  uint32_t now = 0;
  uint32_t OsClock() override { return now; }
  void OsSleep(uint32_t ms) override { now += ms; }
};

int g_opened[SCREEN_SLOT_COUNT];

template <int Id>
bool RecordOpen(uint8_t) {
  ++g_opened[Id];
  return true;
}
void NoFrame() {}

constexpr int32_t FAR_X = 780, FAR_Y = 580;  // near no nest and no cell

// The board's play-area cells that are empty, as text "U,V;".
std::string EmptyCells() {
  std::string s;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (CellAt(u, v).state == CELL_EMPTY) s += std::to_string(u) + "," + std::to_string(v) + ";";
  return s;
}

// The parts of a game an undo or a continued game must bring back.
std::string GameText() {
  const GameState& g = Game();
  std::string s;
  auto add = [&](long value) { s += std::to_string(value) + ","; };
  for (const PlayCell& c : g.cells) add(c.state), add(c.age), add(c.crack), add(c.pattern);
  add(g.score), add(g.pendingScore), add(g.level), add(g.placedInGame), add(g.placedInLevel);
  add(g.queuePosition), add(g.nextNest), add(g.lastShape);
  for (int16_t q : g.shapeQueue) add(q);
  for (const Formation* f : {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]}) {
    add(f->present), add(f->shape), add(f->anchorU), add(f->anchorV);
    for (int k = 0; k < FRAME_CELLS; ++k) add(f->colour[k]), add(f->pattern[k]);
  }
  return s;
}

class PlayScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    SettingsClear();
    OsInstall(&clock);
    ClockMarkStart();
    clock.now = 50000;
    SetDisplayMode(800, 600, 16, 1);
    Window().pictureWidth = 800;
    Window().pictureHeight = 600;
    SpritesResetForTest();
    ASSERT_TRUE(SpriteTableCreate(1200));
    ASSERT_TRUE(SpriteCreate(SPRITE_SCREEN, 800, 600, 16));
    SetTarget(SPRITE_SCREEN);
    InputResetForTest();
    ScreenManagerResetForTest();
    std::memset(g_opened, 0, sizeof g_opened);
    RegisterScreen(SCREEN_PLAY, PlayScreenOpen, PlayScreenFrame);
    RegisterScreen(SCREEN_PAUSE, RecordOpen<SCREEN_PAUSE>, NoFrame);
    RegisterScreen(SCREEN_GAME_MENU, RecordOpen<SCREEN_GAME_MENU>, NoFrame);
    RegisterScreen(SCREEN_NAME_ENTRY, RecordOpen<SCREEN_NAME_ENTRY>, NoFrame);
    GameStateResetToLoad();
    PlayScreenResetForTest();
    PlayDrawResetForTest();
    SaveGameInstallHooks();
  }
  void TearDown() override {
    GamePlayHooks() = PlayHooks{};
    ScreenManagerResetForTest();
    InputResetForTest();
    SpritesResetForTest();
    SettingsClear();
    OsInstall(nullptr);
  }

  void Open(int16_t kind, uint8_t continueSaved = 0) {
    ChooseGameKind(kind);
    ASSERT_TRUE(GoToScreen(SCREEN_PLAY, continueSaved));
  }
  void Frame() {
    clock.now += 31;
    ScreenFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Press(int32_t x, int32_t y, uint32_t button = MOUSE_LEFT) {
    OnMouseMove(int16_t(x), int16_t(y));
    OnMouseDown(button);
    Frame();
  }
  void Release(int32_t x, int32_t y, uint32_t button = MOUSE_LEFT) {
    OnMouseMove(int16_t(x), int16_t(y));
    OnMouseUp(button);
    Frame();
  }
  void Click(int32_t x, int32_t y, uint32_t button = MOUSE_LEFT) {
    Press(x, y, button);
    Release(x, y, button);
  }
  void PressNestAt(int n) { Press(NestPoint[n].x, NestPoint[n].y); }
  void ClickNest(int n) { Click(NestPoint[n].x, NestPoint[n].y); }
  void Key(uint32_t code) {
    OnKeyDown(VirtualKeyFromKeyCode(code));
    OnKeyUp(VirtualKeyFromKeyCode(code));
    Frame();
  }
  // A click far from everything: dismisses the instruction panel.
  void Dismiss() { Click(FAR_X, FAR_Y); }
  // Hurries the next nest until every nest holds a formation.
  void FillNests() {
    GameState& g = Game();
    for (int i = 0; i < 40 && !(g.nest[0].present && g.nest[1].present && g.nest[2].present); ++i) {
      if (g.nextNest >= 0 && g.nextNest < NEST_COUNT && !g.nest[g.nextNest].present)
        ClickNest(g.nextNest);
      else
        Frame();
    }
    ASSERT_TRUE(g.nest[0].present && g.nest[1].present && g.nest[2].present);
    Frames(15);  // the drop animations end
  }
  // A screen point where the formation in hand fits: the pick point of the
  // first fitting cell.
  bool FittingPoint(int32_t& x, int32_t& y) {
    for (int v = 0; v < BOARD_SIZE; ++v)
      for (int u = 0; u < BOARD_SIZE; ++u) {
        if (!InPlayArea(u, v) || !FormationFits(u, v, Game().hand)) continue;
        const ScreenPoint o = CellOrigin(u, v);
        x = o.x + 30;
        y = o.y + 35;
        const GridPos t = FindTargetCell(x, y, Game().hand);
        if (t.u == u && t.v == v) return true;
      }
    return false;
  }
  int32_t Cursor() const { return Screens().uiSprites[UI_SPRITE_CURSOR]; }

  TempUserFolder folder{TempUserFolder::GAME_FOLDER};  // "data/icons.vxp" lands in it
  ManualClockOs clock;
};

}  // namespace

TEST_F(PlayScreen, InstructionPanelStopsTheClockUntilTheFirstLeftRelease) {
  Open(GAME_EASY);
  const GameState& g = Game();
  Frames(60);
  EXPECT_TRUE(InstructionsShowing());
  EXPECT_EQ(g.ticks, 0u);
  EXPECT_EQ(g.refillTimer, 0);
  EXPECT_FALSE(g.nest[0].present || g.nest[1].present || g.nest[2].present);
  // Right clicks and presses leave it; the left release removes it.
  Click(FAR_X, FAR_Y, MOUSE_RIGHT);
  Press(FAR_X, FAR_Y);
  EXPECT_TRUE(InstructionsShowing());
  Release(FAR_X, FAR_Y);
  EXPECT_FALSE(InstructionsShowing());
  Frames(30);
  EXPECT_GT(g.ticks, 0u);
  EXPECT_TRUE(g.nest[0].present || g.nest[1].present || g.nest[2].present);
}

TEST_F(PlayScreen, FirstPressActsWhileThePanelShows) {
  Open(GAME_EASY);
  const GameState& g = Game();
  Frame();
  ASSERT_EQ(g.nextNest, 2);
  // Pressing the empty next nest hurries it: filled as soon as the panel goes.
  PressNestAt(2);
  EXPECT_EQ(g.refillTimer, REFILL_TIMER_FULL);
  Release(NestPoint[2].x, NestPoint[2].y);  // over a nest: only dismisses
  EXPECT_FALSE(InstructionsShowing());
  Frame();
  EXPECT_TRUE(g.nest[2].present);
}

TEST_F(PlayScreen, EmptyNestThatIsNotNextDoesNothing) {
  Open(GAME_EASY);
  Dismiss();
  const GameState& g = Game();
  // Fresh game: nest 2 is the next nest, filled 700 ms after the start.
  ASSERT_EQ(g.nextNest, 2);
  ASSERT_FALSE(g.nest[2].present);
  const int16_t timer = g.refillTimer;
  PressNestAt(0);
  EXPECT_LT(g.refillTimer, REFILL_TIMER_FULL);
  EXPECT_LE(g.refillTimer, timer + 4);
  EXPECT_FALSE(g.nest[0].present);
}

TEST_F(PlayScreen, PickUpDragPutBackAndSwap) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  GameState& g = Game();
  EXPECT_EQ(Cursor(), CURSOR_POINTER_SPRITE);

  const int8_t shape0 = g.nest[0].shape, shape1 = g.nest[1].shape;
  PressNestAt(0);
  ASSERT_TRUE(g.hand.present);
  EXPECT_EQ(g.hand.shape, shape0);
  EXPECT_EQ(g.hand.sourceNest, 0);
  EXPECT_FALSE(g.nest[0].present);
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);
  // The pause screen shows the pointer; back in play the holding cursor returns.
  UsePointerCursor();
  Frame();
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);

  // Released over another nest or far from every fitting cell: still in hand.
  Release(NestPoint[1].x, NestPoint[1].y);
  EXPECT_TRUE(g.hand.present);
  Release(FAR_X, FAR_Y);
  EXPECT_TRUE(g.hand.present);
  EXPECT_EQ(g.nest[1].shape, shape1);

  // Pressing a nest with a placeable formation swaps.
  PressNestAt(1);
  EXPECT_EQ(g.hand.shape, shape1);
  EXPECT_EQ(g.hand.sourceNest, 1);
  EXPECT_EQ(g.nest[0].shape, shape0);
  EXPECT_FALSE(g.nest[1].present);
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);

  // Pressing the empty source nest puts it back.
  PressNestAt(1);
  EXPECT_FALSE(g.hand.present);
  EXPECT_EQ(g.nest[1].shape, shape1);
  EXPECT_EQ(Cursor(), CURSOR_POINTER_SPRITE);
}

TEST_F(PlayScreen, DragFromANestAndDropOnAFittingCell) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  GameState& g = Game();
  PressNestAt(2);
  ASSERT_TRUE(g.hand.present);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  const std::string before = EmptyCells();
  Release(x, y);
  EXPECT_FALSE(g.hand.present);
  EXPECT_EQ(g.placedInGame, 1);
  EXPECT_NE(EmptyCells(), before);
  EXPECT_EQ(Cursor(), CURSOR_POINTER_SPRITE);
}

TEST_F(PlayScreen, FormationThatFitsNowhereStaysInItsNest) {
  Open(GAME_HARD);
  Dismiss();
  FillNests();
  GameState& g = Game();
  // Leave a single empty cell: only a one-egg formation would fit there.
  int nest = -1;
  for (int n = 0; n < NEST_COUNT; ++n)
    if (FormationEggCount(g.nest[n]) > 1) nest = n;
  ASSERT_GE(nest, 0);
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (CellAt(u, v).state == CELL_EMPTY && !(u == 4 && v == 4)) {
        CellAt(u, v).state = CELL_EGG;
        CellAt(u, v).crack = 1;
      }
  RecountAll();
  ASSERT_EQ(g.nest[nest].placements, 0);
  PressNestAt(nest);
  EXPECT_FALSE(g.hand.present);
  EXPECT_TRUE(g.nest[nest].present);
  EXPECT_EQ(Cursor(), CURSOR_POINTER_SPRITE);
}

TEST_F(PlayScreen, RightButtonAndWheelTurnTheFormationInHand) {
  Open(GAME_MEDIUM);
  Dismiss();
  FillNests();
  GameState& g = Game();
  int nest = -1;
  for (int n = 0; n < NEST_COUNT; ++n)
    if (g.nest[n].placements > 0 && FormationEggCount(g.nest[n]) > 1) nest = n;
  ASSERT_GE(nest, 0);
  PressNestAt(nest);
  ASSERT_TRUE(g.hand.present);
  Release(FAR_X, FAR_Y);
  auto layers = [](const Formation& f) {
    std::string s(reinterpret_cast<const char*>(f.colour), FRAME_CELLS);
    s += char('0' + f.anchorU);
    s += char('0' + f.anchorV);
    return s;
  };
  const Formation start = g.hand;
  for (int i = 0; i < 6; ++i) Click(FAR_X, FAR_Y, MOUSE_RIGHT);
  EXPECT_EQ(layers(g.hand), layers(start));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(g.hand.targetX[i], start.targetX[i]);

  Formation once = start, fiveTimes = start;
  RotateFormation(once);
  for (int i = 0; i < 5; ++i) RotateFormation(fiveTimes);
  Click(FAR_X, FAR_Y, MOUSE_WHEEL_BACKWARD);
  EXPECT_EQ(layers(g.hand), layers(once));
  Click(FAR_X, FAR_Y, MOUSE_WHEEL_FORWARD);
  Click(FAR_X, FAR_Y, MOUSE_WHEEL_FORWARD);
  EXPECT_EQ(layers(g.hand), layers(fiveTimes));
}

TEST_F(PlayScreen, UndoRestoresTheMomentBeforeThePlacementOnce) {
  Open(GAME_EASY);
  Dismiss();
  GameState& g = Game();
  ClickNest(2);
  Frames(15);
  ASSERT_TRUE(g.nest[2].present);
  PressNestAt(2);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  OnMouseMove(int16_t(x), int16_t(y));
  const std::string before = GameText();
  OnMouseUp(MOUSE_LEFT);
  Frame();
  ASSERT_EQ(g.placedInGame, 1);
  // One refill since the placement still allows the undo.
  ClickNest(g.nextNest);
  Frame();
  ASSERT_EQ(g.refillsSincePlacement, 1);
  Key(KEY_BACKSPACE);
  EXPECT_EQ(GameText(), before);
  EXPECT_TRUE(g.hand.present);
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);
  // A second undo without a new placement does nothing.
  Release(FAR_X, FAR_Y);
  const std::string after = GameText();
  Key(KEY_A + ('U' - 'A'));
  EXPECT_EQ(GameText(), after);
}

TEST_F(PlayScreen, UndoIsRefusedAfterTwoRefillsOrTheEnd) {
  Open(GAME_EASY);
  Dismiss();
  GameState& g = Game();
  ClickNest(2);
  Frames(15);
  PressNestAt(2);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  Release(x, y);
  ASSERT_EQ(g.placedInGame, 1);
  for (int i = 0; i < 2; ++i) {
    ClickNest(g.nextNest);
    Frame();
  }
  ASSERT_EQ(g.refillsSincePlacement, 2);
  Key(KEY_BACKSPACE);
  EXPECT_EQ(g.placedInGame, 1);

  // With one refill the undo would act, but not once the game is over.
  g.refillsSincePlacement = 1;
  EndGame("Game Over|(Player Quit)", 0, ElapsedMs());
  Key(KEY_BACKSPACE);
  EXPECT_EQ(g.placedInGame, 1);
}

TEST_F(PlayScreen, OutOfSpaceEndsTheGameAndHandsOverAfterFiveSeconds) {
  Open(GAME_MEDIUM);
  Dismiss();
  FillNests();
  GameState& g = Game();
  for (PlayCell& c : g.cells)
    if (c.state == CELL_EMPTY) {
      c.state = CELL_EGG;
      c.crack = 1;
    }
  RecountAll();
  const int32_t score = g.score + g.pendingScore;
  Frame();
  ASSERT_TRUE(g.gameOver);
  EXPECT_STREQ(g.gameOverText, "Game Over|(Out of Space)");
  EXPECT_EQ(g.gameOverMode, 0);
  EXPECT_EQ(g.score, score);
  const uint32_t end = g.gameOverTime;
  // Mouse input is ignored from now on: a focus loss does not pause.
  OnFocus(EVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(g_opened[SCREEN_PAUSE], 0);
  while (ElapsedMs() + 31 <= end + GAME_OVER_SHOW_MS) Frame();
  EXPECT_EQ(g_opened[SCREEN_NAME_ENTRY], 0);
  EXPECT_EQ(CurrentScreenId(), SCREEN_PLAY);
  Frames(2);
  EXPECT_EQ(g_opened[SCREEN_NAME_ENTRY], 1);
  EXPECT_EQ(CurrentScreenId(), SCREEN_NAME_ENTRY);
}

TEST_F(PlayScreen, KeysAndFocusOpenPauseAndGameMenu) {
  static const struct {
    const char* name;
    uint32_t key;  // KEY_NONE: the window loses the focus
    int screen;
  } cases[] = {
      {"P", KEY_A + ('P' - 'A'), SCREEN_PAUSE},
      {"Pause", KEY_PAUSE, SCREEN_PAUSE},
      {"focus lost", KEY_NONE, SCREEN_PAUSE},
      {"Escape", KEY_ESCAPE, SCREEN_GAME_MENU},
      {"F1", KEY_F1, SCREEN_GAME_MENU},
      {"Help", 26, SCREEN_GAME_MENU},
      {"other key", KEY_A, SCREEN_PLAY},
  };
  Open(GAME_EASY);
  Dismiss();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetCurrentScreen(SCREEN_PLAY);
    std::memset(g_opened, 0, sizeof g_opened);
    // A press alone does nothing.
    if (c.key != KEY_NONE) {
      OnKeyDown(VirtualKeyFromKeyCode(c.key));
      Frame();
      EXPECT_EQ(CurrentScreenId(), SCREEN_PLAY);
      OnKeyUp(VirtualKeyFromKeyCode(c.key));
    } else {
      OnFocus(EVENT_FOCUS_LOST);
    }
    Frame();
    EXPECT_EQ(CurrentScreenId(), c.screen);
    if (c.screen != SCREEN_PLAY) {
      EXPECT_EQ(g_opened[c.screen], 1);
    }
  }
}

TEST_F(PlayScreen, ClosingDuringPlaySavesAndTheSaveContinuesOnce) {
  Open(GAME_MEDIUM);
  Dismiss();
  FillNests();
  PressNestAt(0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  Release(x, y);
  PressNestAt(1);  // a formation in hand is saved in hand
  ASSERT_TRUE(Game().hand.present);
  const std::string saved = GameText();
  GameExitHook();
  ASSERT_TRUE(HasValidSave());

  GameStateResetToLoad();
  Open(GAME_EASY, 1);
  EXPECT_EQ(GameText(), saved);
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);
  EXPECT_FALSE(HasValidSave());
  // Continuing again starts a new game.
  Open(GAME_EASY, 1);
  EXPECT_EQ(Game().placedInGame, 0);
  EXPECT_EQ(Game().level, 1);
}

TEST_F(PlayScreen, GhostPreviewsReplaceTheFormationOverAFittingCell) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  GameState& g = Game();
  PressNestAt(0);
  Frames(10);  // gliding into place
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  OnMouseMove(int16_t(x), int16_t(y));
  Frame();
  const GridPos t = FindTargetCell(x, y, g.hand);
  // Drawn as ghosts in the same frame, then remembered as shown.
  auto eggCell = [&](int u, int v) -> PlayCell& { return CellAt(t.u + u - g.hand.anchorU, t.v + v - g.hand.anchorV); };
  int marked = 0;
  for (int u = 0; u < FRAME_SIZE; ++u)
    for (int v = 0; v < FRAME_SIZE; ++v) {
      if (g.hand.colour[FrameIndex(u, v)] == 0) continue;
      EXPECT_EQ(eggCell(u, v).preview, PREVIEW_SHOWN);
      ++marked;
    }
  EXPECT_EQ(marked, FormationEggCount(g.hand));
  // Each cell is told which egg of the frame would land on it.
  DrawFormation(x, y, g.hand, false, 0);
  for (int u = 0; u < FRAME_SIZE; ++u)
    for (int v = 0; v < FRAME_SIZE; ++v)
      if (g.hand.colour[FrameIndex(u, v)] != 0) {
        EXPECT_EQ(eggCell(u, v).preview, 3 * v + u);
      }
  Frame();
  const PlayCell& anchorCell = CellAt(t.u, t.v);
  EXPECT_EQ(anchorCell.preview, PREVIEW_SHOWN);
  // While it glides after a turn, no previews are written.
  for (PlayCell& c : g.cells) c.preview = PREVIEW_NONE;
  TurnHand(1);
  PlayOverlayFrame(nullptr);
  EXPECT_EQ(anchorCell.preview, PREVIEW_NONE);
}

TEST_F(PlayScreen, TheFormationInHandShowsInEveryFrame) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  GameState& g = Game();
  int nest = -1;
  for (int n = 0; n < NEST_COUNT; ++n)
    if (g.nest[n].placements > 0 && FormationEggCount(g.nest[n]) > 1) nest = n;
  ASSERT_GE(nest, 0);
  PressNestAt(nest);
  Release(FAR_X, FAR_Y);
  ASSERT_TRUE(g.hand.present);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(FittingPoint(x, y));
  // The full-size eggs as solid magenta blocks on a black screen: whatever
  // magenta a frame holds is the formation in hand, at the pointer or as
  // ghosts on the board (the nests draw small eggs, the board has none).
  for (uint32_t id = 152; id <= 163; ++id) {
    ASSERT_TRUE(SpriteCreate(id, 78, 93, 16));
    SpriteClear(id, MakeColour(250, 0, 250), 0);
    ASSERT_TRUE(SpriteCreateAlpha(id, 78, 93));
    std::memset(SpriteAt(id)->alpha, 255, 78 * 93);
  }
  auto handPixels = [] {
    int n = 0;
    for (int py = 0; py < 600; ++py)
      for (int px = 0; px < 800; ++px) {
        uint8_t r, gr, b;
        UnpackRgb(GetPixel(int16_t(px), int16_t(py)), r, gr, b);
        if (r > 150 && gr < 60 && b > 150) ++n;
      }
    return n;
  };
  struct Case {
    const char* name;
    bool turn;
  } static const cases[] = {{"the pointer reaches a place where it fits", false},
                            {"a turn over that place, its glide and after", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnMouseMove(int16_t(c.turn ? x : FAR_X), int16_t(c.turn ? y : FAR_Y));
    Frames(20);  // glided into place, at rest
    if (c.turn) {
      OnMouseDown(MOUSE_RIGHT);
      OnMouseUp(MOUSE_RIGHT);
    } else {
      OnMouseMove(int16_t(x), int16_t(y));
    }
    int missing = -1;  // the first frame without the formation
    for (int frame = 0; frame < 25 && missing < 0; ++frame) {
      SpriteClear(SPRITE_SCREEN, Colours().black, 0);
      Frame();
      if (handPixels() < 1000) missing = frame;
    }
    EXPECT_EQ(missing, -1);
  }
}

TEST_F(PlayScreen, BoardBehindThePauseScreenKeepsItsTimer) {
  Open(GAME_HARD);
  Dismiss();
  FillNests();
  GameState& g = Game();
  // Nothing fits: the pressure rule would add 2 a frame on the play screen.
  for (PlayCell& c : g.cells)
    if (c.state == CELL_EMPTY) {
      c.state = CELL_EGG;
      c.crack = 1;
    }
  RecountAll();
  g.removing = 1;  // keeps the game from ending out of space
  SetCurrentScreen(SCREEN_PAUSE);
  const int16_t timer = g.refillTimer;
  for (int i = 0; i < 20; ++i) PlayOverlayFrame(nullptr);
  EXPECT_EQ(g.refillTimer, timer);
  SetCurrentScreen(SCREEN_PLAY);
  PlayOverlayFrame(nullptr);
  EXPECT_EQ(g.refillTimer, timer + 2);
}

// --- the keys and the pads -------------------------------------------------------------

namespace {

constexpr uint32_t KEY_Q = KEY_A + ('Q' - 'A'), KEY_E = KEY_A + ('E' - 'A');
constexpr uint32_t KEY_NEST1 = KEY_0 + 1;
constexpr int32_t PAD = 5;  // the platform's number of the test's pad

class PlayKeys : public PlayScreen {
 protected:
  void SetUp() override {
    PlayScreen::SetUp();
    NavInputResetForTest();
    PadInputResetForTest();
  }
  void TearDown() override {
    NavInputResetForTest();
    PadInputResetForTest();
    PlayScreen::TearDown();
  }
  void Pad(uint32_t button) {
    OnPadButton(PAD, button, true);
    OnPadButton(PAD, button, false);
    Frame();
  }
  // Walks the board cursor to the target with the arrow keys (or the
  // D-pad), the shortest way.
  void WalkTo(const BoardCursor& target, bool pad = false) {
    static const uint32_t keys[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    static const uint32_t buttons[] = {PAD_DPAD_UP, PAD_DPAD_DOWN, PAD_DPAD_LEFT, PAD_DPAD_RIGHT};
    std::vector<std::pair<BoardCursor, std::vector<int>>> open = {{PlayCursor(), {}}};
    for (size_t i = 0; i < open.size(); ++i) {
      if (SameCursor(open[i].first, target)) {
        for (int step : open[i].second) pad ? Pad(buttons[step]) : Key(keys[step]);
        return;
      }
      for (int step = 0; step < 4; ++step) {
        const BoardCursor next = MoveBoardCursor(open[i].first, CursorStep(step));
        bool seen = false;
        for (const auto& o : open) seen = seen || SameCursor(o.first, next);
        if (seen) continue;
        std::vector<int> path = open[i].second;
        path.push_back(step);
        open.push_back({next, path});
      }
    }
    FAIL() << "the cursor cannot reach the target";
  }
  // A cell where the formation in hand fits as it lies.
  BoardCursor FittingCell() {
    BoardCursor c;
    for (int v = 0; v < BOARD_SIZE; ++v)
      for (int u = 0; u < BOARD_SIZE; ++u)
        if (InPlayArea(u, v) && FormationFits(u, v, Game().hand)) {
          c.u = int8_t(u);
          c.v = int8_t(v);
          return c;
        }
    return c;
  }
};

}  // namespace

TEST_F(PlayKeys, NestKeysHurryPickUpSwapAndPutBackAsClicksDo) {
  Open(GAME_EASY);
  Frame();
  GameState& g = Game();
  ASSERT_EQ(g.nextNest, 2);
  // "3" on the empty next nest hurries it, the instructions still showing.
  Key(KEY_NEST1 + 2);
  EXPECT_EQ(g.refillTimer, REFILL_TIMER_FULL);
  EXPECT_TRUE(InstructionsShowing());
  // Return takes the instructions away and does nothing else.
  Key(KEY_RETURN);
  EXPECT_FALSE(InstructionsShowing());
  FillNests();
  const int8_t shape0 = g.nest[0].shape, shape1 = g.nest[1].shape;
  Key(KEY_NEST1);
  ASSERT_TRUE(g.hand.present);
  EXPECT_EQ(g.hand.shape, shape0);
  EXPECT_EQ(g.hand.sourceNest, 0);
  EXPECT_EQ(Cursor(), CURSOR_HOLDING_SPRITE);
  Key(KEY_NEST1 + 1);  // another nest: swap
  EXPECT_EQ(g.hand.shape, shape1);
  EXPECT_EQ(g.nest[0].shape, shape0);
  Key(KEY_NEST1 + 1);  // its own nest: back
  EXPECT_FALSE(g.hand.present);
  EXPECT_EQ(g.nest[1].shape, shape1);
  EXPECT_EQ(Cursor(), CURSOR_POINTER_SPRITE);
}

TEST_F(PlayKeys, QAndETurnAsTheWheelForwardAndTheRightButton) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  Key(KEY_NEST1);
  ASSERT_TRUE(Game().hand.present);
  Formation once = Game().hand;
  RotateFormation(once);
  Key(KEY_E);
  EXPECT_EQ(Game().hand.anchorU, once.anchorU);
  EXPECT_EQ(Game().hand.anchorV, once.anchorV);
  EXPECT_EQ(std::memcmp(Game().hand.colour, once.colour, sizeof once.colour), 0);
  Key(KEY_Q);
  Formation back = once;
  for (int i = 0; i < 5; ++i) RotateFormation(back);
  EXPECT_EQ(std::memcmp(Game().hand.colour, back.colour, sizeof back.colour), 0);
}

TEST_F(PlayKeys, TheHandFollowsWhicheverMovedLastAndReturnDropsItThere) {
  Open(GAME_EASY);
  Dismiss();
  FillNests();
  GameState& g = Game();
  Key(KEY_NEST1);
  ASSERT_TRUE(g.hand.present);
  int16_t x, y;
  PlayPointer(&x, &y);
  EXPECT_EQ(x, MouseX());  // the mouse moved last
  EXPECT_EQ(y, MouseY());
  EXPECT_FALSE(PlayCursorShown());
  // The first arrow only shows the cursor where it was.
  Key(KEY_RIGHT);
  EXPECT_TRUE(PlayCursorShown());
  EXPECT_TRUE(SameCursor(PlayCursor(), BoardCursor()));
  const ScreenPoint centre = BoardCursorPoint(BoardCursor());
  PlayPointer(&x, &y);
  EXPECT_EQ(x, centre.x);
  EXPECT_EQ(y, centre.y);
  const BoardCursor target = FittingCell();
  WalkTo(target);
  ASSERT_TRUE(SameCursor(PlayCursor(), target));
  const int16_t placed = g.placedInGame;
  Key(KEY_RETURN);
  EXPECT_EQ(g.placedInGame, placed + 1);
  EXPECT_FALSE(g.hand.present);
  EXPECT_GE(CellAt(target.u, target.v).state, CELL_EGG);  // the anchor egg landed on the cursor
  // The mouse moved last: Return drops at the mouse, the cursor hides.
  Frames(20);
  Key(KEY_NEST1 + 1);
  ASSERT_TRUE(g.hand.present);
  int32_t mx, my;
  ASSERT_TRUE(FittingPoint(mx, my));
  OnMouseMove(int16_t(mx), int16_t(my));
  Frame();
  EXPECT_FALSE(PlayCursorShown());
  const GridPos atMouse = FindTargetCell(mx, my, g.hand);
  Key(KEY_SPACE);
  EXPECT_EQ(g.placedInGame, placed + 2);
  EXPECT_GE(CellAt(atMouse.u, atMouse.v).state, CELL_EGG);
}

TEST_F(PlayKeys, PadPicksTurnsPutsBackUndoesOpensTheMenuAndPausesWhenItGoes) {
  OnPadConnected(PAD);
  Open(GAME_EASY);
  Frame();
  Pad(PAD_A);  // takes the instructions away
  EXPECT_FALSE(InstructionsShowing());
  FillNests();
  GameState& g = Game();
  // Left past the board's edge to the top nest, A picks its formation up.
  Pad(PAD_DPAD_LEFT);  // shows the cursor
  BoardCursor nest;
  nest.nest = 0;
  WalkTo(nest, true);
  ASSERT_EQ(PlayCursor().nest, 0);
  const int8_t shape0 = g.nest[0].shape;
  Pad(PAD_A);
  ASSERT_TRUE(g.hand.present);
  EXPECT_EQ(g.hand.shape, shape0);
  Pad(PAD_B);  // back into its nest
  EXPECT_FALSE(g.hand.present);
  EXPECT_EQ(g.nest[0].shape, shape0);
  Pad(PAD_A);
  ASSERT_TRUE(g.hand.present);
  Formation once = g.hand;
  RotateFormation(once);
  Pad(PAD_RIGHT_SHOULDER);
  EXPECT_EQ(std::memcmp(g.hand.colour, once.colour, sizeof once.colour), 0);
  Pad(PAD_X);  // the other way
  const BoardCursor target = FittingCell();
  WalkTo(target, true);
  const std::string before = GameText();
  Pad(PAD_A);
  ASSERT_EQ(g.placedInGame, 1);
  Pad(PAD_BACK);  // undo
  EXPECT_EQ(GameText(), before);
  Pad(PAD_START);
  EXPECT_EQ(g_opened[SCREEN_GAME_MENU], 1);
  SetCurrentScreen(SCREEN_PLAY);
  OnPadDisconnected(PAD);
  Frame();
  EXPECT_EQ(g_opened[SCREEN_PAUSE], 1);
  EXPECT_EQ(PadsConnected(), 0);
}
