// The menus by keys and pads: where the focus starts on each screen, where
// each arrow takes it (wrapping, stopping, skipping disabled buttons), and
// what pressing and going back do.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/pad_input.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/menu_screens.h"
#include "game/frontend/nav_input.h"
#include "game/rules/game_state.h"
#include "game/scores/score_screens.h"
#include "game/scores/score_table.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

constexpr uint32_t VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32;
constexpr uint32_t VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40;
constexpr int32_t PAD = 3;  // the platform's number of the test's pad

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
    RegisterScreen(SCREEN_OPTIONS, OptionsOpen, OptionsFrame);
    RegisterScreen(SCREEN_HELP, HelpOpen, HelpFrame);
    RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
    RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
    RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
    GameStateResetToLoad();
    NavInputResetForTest();
    PadInputResetForTest();
  }
  void TearDown() override {
    NavInputResetForTest();
    PadInputResetForTest();
  }
  // The screens take one key event a frame: the press, then the release.
  void Key(uint32_t virtualKey) {
    OnKeyDown(virtualKey);
    OnKeyUp(virtualKey);
    bed.Frames(2);
  }
  void Pad(uint32_t button) {
    OnPadButton(PAD, button, true);
    OnPadButton(PAD, button, false);
    bed.Frames(2);
  }
  // Shows the focus (a first key only does that) and checks where it is.
  void Show(int16_t start) {
    Key(VK_DOWN);
    ASSERT_TRUE(FocusShown());
    ASSERT_EQ(FocusedWidget(), start);
  }

 public:
  MenuBed bed;
};

struct Move {
  const char* name;
  int16_t from;
  uint32_t key;
  int16_t to;
};

// Walks a table of moves; each starts from the focus its row names, reached
// through the moves of the rows before it.
void Walk(Focus* test, const Move* moves, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Move& m = moves[i];
    SCOPED_TRACE(m.name);
    ASSERT_EQ(FocusedWidget(), m.from);
    OnKeyDown(m.key);
    OnKeyUp(m.key);
    test->bed.Frames(2);
    EXPECT_EQ(FocusedWidget(), m.to);
  }
}

TEST_F(Focus, MainMenuRunsDownTheColumnAndWraps) {
  GoToScreen(SCREEN_MAIN_MENU, 0);
  bed.Frames(1);
  EXPECT_FALSE(FocusShown());
  Show(0);  // "Play Game": shown, not moved
  static const Move moves[] = {
      {"down", 0, VK_DOWN, 1},        {"down again", 1, VK_DOWN, 2},     {"left: no button beside", 2, VK_LEFT, 2},
      {"right: neither", 2, VK_RIGHT, 2}, {"down", 2, VK_DOWN, 3},       {"down to Exit", 3, VK_DOWN, 4},
      {"down from Exit wraps to the top", 4, VK_DOWN, 0}, {"up from the top wraps to Exit", 0, VK_UP, 4},
  };
  Walk(this, moves, sizeof moves / sizeof moves[0]);
}

TEST_F(Focus, OptionsStartOnTheFirstValueAndEscapeGoesBack) {
  GoToScreen(SCREEN_MAIN_MENU, 0);
  GoToScreen(SCREEN_OPTIONS, 0);
  bed.Frames(1);
  Show(1);
  static const Move moves[] = {
      {"display to sound", 1, VK_DOWN, 2},
      {"sound to effects", 2, VK_DOWN, 3},
      {"effects to language", 3, VK_DOWN, 4},
      {"language to Back", 4, VK_DOWN, 0},
      {"Back wraps to display", 0, VK_DOWN, 1},
      {"up from display wraps to Back", 1, VK_UP, 0},
  };
  Walk(this, moves, sizeof moves / sizeof moves[0]);
  Key(VK_DOWN);  // to display
  Key(VK_RETURN);
  EXPECT_STREQ(WidgetAt(1)->text, "Display: Fullscreen");
  Key(VK_SPACE);
  EXPECT_STREQ(WidgetAt(1)->text, "Display: Window Mode");
  Key(VK_ESCAPE);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

TEST_F(Focus, HelpSkipsTheDisabledArrowAndHandsTheFocusOnWhenOneIsDisabled) {
  GoToScreen(SCREEN_HELP, 0);
  bed.Frames(1);
  Show(2);  // ">": "<" is disabled on the first page
  static const Move moves[] = {
      {"left: no page before the first, the focus stays", 2, VK_LEFT, 2},
      {"down to Back", 2, VK_DOWN, 1},
      {"down from Back wraps to the arrows", 1, VK_DOWN, 2},
  };
  Walk(this, moves, sizeof moves / sizeof moves[0]);
  for (int page = 1; page < 4; ++page) Key(VK_RETURN);
  EXPECT_EQ(HelpPage(), 3);
  // ">" is disabled on the last page: the focus is on "<", in its row.
  bed.Frames(1);
  EXPECT_EQ(FocusedWidget(), 0);
  Key(VK_RETURN);
  EXPECT_EQ(HelpPage(), 2);
  // Right turns the page on, as ">" does; the focus stays where it is.
  Key(VK_RIGHT);
  EXPECT_EQ(HelpPage(), 3);
  EXPECT_EQ(FocusedWidget(), 0);
}

TEST_F(Focus, GameChoiceSideBySideAndDown) {
  GoToScreen(SCREEN_GAME_CHOICE, 0);
  bed.Frames(1);
  Show(0);  // "Easy Game"
  static const Move moves[] = {
      {"right to Relaxed", 0, VK_RIGHT, 5},
      {"right stops at the row's end", 5, VK_RIGHT, 5},
      {"down from Relaxed to Daily", 5, VK_DOWN, 6},
      {"down from Daily to Back", 6, VK_DOWN, 3},
      {"up from Back to Hard", 3, VK_UP, 2},
      {"up to Medium", 2, VK_UP, 1},
      {"right: Daily beside Medium", 1, VK_RIGHT, 6},
      {"left: back to Medium", 6, VK_LEFT, 1},
      {"up to Easy", 1, VK_UP, 0},
      {"up from the top row wraps to Back", 0, VK_UP, 3},
      {"down from Back wraps to Easy", 3, VK_DOWN, 0},
  };
  Walk(this, moves, sizeof moves / sizeof moves[0]);
  Key(VK_ESCAPE);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

TEST_F(Focus, HighScoresAlongTheRowAndTheResetQuestion) {
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  Show(0);  // "Back"
  static const Move moves[] = {
      {"right to Share", 0, VK_RIGHT, 1},
      {"right to Reset", 1, VK_RIGHT, 2},
      {"right stops", 2, VK_RIGHT, 2},
      {"up to Statistics, above the table", 2, VK_UP, 6},
      {"up from the top wraps to the bottom row", 6, VK_UP, 2},
      {"down wraps to Statistics", 2, VK_DOWN, 6},
      {"down from Statistics to the nearest below", 6, VK_DOWN, 2},
      {"left to Share", 2, VK_LEFT, 1},
      {"right to Reset again", 1, VK_RIGHT, 2},
  };
  Walk(this, moves, sizeof moves / sizeof moves[0]);
  const int32_t best = ScoreValue(0, SCORE_VALUE_SCORE);
  Key(VK_RETURN);
  ASSERT_EQ(ScoresView(), SCORES_VIEW_CONFIRM_RESET);
  bed.Frames(1);
  EXPECT_EQ(FocusedWidget(), 4);  // "No!", the nearest answer
  Key(VK_LEFT);
  EXPECT_EQ(FocusedWidget(), 3);
  Key(VK_ESCAPE);  // "No!"
  EXPECT_EQ(ScoresView(), SCORES_VIEW_TABLE);
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), best);
  Key(VK_ESCAPE);  // "Back"
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

TEST_F(Focus, TheMouseHidesTheFocusAndAKeyOnlyShowsItAgain) {
  GoToScreen(SCREEN_MAIN_MENU, 0);
  bed.Frames(1);
  Show(0);
  Key(VK_DOWN);
  ASSERT_EQ(FocusedWidget(), 1);
  bed.Move(10, 10);
  bed.Frames(1);
  EXPECT_FALSE(FocusShown());
  // Return while hidden only shows it, where it was.
  Key(VK_RETURN);
  EXPECT_TRUE(FocusShown());
  EXPECT_EQ(FocusedWidget(), 1);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  Key(VK_RETURN);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HELP);
  // The new screen shows its focus at once, on its own first button.
  bed.Frames(1);
  EXPECT_TRUE(FocusShown());
  EXPECT_EQ(FocusedWidget(), 2);
}

TEST_F(Focus, MouseClicksActAsBeforeWhileTheFocusShows) {
  GoToScreen(SCREEN_MAIN_MENU, 0);
  bed.Frames(1);
  Show(0);
  bed.Click(400, 410);  // "Options", not the focused "Play Game"
  EXPECT_EQ(CurrentScreenId(), SCREEN_OPTIONS);
  EXPECT_FALSE(FocusShown());
}

TEST_F(Focus, PadMovesPressesAndGoesBack) {
  OnPadConnected(PAD);
  GoToScreen(SCREEN_MAIN_MENU, 0);
  bed.Frames(1);
  Pad(PAD_DPAD_DOWN);  // shows the focus on "Play Game"
  Pad(PAD_DPAD_DOWN);
  Pad(PAD_DPAD_DOWN);
  ASSERT_EQ(FocusedWidget(), 2);
  // The stick steers like the D-pad.
  OnPadAxis(PAD, PAD_AXIS_LEFT_Y, 30000);
  OnPadAxis(PAD, PAD_AXIS_LEFT_Y, 0);
  bed.Frames(2);
  ASSERT_EQ(FocusedWidget(), 3);
  Pad(PAD_A);  // "Options"
  ASSERT_EQ(CurrentScreenId(), SCREEN_OPTIONS);
  Pad(PAD_B);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

TEST_F(Focus, ReturnOrBClosesANotice) {
  GoToScreen(SCREEN_MAIN_MENU, 0);
  bed.Frames(1);
  ShowNotice("Not saved", "The disk is full.", 0);
  Key(VK_RETURN);
  EXPECT_FALSE(NoticeShowing());
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  OnPadConnected(PAD);
  bed.Frames(1);  // the connection is an event of its own
  ShowNotice("Not saved", "The disk is full.", 0);
  Pad(PAD_B);
  EXPECT_FALSE(NoticeShowing());
}

TEST_F(Focus, GameOverChoiceByKeys) {
  Game().score = 10;  // no place in the table: "Restart" and "End"
  GoToScreen(SCREEN_NAME_ENTRY, 0);
  bed.Frames(2);
  Show(2);  // "Restart", left of "End"
  Key(VK_RIGHT);
  EXPECT_EQ(FocusedWidget(), 0);
  Key(VK_RETURN);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

}  // namespace

namespace {

TEST_F(Focus, APadEntersANameWithTheLetterPicker) {
  OnPadConnected(PAD);
  SetLastName("Hen");
  Game().score = 100000;
  Game().level = 3;
  Game().gameKind = GAME_EASY;
  GoToScreen(SCREEN_NAME_ENTRY, 0);
  bed.Frames(1);
  ASSERT_TRUE(NewHighScorePending());
  // After "Hen": up twice gives "B", left and down change the "n".
  Pad(PAD_DPAD_UP);
  Pad(PAD_DPAD_UP);
  EXPECT_STREQ(LastNameBuffer(), "HenB");
  Pad(PAD_DPAD_LEFT);
  Pad(PAD_DPAD_DOWN);
  EXPECT_STREQ(LastNameBuffer(), "HemB");
  Pad(PAD_B);  // erases the "m"
  EXPECT_STREQ(LastNameBuffer(), "HeB");
  Pad(PAD_A);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_STREQ(ScoreText(0, SCORE_TEXT_NAME), "HeB");
}

}  // namespace

namespace {

bool AcceptPlay(uint8_t) { return true; }
void NoPlayFrame() {}

TEST_F(Focus, GameChoiceByKeysStartsTheKindPressed) {
  static const struct {
    const char* name;
    uint32_t keys[2];  // after the first Down, which only shows the focus
    int16_t kind, difficulty;
  } cases[] = {
      {"Easy", {0, 0}, GAME_EASY, 1},
      {"Medium", {VK_DOWN, 0}, GAME_MEDIUM, 2},
      {"Hard", {VK_DOWN, VK_DOWN}, GAME_HARD, 3},
      {"Relaxed", {VK_RIGHT, 0}, GAME_RELAXED, 3},
  };
  RegisterScreen(SCREEN_PLAY, AcceptPlay, NoPlayFrame);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavInputResetForTest();
    GoToScreen(SCREEN_GAME_CHOICE, 0);
    bed.Frames(1);
    Show(0);
    for (uint32_t key : c.keys)
      if (key) Key(key);
    Key(VK_RETURN);
    EXPECT_EQ(CurrentScreenId(), SCREEN_PLAY);
    EXPECT_EQ(Game().gameKind, c.kind);
    EXPECT_EQ(Game().difficulty, c.difficulty);
  }
}

}  // namespace

namespace {

TEST_F(Focus, LeftAndRightTurnTheHelpPagesWhereverTheFocusIs) {
  OnPadConnected(PAD);
  GoToScreen(SCREEN_HELP, 0);
  bed.Frames(1);
  Show(2);
  Key(VK_DOWN);  // to "Back"
  ASSERT_EQ(FocusedWidget(), 1);
  static const struct {
    const char* name;
    bool pad;
    uint32_t key;
    int page;
  } steps[] = {
      {"left on the first page: nothing", false, VK_LEFT, 0},
      {"right", false, VK_RIGHT, 1},
      {"right again", false, VK_RIGHT, 2},
      {"the pad's right", true, PAD_DPAD_RIGHT, 3},
      {"right on the last page: nothing", false, VK_RIGHT, 3},
      {"the pad's left", true, PAD_DPAD_LEFT, 2},
      {"left", false, VK_LEFT, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.pad)
      Pad(step.key);
    else
      Key(step.key);
    EXPECT_EQ(HelpPage(), step.page);
    EXPECT_EQ(FocusedWidget(), 1);
    EXPECT_EQ(CurrentScreenId(), SCREEN_HELP);
  }
}

TEST_F(Focus, BackReturnsTheFocusToTheButtonThatLeft) {
  static const struct {
    const char* name;
    int downs;        // from "Play Game" to the button pressed
    int screen;       // the screen it opens
    bool backByPad;   // else Escape
  } cases[] = {
      {"Play Game and back", 0, SCREEN_GAME_CHOICE, false},
      {"Help & Tips and back", 1, SCREEN_HELP, false},
      {"High Scores and back by the pad", 2, SCREEN_HIGH_SCORES, true},
      {"Options and back", 3, SCREEN_OPTIONS, false},
  };
  OnPadConnected(PAD);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WidgetsResetForTest();
    NavInputResetForTest();
    GoToScreen(SCREEN_MAIN_MENU, 0);
    bed.Frames(1);
    Show(0);
    for (int i = 0; i < c.downs; ++i) Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_EQ(CurrentScreenId(), c.screen);
    if (c.backByPad)
      Pad(PAD_B);
    else
      Key(VK_ESCAPE);
    ASSERT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
    bed.Frames(1);
    EXPECT_TRUE(FocusShown());
    EXPECT_EQ(FocusedWidget(), c.downs);
  }
  // Opened forward again, a screen starts on its first button: options on
  // the display value, not on the "Back" that left it.
  Key(VK_RETURN);
  ASSERT_EQ(CurrentScreenId(), SCREEN_OPTIONS);
  bed.Frames(1);
  EXPECT_EQ(FocusedWidget(), 1);
}

}  // namespace

namespace {

TEST_F(Focus, NameEntrySaysHowThePadPicksTheLetters) {
  Game().score = 100000;
  Game().gameKind = GAME_EASY;
  GoToScreen(SCREEN_NAME_ENTRY, 0);
  bed.Frames(1);
  ASSERT_TRUE(NewHighScorePending());
  EXPECT_STREQ(NamePromptShown(), NAME_PROMPT_KEYS);  // no pad: typing only
  OnPadConnected(PAD);
  bed.Frames(1);
  EXPECT_STREQ(NamePromptShown(), NAME_PROMPT_PAD);
  Pad(PAD_DPAD_UP);  // the picker shows
  EXPECT_STREQ(NamePromptShown(), NAME_PROMPT_PAD);
}

}  // namespace
