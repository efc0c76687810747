#include "game/scores/stats_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/pad_input.h"
#include "engine/graphics/sprite_table.h"
#include "game/frontend/menu_screens.h"
#include "game/rules/game_state.h"
#include "game/scores/player_stats.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

constexpr int SLOT_STATISTICS = 6;  // on the high-score screen, top right
constexpr int16_t BARS_LEFT = 451, BARS_BOTTOM = 296, BAR_STEP = 6;
constexpr int16_t COLUMNS_LEFT = 458, COLUMNS_BOTTOM = 470, COLUMN_STEP = 18;

PlayEvent Event(PlayEventKind kind, int16_t value) {
  PlayEvent e = {};
  e.kind = kind;
  e.value = value;
  e.u = e.v = -1;
  return e;
}

class StatsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
    RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
    RegisterScreen(SCREEN_STATISTICS, StatsScreenOpen, StatsScreenFrame);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
    StatsResetForTest();
    NavInputResetForTest();
    PadInputResetForTest();
  }
  void TearDown() override {
    StatsResetForTest();
    NavInputResetForTest();
    PadInputResetForTest();
  }
  // One game of the kind played to its end into the game's record.
  void Play(int16_t kind, int32_t score) {
    GameState& g = *game;
    g.gameKind = kind;
    g.gameOver = 0;
    g.score = score;
    g.level = 3;
    g.placedInGame = 1;
    PlayEventList list = {};
    list.items[list.count++] = Event(PLAY_EVENT_GAME_STARTED, 0);
    list.items[list.count++] = Event(PLAY_EVENT_PLACED, 4);
    StatsOnEvents(list, g);
    g.gameOver = 1;
    list.count = 0;
    list.items[list.count++] = Event(PLAY_EVENT_GAME_OVER, 0);
    StatsOnEvents(list, g);
  }
  void Key(uint32_t code) {
    OnKeyDown(VirtualKeyFromKeyCode(code));
    OnKeyUp(VirtualKeyFromKeyCode(code));
    bed.Frames(2);
  }
  // The colour of the last-scores chart's bar i, just above its foot.
  uint16_t Bar(int i) { return GetPixel(int16_t(BARS_LEFT + BAR_STEP * i + 1), int16_t(BARS_BOTTOM - 1)); }

  std::unique_ptr<GameState> game{new GameState()};
  MenuBed bed;
};

}  // namespace

TEST_F(StatsScreen, TheHighScoreButtonOpensItAndBackReturns) {
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  ASSERT_NE(WidgetAt(SLOT_STATISTICS), nullptr);
  EXPECT_EQ(WidgetAt(SLOT_STATISTICS)->flags, WIDGET_NORMAL);
  bed.Click(700, 20);
  ASSERT_EQ(CurrentScreenId(), SCREEN_STATISTICS);
  EXPECT_EQ(StatsScreenKind(), STATS_KIND_ALL);
  bed.Click(120, 550);  // Back
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  // The reset question disables it, as the other buttons.
  bed.Click(630, 550);
  bed.Frames(1);
  EXPECT_EQ(WidgetAt(SLOT_STATISTICS)->flags, WIDGET_DISABLED);
  bed.Click(700, 20);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
}

// By keys: up from the high-score buttons to Statistics, Return; the tabs
// along the top; Escape back, where the focus is on Statistics again. A
// pad's B goes back as Escape does.
TEST_F(StatsScreen, KeysAndPadsGoThereAndBack) {
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  Key(KEY_DOWN);  // shows the focus, on "Back"
  ASSERT_EQ(FocusedWidget(), 0);
  Key(KEY_UP);
  ASSERT_EQ(FocusedWidget(), SLOT_STATISTICS);
  Key(KEY_RETURN);
  ASSERT_EQ(CurrentScreenId(), SCREEN_STATISTICS);
  EXPECT_TRUE(FocusShown());  // the keys moved last: on the top button, the first tab
  EXPECT_EQ(FocusedWidget(), STATS_SLOT_FIRST_TAB);
  static const struct {
    const char* name;
    uint32_t key;
    int kind;
  } steps[] = {
      {"right to Easy", KEY_RIGHT, GAME_EASY},
      {"right to Medium", KEY_RIGHT, GAME_MEDIUM},
      {"right to Hard", KEY_RIGHT, GAME_HARD},
      {"right to Relaxed", KEY_RIGHT, GAME_RELAXED},
      {"right stops at the last tab", KEY_RIGHT, GAME_RELAXED},
      {"left to Hard", KEY_LEFT, GAME_HARD},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    Key(s.key);
    EXPECT_EQ(FocusedWidget(), STATS_SLOT_FIRST_TAB + s.kind);
    Key(KEY_RETURN);
    EXPECT_EQ(StatsScreenKind(), s.kind);
  }
  Key(KEY_DOWN);  // to "Daily", beside "Back" at the bottom
  EXPECT_EQ(FocusedWidget(), STATS_SLOT_FIRST_TAB + STATS_KIND_DAILY);
  Key(KEY_RETURN);
  EXPECT_EQ(StatsScreenKind(), STATS_KIND_DAILY);
  Key(KEY_LEFT);
  EXPECT_EQ(FocusedWidget(), STATS_SLOT_BACK);
  Key(KEY_ESCAPE);
  ASSERT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_EQ(FocusedWidget(), SLOT_STATISTICS);  // the button that left it
  OnPadConnected(3);
  Key(KEY_RETURN);
  ASSERT_EQ(CurrentScreenId(), SCREEN_STATISTICS);
  OnPadButton(3, PAD_B, true);
  OnPadButton(3, PAD_B, false);
  bed.Frames(2);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
}

// The chart shows one bar per game, oldest first, the latest in white and
// the others in their kind's colour over all kinds; a kind's tab shows only
// that kind's games.
TEST_F(StatsScreen, TheChartShowsTheLastGamesOfTheTab) {
  Play(GAME_EASY, 400);
  Play(GAME_HARD, 800);
  Play(GAME_EASY, 200);
  GoToScreen(SCREEN_STATISTICS, 0);
  bed.Frames(1);
  const uint16_t white = Colours().white, easy = MakeColour(120, 210, 90), hard = MakeColour(236, 112, 56);
  EXPECT_EQ(Bar(0), easy);
  EXPECT_EQ(Bar(1), hard);
  EXPECT_EQ(Bar(2), white);
  EXPECT_NE(Bar(3), white);  // no fourth game
  EXPECT_NE(Bar(3), easy);
  // The best score reaches the top of the chart: the 800 bar is the tallest.
  EXPECT_EQ(GetPixel(int16_t(BARS_LEFT + BAR_STEP + 1), int16_t(BARS_BOTTOM - 120)), hard);
  EXPECT_NE(GetPixel(int16_t(BARS_LEFT + 1), int16_t(BARS_BOTTOM - 120)), easy);
  // Every game ended at level 3: its column alone, to the top.
  const uint16_t gold = MakeColour(212, 212, 40);
  EXPECT_EQ(GetPixel(int16_t(COLUMNS_LEFT + COLUMN_STEP * 2 + 1), int16_t(COLUMNS_BOTTOM - 100)), gold);
  EXPECT_NE(GetPixel(int16_t(COLUMNS_LEFT + COLUMN_STEP * 1 + 1), int16_t(COLUMNS_BOTTOM - 1)), gold);
  bed.Click(248, 70);  // Easy
  SpriteClear(0, Colours().black, 0);  // the bed has no background to draw over the last picture
  bed.Frames(1);                       // drawn with the tab chosen in the last frame
  ASSERT_EQ(StatsScreenKind(), GAME_EASY);
  EXPECT_EQ(Bar(0), easy);
  EXPECT_EQ(Bar(1), white);
  EXPECT_NE(Bar(2), easy);
  EXPECT_NE(Bar(2), white);
  bed.Click(552, 70);  // Hard
  SpriteClear(0, Colours().black, 0);
  bed.Frames(1);
  EXPECT_EQ(Bar(0), white);
}
