#include "game/scores/score_screens.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app_main.h"
#include "engine/app/pad_input.h"
#include "engine/graphics/font.h"
#include "engine/net/net.h"
#include "engine/os/os_environment.h"
#include "game/frontend/menu_screens.h"
#include "game/play/play_screen.h"
#include "game/play/replay_watch.h"
#include "game/rules/game_state.h"
#include "game/scores/score_submit.h"
#include "game/scores/score_table.h"
#include "tests/unit/game/frontend/menu_bed.h"
#include "tests/unit/game/scores/loopback.h"

namespace {

// What the frames presented while a row is shared show: the whole screen
// has the "Back" button (the bed's white pieces), the animation its colour.
int g_waitingFrames = 0, g_wholeScreens = 0, g_animated = 0;
uint16_t g_animationColour = 0;
void RecordWaitingFrame() {
  ++g_waitingFrames;
  if (GetPixel(120, 550) == Colours().white) ++g_wholeScreens;
  for (int y = 0; y < 600; ++y)
    if (GetPixel(591, int16_t(y)) == g_animationColour) {
      ++g_animated;
      break;
    }
}

// Adds up the sleeps, sleeping them while real is set (a test server
// answers from its own thread and needs the time).
class SleepingCounter : public OSEnvironment {
 public:
  void OsSleep(uint32_t milliseconds) override {
    slept += milliseconds;
    if (real) usleep(useconds_t(milliseconds) * 1000);
  }
  std::atomic<uint32_t> slept{0};  // milliseconds
  std::atomic<bool> real{true};
};

// Remembers the last address handed to the browser.
class BrowserOs : public OSEnvironment {
 public:
  bool OsOpenUrl(const char* address) override {
    opened = address;
    return true;
  }
  std::string opened;
};

// A table of 30 default entries (scores 300 to 500, multiples of 10).
class ScoreScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterScreen(SCREEN_MAIN_MENU, MainMenuOpen, MainMenuFrame);
    RegisterScreen(SCREEN_HIGH_SCORES, HighScoresOpen, HighScoresFrame);
    RegisterScreen(SCREEN_NAME_ENTRY, NameEntryOpen, NameEntryFrame);
    SetScoreListLength(SCORE_LIST_GAME);
    ScoresClear();
    ScoresFillDefaults(SCORE_DEFAULT_LOW, SCORE_DEFAULT_HIGH);
    GameStateResetToLoad();
    Game().level = 4;
    Game().gameKind = GAME_EASY;
  }
  void EndGameWith(int32_t score) {
    Game().score = score;
    GoToScreen(SCREEN_NAME_ENTRY, 0);
    bed.Frames(1);
  }
  void Type(const std::string& text) {
    for (unsigned char c : text) OnCharacter(c);
    bed.Frames(int(text.size()) + 1);
  }
  // A row of the table with a real game's replay: the first one.
  void EnterRowWithReplay() {
    const std::vector<unsigned char> replay = ReadBytes(std::string(YS_FIXTURE_DIR) + "/replays/keys_game.rpl");
    ASSERT_FALSE(replay.empty());
    ScoreEnterPlayer("Ann", GAME_EASY, 99999, 9, 900, replay.data(), uint32_t(replay.size()));
    RegisterScreen(SCREEN_PLAY, PlayScreenOpen, PlayScreenFrame);
  }
  void KeyDown(uint32_t code) {
    OnKeyDown(VirtualKeyFromKeyCode(code));
    bed.Frames(1);
  }
  void KeyUp(uint32_t code) {
    OnKeyUp(VirtualKeyFromKeyCode(code));
    bed.Frames(1);
  }
  MenuBed bed;
};

}  // namespace

TEST_F(ScoreScreens, OnlyABetterScoreThanRankFifteenAsksForAName) {
  const int32_t rank15 = ScoreValue(SCORE_SHOWN - 1, SCORE_VALUE_SCORE);
  ASSERT_GE(rank15, 300);
  EndGameWith(rank15);
  EXPECT_FALSE(NewHighScorePending());
  EXPECT_STREQ(WidgetAt(2)->text, "Restart");
  EXPECT_STREQ(WidgetAt(0)->text, "End");
  EXPECT_FALSE(WidgetAt(1)->active);
  EndGameWith(rank15 + 1);
  EXPECT_TRUE(NewHighScorePending());
  EXPECT_TRUE(WidgetAt(1)->active);
}

TEST_F(ScoreScreens, ASavedGameIsNotEnteredUntilItEnds) {
  Game().gameOverMode = 1;  // "Exit Game|(Game Saved)"
  EndGameWith(100000);
  EXPECT_FALSE(NewHighScorePending());
  EXPECT_STREQ(WidgetAt(0)->text, "End");
  Game().gameOverMode = 0;
  EndGameWith(100000);
  EXPECT_TRUE(NewHighScorePending());
}

TEST_F(ScoreScreens, NameEntryLimitsAndTheBlinkingCursor) {
  EndGameWith(1000);
  Type("ABCDEFGHIJKLMNOPQRSTU");  // 21 characters: the last is refused
  EXPECT_STREQ(LastNameBuffer(), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_STREQ(WidgetAt(1)->text, "{ABCDEFGHIJKLMNOPQRST }");  // no cursor at 20 characters
  Type("\r");
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_STREQ(ScoreText(0, SCORE_TEXT_NAME), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), 1000);
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_LEVEL), 4);
  EXPECT_STREQ(ScoreText(0, SCORE_TEXT_MODE), "Easy");
  EXPECT_FALSE(NewHighScorePending());
  EXPECT_FALSE(ReadBytes(bed.user.file(SCORE_FILE_NAME)).empty());  // saved
}

TEST_F(ScoreScreens, ReturnOnAnEmptyNameStillEnters) {
  SetLastName("");
  EndGameWith(700);
  Type("\r");
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), 700);
  EXPECT_STREQ(ScoreText(0, SCORE_TEXT_NAME), "");
}

TEST_F(ScoreScreens, BackAfterAGameReturnsToRestartOrEnd) {
  EndGameWith(800);
  Type("Wren\r");
  ASSERT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  bed.Click(120, 550);  // Back
  EXPECT_EQ(CurrentScreenId(), SCREEN_NAME_ENTRY);
  bed.Frames(1);
  EXPECT_FALSE(NewHighScorePending());
  EXPECT_STREQ(WidgetAt(0)->text, "End");
  bed.Click(500, 520);  // End
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
  // Without a game in this run, Back leads to the main menu.
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Click(120, 550);
  EXPECT_EQ(CurrentScreenId(), SCREEN_MAIN_MENU);
}

TEST_F(ScoreScreens, ResetAsksFirst) {
  EndGameWith(900);
  Type("Pip\r");
  ASSERT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), 900);
  bed.Click(630, 550);  // Reset Scores
  EXPECT_EQ(ScoresView(), SCORES_VIEW_CONFIRM_RESET);
  bed.Click(490, 320);  // No!
  EXPECT_EQ(ScoresView(), SCORES_VIEW_TABLE);
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), 900);
  bed.Click(630, 550);
  bed.Click(310, 320);  // Yes
  EXPECT_EQ(ScoresView(), SCORES_VIEW_TABLE);
  // 30 default entries: no player's id, no level, scores 300 to 500.
  int32_t first = ScoreValue(0, SCORE_VALUE_SCORE);
  for (uint32_t rank = 0; rank < SCORE_LIST_GAME; ++rank) {
    SCOPED_TRACE(rank);
    ASSERT_NE(ScoreEntryAt(rank), nullptr);
    EXPECT_EQ(ScoreEntryAt(rank)->id, 0);
    EXPECT_EQ(ScoreValue(rank, SCORE_VALUE_LEVEL), 0);
    EXPECT_GE(ScoreValue(rank, SCORE_VALUE_SCORE), SCORE_DEFAULT_LOW);
    EXPECT_LE(ScoreValue(rank, SCORE_VALUE_SCORE), SCORE_DEFAULT_HIGH);
  }
  ScoresClear();
  ASSERT_TRUE(ScoresLoad(SCORE_FILE_NAME));  // the defaults were saved
  EXPECT_EQ(ScoreValue(0, SCORE_VALUE_SCORE), first);
}

TEST_F(ScoreScreens, SharingWithoutAServerShowsTheError) {
  EndGameWith(950);
  Type("Dot\r");
  bed.Click(350, 550);  // Share Scores: no "ScoreServerHost", nothing is sent
  bed.Frames(1);
  EXPECT_EQ(ScoresView(), SCORES_VIEW_SHARING);
  EXPECT_EQ(ScoreShareStatus(0), 5);
  EXPECT_EQ(ScoreShareStatus(1), 0);  // default entries have no level and are never sent
  EXPECT_EQ(WidgetAt(1)->flags, WIDGET_HIDDEN);
  bed.Click(120, 550);  // Back leaves the sharing view
  EXPECT_EQ(ScoresView(), SCORES_VIEW_TABLE);
}

TEST_F(ScoreScreens, RankNumbersStandCentredWithTheirShadow) {
  // A font of solid white cells, 8 wide and 16 high, on a grey screen: the
  // only white left of the name column is a rank, the only darker grey its
  // shadow (black at half opacity).
  ASSERT_TRUE(FontTableCreate(1));
  ASSERT_TRUE(SpriteCreate(100, 94 * 8, 16, 16));
  SpriteClear(100, Colours().white, 0);
  int16_t widths[95];
  for (int16_t& w : widths) w = 8;
  widths[94] = 0;
  BuildFont(100, 0, 0, 16, nullptr, widths);
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  const uint16_t grey = MakeColour(128, 128, 128);
  SpriteClear(SPRITE_SCREEN, grey, 0);
  HighScoresFrame();
  struct Case {
    const char* name;
    int row;
  } static const cases[] = {{"one digit", 0}, {"first two-digit rank", 9}, {"last shown", SCORE_SHOWN - 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int y = 92 + 28 * c.row;
    int left = 800, right = -1, shadow = 0;
    for (int py = y; py < y + 20; ++py)
      for (int px = 90; px < 157; ++px) {
        const uint16_t p = GetPixel(int16_t(px), int16_t(py));
        if (p == Colours().white) left = std::min(left, px), right = std::max(right, px);
        uint8_t r, g, b;
        UnpackRgb(p, r, g, b);
        if (r < 100 && g < 100 && b < 100) ++shadow;
      }
    ASSERT_GE(right, left);
    EXPECT_NEAR((left + right + 1) / 2.0, 130.0, 1.0);  // centred on x 130
    EXPECT_LT(right + 3, 157);                         // clear of the divider, shadow included
    EXPECT_GT(shadow, 0);
  }
  FontTableFree();
}

TEST_F(ScoreScreens, OnlineScoresPageFallsBackToTheServersOwnPage) {
  struct Case {
    const char* name;
    const char* page;
    const char* server;
    uint8_t flags;
    const char* opened;
  } static const cases[] = {
      {"page set", "https://scores.example.org/top", "127.0.0.1:8080", WIDGET_NORMAL,
       "https://scores.example.org/top"},
      {"only the server", "", "127.0.0.1:8080", WIDGET_NORMAL, "http://127.0.0.1:8080/"},
      {"server by name, default port", "", " scores.example.org ", WIDGET_NORMAL, "http://scores.example.org/"},
      {"IPv6 server", "", "[::1]:8080", WIDGET_NORMAL, "http://[::1]:8080/"},
      {"unusable server setting", "", "bad host", WIDGET_DISABLED, ""},
      {"neither", "", "", WIDGET_DISABLED, ""},
  };
  BrowserOs browser;
  OsInstall(&browser);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingSet(SETTING_SCORES_PAGE, c.page);
    SettingSet(SETTING_SCORE_SERVER, c.server);
    browser.opened.clear();
    GoToScreen(SCREEN_HIGH_SCORES, 0);
    bed.Frames(1);
    bed.Click(350, 550);  // Share Scores: the default entries have no level, nothing is sent
    bed.Frames(1);
    ASSERT_EQ(ScoresView(), SCORES_VIEW_SHARING);
    EXPECT_EQ(WidgetAt(5)->flags, c.flags);
    bed.Click(480, 550);  // Visit Online Scores Page
    EXPECT_EQ(browser.opened, c.opened);
  }
  OsInstall(nullptr);
}

TEST_F(ScoreScreens, SharingWithADeadServerWaitsOnceOverTheWholeScreen) {
  // Three entries with a level; a server that takes the connection and
  // never answers.
  ScoreEnterPlayer("Ann", GAME_EASY, 3000, 5, 900);
  ScoreEnterPlayer("Bob", GAME_EASY, 2000, 4, 900);
  ScoreEnterPlayer("Cy", GAME_EASY, 1000, 3, 900);
  Listener silent;
  SettingSet(SETTING_SCORE_SERVER, ("127.0.0.1:" + std::to_string(silent.port())).c_str());
  // The waiting animation: three small sprites of one colour (beside the
  // score at x 590, as the bed has no font to measure it).
  g_animationColour = MakeColour(0, 0, 250);
  for (uint32_t id = 135; id < 138; ++id) {
    ASSERT_TRUE(SpriteCreate(id, 4, 4, 16));
    SpriteClear(id, g_animationColour, 0);
  }
  CountingOs os;
  OsInstall(&os);
  NetStart();
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  g_waitingFrames = g_wholeScreens = g_animated = 0;
  Subsystems().present = RecordWaitingFrame;
  bed.Click(350, 550);  // Share Scores
  SpriteClear(SPRITE_SCREEN, 0, 0);  // nothing left over from the frames before
  bed.Frames(1);                     // the sharing view sends its rows
  SubsystemsResetForTest();
  OsInstall(nullptr);
  NetStop();

  for (uint32_t rank = 0; rank < 3; ++rank) EXPECT_EQ(ScoreShareStatus(rank), SHARE_FAILED) << "rank " << rank;
  EXPECT_EQ(os.slept, SHARE_REPLY_MS);  // only the first row waited
  const int peer = silent.Accept();
  EXPECT_GE(peer, 0);
  close(peer);
  EXPECT_EQ(silent.Waiting(), 0);  // no second connection was tried
  EXPECT_EQ(g_waitingFrames, SHARE_POLLS);
  EXPECT_EQ(g_wholeScreens, SHARE_POLLS);  // the buttons were drawn in every waiting frame
  EXPECT_EQ(g_animated, SHARE_POLLS);
}

TEST_F(ScoreScreens, SharingGivesUpWhenAReplayIsNeverAnswered) {
  // Three entries with replays; a server that stores the first score and
  // then takes its replay and never answers.
  const uint8_t replay[] = {'Y', 'S', 'R', 'P', 1, 1};
  ScoreEnterPlayer("Ann", GAME_EASY, 3000, 5, 900, replay, sizeof replay);
  ScoreEnterPlayer("Bob", GAME_EASY, 2000, 4, 900, replay, sizeof replay);
  ScoreEnterPlayer("Cy", GAME_EASY, 1000, 3, 900, replay, sizeof replay);
  Listener listener;
  SettingSet(SETTING_SCORE_SERVER, ("127.0.0.1:" + std::to_string(listener.port())).c_str());
  SleepingCounter os;
  OsInstall(&os);
  NetStart();
  std::atomic<bool> done{false};
  std::string upload;
  std::thread server([&] {
    int peer = listener.Accept();
    if (peer < 0) return;
    ReadRequestHead(peer);
    SendAll(peer, "HTTP/1.0 200 OK\r\n\r\n[OK] stored\r\n");
    close(peer);
    peer = listener.Accept();
    if (peer < 0) return;
    upload = ReadRequestHead(peer);
    os.real = false;  // silent from here on: the polls need not pass in real time
    while (!done) usleep(1000);
    close(peer);
  });
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  bed.Click(350, 550);  // Share Scores
  bed.Frames(1);        // the sharing view sends its rows
  done = true;
  server.join();
  OsInstall(nullptr);
  NetStop();

  EXPECT_EQ(upload.rfind("POST /sendreplay.php?", 0), 0u);
  EXPECT_EQ(ScoreShareStatus(0), SHARE_ACCEPTED);  // the score's own result stands
  EXPECT_EQ(ScoreVerifyStatus(0), VERIFY_FAILED);
  for (uint32_t rank = 1; rank < 3; ++rank) {
    EXPECT_EQ(ScoreShareStatus(rank), SHARE_FAILED) << "rank " << rank;
    EXPECT_EQ(ScoreVerifyStatus(rank), VERIFY_NONE) << "rank " << rank;
  }
  EXPECT_EQ(listener.Waiting(), 0);  // the rows after it were not tried
  EXPECT_LT(os.slept, SHARE_REPLY_MS + 2 * SHARE_POLL_MS);
}

TEST_F(ScoreScreens, EscapeLeavesAWatchedReplayOnceForItsPressAndRelease) {
  EnterRowWithReplay();
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  bed.Click(400, 100);  // the first row
  ASSERT_TRUE(Watching());
  bed.Frames(10);
  // Held over frames, as a player presses it: the press does nothing yet,
  // the release leaves, and nothing of it reaches the table.
  KeyDown(KEY_ESCAPE);
  bed.Frames(3);
  KeyUp(KEY_ESCAPE);
  EXPECT_FALSE(Watching());
  bed.Frames(5);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_EQ(ScoresView(), SCORES_VIEW_TABLE);
}

TEST_F(ScoreScreens, KeysAndPadsChooseTheRowsWithAReplay) {
  EnterRowWithReplay();  // rank 1
  const std::vector<unsigned char> replay = ReadBytes(std::string(YS_FIXTURE_DIR) + "/replays/keys_game.rpl");
  ScoreEnterPlayer("Bo", GAME_EASY, 450, 2, 900, replay.data(), uint32_t(replay.size()));  // among the defaults
  int withReplay[2] = {0, -1};
  for (uint32_t r = 1; r < SCORE_SHOWN; ++r)
    if (ScoreEntryAt(r)->attachmentSize > 0) withReplay[1] = int(r);
  ASSERT_GT(withReplay[1], 1);
  GoToScreen(SCREEN_HIGH_SCORES, 0);
  bed.Frames(1);
  auto key = [&](uint32_t code) {
    KeyDown(code);
    KeyUp(code);
  };
  key(KEY_DOWN);  // shows the focus, on "Back"
  ASSERT_TRUE(FocusShown());
  ASSERT_EQ(FocusedWidget(), 0);
  // "Statistics" (slot 6) stands above the rows, the other buttons below.
  static const struct {
    const char* name;
    uint32_t key;
    int row;     // index into withReplay, -1 the buttons
    int widget;  // the button with the focus when row is -1
  } steps[] = {
      {"up from the buttons to the lowest row with a replay", KEY_UP, 1, -1},
      {"left and right stay on the row", KEY_LEFT, 1, -1},
      {"up to the next one", KEY_UP, 0, -1},
      {"up from the top one to Statistics", KEY_UP, -1, 6},
      {"down from Statistics to the top row", KEY_DOWN, 0, -1},
      {"down to the lower one", KEY_DOWN, 1, -1},
      {"down from the lowest one to the buttons below", KEY_DOWN, -1, 2},
      {"down from the buttons wraps to Statistics", KEY_DOWN, -1, 6},
      {"up from Statistics wraps to the buttons below", KEY_UP, -1, 2},
      {"up again onto the rows", KEY_UP, 1, -1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    key(step.key);
    EXPECT_EQ(ScoresFocusedRow(), step.row < 0 ? -1 : withReplay[step.row]);
    EXPECT_EQ(FocusShown(), step.row < 0);
    if (step.row < 0) EXPECT_EQ(FocusedWidget(), step.widget);
    EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  }
  // Return watches the row; leaving comes back to the table, on that row.
  key(KEY_RETURN);
  ASSERT_TRUE(Watching());
  bed.Frames(5);
  key(KEY_ESCAPE);
  EXPECT_FALSE(Watching());
  bed.Frames(2);
  EXPECT_EQ(CurrentScreenId(), SCREEN_HIGH_SCORES);
  EXPECT_EQ(ScoresFocusedRow(), withReplay[1]);
  // A pad's A does the same.
  OnPadConnected(3);
  bed.Frames(1);
  OnPadButton(3, PAD_A, true);
  OnPadButton(3, PAD_A, false);
  bed.Frames(2);
  EXPECT_TRUE(Watching());
}

TEST_F(ScoreScreens, SharingWithoutAServerSaysWhereToSetOne) {
  ScoreEnterPlayer("Ann", GAME_EASY, 3000, 5, 900);
  static const struct {
    const char* name;
    const char* server;  // null: no setting
    bool set;
  } cases[] = {
      {"no setting", nullptr, false},
      {"an empty setting", "  ", false},
      {"no host in it", "http://", false},
      {"a server that refuses", "127.0.0.1:1", true},
  };
  NetStart();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsClear();
    if (c.server) SettingSet(SETTING_SCORE_SERVER, c.server);
    SetScoreShareStatus(0, 0);
    GoToScreen(SCREEN_HIGH_SCORES, 0);
    bed.Frames(1);
    bed.Click(350, 550);  // Share Scores
    bed.Frames(1);
    ASSERT_EQ(ScoresView(), SCORES_VIEW_SHARING);
    EXPECT_EQ(ScoreShareStatus(0), SHARE_FAILED);
    EXPECT_STREQ(ShareMessageShown(), c.set ? "There was an error sending scores to the server. Please try again later."
                                            : SHARE_NO_SERVER_TEXT);
    bed.Click(120, 550);  // Back to the table
    EXPECT_STREQ(ShareMessageShown(), "");
  }
}
