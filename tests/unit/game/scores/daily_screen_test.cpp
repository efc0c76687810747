/*
 * Drives the daily screen through a menu test bed with a settable clock and a scripted table
 * fetch. Ended games are put into the global game state and handed to DailyNoteGameOver, which
 * updates the player's record and the last outcome; opening the screen then turns these into
 * labels, flags and notes. The fetch callbacks count their calls and return whatever g_answer
 * says, so a test decides when an answer arrives. Record, screen state and game state are global,
 * so the fixture resets them around each test.
 */
#include "game/scores/daily_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/screen_manager.h"
#include "engine/core/calendar.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "game/frontend/game_screens.h"
#include "game/frontend/widgets.h"
#include "game/play/play_screen.h"
#include "game/rules/game_state.h"
#include "game/rules/play_actions.h"
#include "tests/unit/game/frontend/menu_bed.h"

namespace {

// A wall clock at noon UTC of one day.
class DayClock : public OSEnvironment {
 public:
  // The initializer of seconds runs before this body, so the value from Set is the one that stays.
  explicit DayClock(uint32_t day) { Set(day); }
  // Whole days times 86400 seconds, plus 43200 for twelve hours: day number 1 gives 129600.
  void Set(uint32_t day) { seconds = CalendarDayNumber(day) * 86400 + 43200; }
  int64_t OsUnixTime() override { return seconds; }
  int64_t seconds = 0;
};

// The play screen stands in as an empty screen: starting a game is not
// what these tests look at.
bool OpenPlay(uint8_t) { return true; }
void PlayFrame() {}

// Puts a finished relaxed daily game into the global state and reports it. The record entry goes
// by date, not by the clock, so a test can end a game of another day. The text tells a played-out
// game from one that was quit or saved.
void EndDailyGame(uint32_t date, int32_t score, const char* text, uint8_t mode) {
  GameStateResetToLoad();
  GameState& g = Game();
  g.daily = 1;
  g.dailyDate = date;
  g.gameKind = GAME_RELAXED;
  // The total is split in two: for 1950, 1940 is already in score and 10 is pending. A note that
  // read score alone would come out 10 short.
  g.score = score - 10;
  g.pendingScore = 10;  // still flowing: it counts
  g.level = 4;
  g.placedInGame = 30;
  g.gameOver = 1;
  g.gameOverMode = mode;
  TextCopy(g.gameOverText, sizeof g.gameOverText, text);
  DailyNoteGameOver(g);
}

// The fetch of today's table as a test server would answer it.
int g_started = 0, g_stopped = 0, g_polls = 0;
// File-level state, because the fetch callbacks are plain functions without access to the fixture.
// SetUp puts it back before each test.
uint32_t g_asked = 0;
DailyFetchState g_answer = DAILY_FETCH_WAITING;
DailyFetchState Start(uint32_t date) {
  ++g_started;
  g_asked = date;
  // Doesn't look at g_answer, so a test may open the screen first and choose the answer
  // afterwards, before the first frame polls.
  return DAILY_FETCH_WAITING;
}
DailyFetchState Poll(DailyOnlineRow* rows, int capacity, int* count) {
  ++g_polls;
  // Until the answer is DONE, rows and count are left untouched, so the screen may not read them
  // earlier.
  if (g_answer != DAILY_FETCH_DONE) return g_answer;
  *count = 0;
  // Offers twelve rows but stops at the capacity passed in, so the caller's limit decides how many
  // arrive. Scores fall by 100 from 5000.
  for (int i = 0; i < 12 && i < capacity; ++i) {
    TextFormat(rows[i].name, sizeof rows[i].name, "Player %d", i + 1);
    rows[i].score = 5000 - 100 * i;
    rows[i].level = 5;
    ++*count;
  }
  return DAILY_FETCH_DONE;
}
void Stop() { ++g_stopped; }

class DailyScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bed.user.ok());
    OsInstall(&clock);
    DailyScreenResetForTest();
    // Comes after the check of the user folder, since startup looks for the record's file there.
    DailyRecordStartup();
    RegisterScreen(SCREEN_DAILY, DailyScreenOpen, DailyScreenFrame);
    RegisterScreen(SCREEN_GAME_CHOICE, GameChoiceOpen, GameChoiceFrame);
    RegisterScreen(SCREEN_PLAY, OpenPlay, PlayFrame);
    g_started = g_stopped = g_polls = 0;
    g_asked = 0;
    g_answer = DAILY_FETCH_WAITING;
  }
  void TearDown() override {
    // The clock is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed.
    OsInstall(nullptr);
    DailyScreenResetForTest();
    DailyRecordResetForTest();
    GameStateResetToLoad();
  }
  std::string Label(int slot) {
    const Widget* w = WidgetAt(slot);
    // A missing or inactive widget reads as an empty label, so a comparison fails instead of
    // reading through null.
    return w && w->active ? w->text : "";
  }
  MenuBed bed;
  DayClock clock{20270102};
};

}  // namespace

TEST_F(DailyScreen, AGameThatEndsGoesIntoTheRecordOnceADayCounted) {
  EndDailyGame(20270102, 1950, "Game Over|(Out of Space)", 0);
  EXPECT_EQ(DailyLastEnded().outcome, DAILY_COUNTED);
  const DailyDay* day = DailyRecordFind(PlayerDailyRecord(), 20270102);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->score, 1950);
  EXPECT_EQ(day->level, 4);
  EXPECT_EQ(day->placements, 30);
  EXPECT_TRUE(day->playedOut);
  // Saved: not over. Another kind of game: not the day's.
  EndDailyGame(20270102, 100, GAME_OVER_SAVED_TEXT, 1);
  // A saved game can be continued, so it leaves both the practice count and the last outcome
  // alone.
  EXPECT_EQ(DailyRecordFind(PlayerDailyRecord(), 20270102)->practice, 0);
  EXPECT_EQ(DailyLastEnded().outcome, DAILY_COUNTED);
  GameStateResetToLoad();
  // After the reset the daily flag is off, and a game that is over without it must not be noted.
  Game().gameOver = 1;
  DailyNoteGameOver(Game());
  EXPECT_EQ(DailyRecordFind(PlayerDailyRecord(), 20270102)->practice, 0);
  // Quit later the same day: practice.
  EndDailyGame(20270102, 99999, GAME_OVER_QUIT_TEXT, 0);
  EXPECT_EQ(DailyLastEnded().outcome, DAILY_PRACTICE);
  // The higher practice score of 99999 doesn't replace the counted one.
  EXPECT_EQ(DailyRecordFind(PlayerDailyRecord(), 20270102)->score, 1950);
  EXPECT_EQ(DailyRecordFind(PlayerDailyRecord(), 20270102)->practice, 1);
  // Quit first on another day: counted, not played out.
  EndDailyGame(20270101, 700, GAME_OVER_QUIT_TEXT, 0);
  EXPECT_FALSE(DailyRecordFind(PlayerDailyRecord(), 20270101)->playedOut);
}

TEST_F(DailyScreen, TheScreenFollowsTodaysRecord) {
  static const struct {
    const char* name;
    uint32_t today;
    bool played;
    const char* play;
    uint8_t playFlags, copyFlags;
    const char* choice;
    const char* result;
  } cases[] = {
      {"not played", 20270102, false, "Play", WIDGET_NORMAL, WIDGET_DISABLED, "Daily 2027-01-02",
       "Not played yet today."},
      {"played: practice, copy", 20270102, true, "Practice", WIDGET_NORMAL, WIDGET_NORMAL, "Daily 2027-01-02",
       "1,950 points, level 4"},
      {"the next day", 20270103, true, "Play", WIDGET_NORMAL, WIDGET_DISABLED, "Daily 2027-01-03",
       "Not played yet today."},
      {"a clock before the day's game", 19990101, false, "Play", WIDGET_DISABLED, WIDGET_DISABLED, "Daily",
       "Your clock shows no day."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture. Without this, the game in the third case would be noted as
    // practice on top of the second's.
    DailyRecordResetForTest();
    if (c.played) EndDailyGame(20270102, 1950, "Game Over|(Out of Space)", 0);
    // Set after the game has ended, so the record holds 2 January while the screens open on the
    // case's own day.
    clock.Set(c.today);
    ASSERT_TRUE(GoToScreen(SCREEN_GAME_CHOICE, 0));
    EXPECT_EQ(Label(6), c.choice);
    // Slot 6 is the daily entry of the game choice. With a clock before 2000 it loses its date and
    // can't be chosen.
    EXPECT_EQ(WidgetAt(6)->flags, c.today == 19990101 ? WIDGET_DISABLED : WIDGET_NORMAL);
    ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
    bed.Frames(1);
    EXPECT_EQ(Label(DAILY_PLAY), c.play);
    EXPECT_EQ(WidgetAt(DAILY_PLAY)->flags, c.playFlags);
    EXPECT_EQ(WidgetAt(DAILY_COPY)->flags, c.copyFlags);
    EXPECT_EQ(Label(DAILY_BACK), "Back");
    EXPECT_STREQ(DailyResultShown(), c.result);
  }
}

TEST_F(DailyScreen, TheNoteAfterAGameSaysWhetherItCountedOnce) {
  EndDailyGame(20270102, 1950, "Game Over|(Out of Space)", 0);
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  EXPECT_STREQ(DailyNoteShown(), "Counted as today's try");
  EXPECT_STREQ(DailyResultShown(), "1,950 points, level 4");
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  // Opening the screen uses the note up; the result line comes from the record and would stay.
  EXPECT_STREQ(DailyNoteShown(), "");
  EndDailyGame(20270102, 2100, GAME_OVER_QUIT_TEXT, 0);
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  EXPECT_STREQ(DailyNoteShown(), "Practice: 2,100 points");
  // A game of an earlier day, ended today, names its day.
  clock.Set(20270103);
  EndDailyGame(20270102, 50, GAME_OVER_QUIT_TEXT, 0);
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  // When the game's date isn't today, the note names that date instead of the points, so it can't
  // be taken for today's result.
  EXPECT_STREQ(DailyNoteShown(), "Practice for 2027-01-02");
  EndDailyGame(20270101, 50, GAME_OVER_QUIT_TEXT, 0);
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  EXPECT_STREQ(DailyNoteShown(), "Counted for 2027-01-01");
}

TEST_F(DailyScreen, TodaysTableOnlineIsAskedForWithoutWaiting) {
  // No fetch connected: nothing is asked, "-" shows.
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  bed.Frames(2);
  EXPECT_EQ(DailyFetchShown(), DAILY_FETCH_OFF);
  DailyTableFetch fetch;
  fetch.start = Start;
  fetch.poll = Poll;
  fetch.stop = Stop;
  DailyUseTableFetch(fetch);
  // The fetch begins when the screen opens, so one connected while the screen is already showing
  // needs this second opening.
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  EXPECT_EQ(g_started, 1);
  EXPECT_EQ(g_asked, 20270102u);
  bed.Frames(3);
  // One poll per frame while waiting; the frame goes on whatever the answer is.
  EXPECT_EQ(g_polls, 3);
  EXPECT_EQ(DailyFetchShown(), DAILY_FETCH_WAITING);
  // Leaving while it waits drops it.
  bed.Click(400, 520);
  EXPECT_EQ(CurrentScreenId(), SCREEN_GAME_CHOICE);
  EXPECT_EQ(g_stopped, 1);
  // The rows come: at most ten; no more polls.
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  g_answer = DAILY_FETCH_DONE;
  bed.Frames(1);
  EXPECT_EQ(DailyFetchShown(), DAILY_FETCH_DONE);
  const int polls = g_polls;
  bed.Frames(3);
  // DONE ends the polling, so the count stays put over three more frames.
  EXPECT_EQ(g_polls, polls);
  bed.Click(585, 450);  // the table's view
  EXPECT_EQ(Label(DAILY_VIEW), "Record");
  bed.Click(400, 520);
  // Leaving after the rows have come stops nothing, as no fetch is pending any more; the 1 is from
  // the earlier visit.
  EXPECT_EQ(g_stopped, 1);
  // A failed fetch says so.
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  g_answer = DAILY_FETCH_FAILED;
  bed.Frames(1);
  EXPECT_EQ(DailyFetchShown(), DAILY_FETCH_FAILED);
}

TEST_F(DailyScreen, PlayChoosesTodaysGame) {
  ASSERT_TRUE(GoToScreen(SCREEN_DAILY, 0));
  bed.Frames(1);
  GameStateResetToLoad();
  bed.Click(215, 450);
  EXPECT_EQ(CurrentScreenId(), SCREEN_PLAY);
  EXPECT_EQ(Game().dailyForNextGame, 20270102u);
  EXPECT_EQ(Game().gameKind, GAME_RELAXED);
}
