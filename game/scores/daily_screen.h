// The daily screen (screen 6): the day's game, the same for every player
// (game/rules/supply.h, ChooseDailyGame), and the player's record of it
// (daily_record.h).
//
// Reached from the game choice's "Daily" and, after a day's game ends, from
// the play screen instead of name entry: a day's game goes into the
// player's daily record, not into the high-score table (whose games are
// each one's own; the day's game is compared with everyone's on the score
// server's table of the day).
//
// "Today" is the player's clock's UTC day, and the screen says which day
// that is. It shows today's counted try (or that there is none yet), the
// practice games, the current and best streaks and the last 30 days as a
// strip of bars; or, in its other view, today's best ten online. Its
// buttons: "Play" (today's game; "Practice" once today's counted try is
// in; "Continue" while the saved game is one of today's), "Copy" (today's
// result as one line of text on the clipboard, only once it is in), "Top
// 10" / "Record" (the view) and "Back" (to the game choice).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/game_state.h"
#include "game/scores/daily_record.h"

// Button slots.
enum DailySlot : int { DAILY_PLAY = 0, DAILY_COPY = 1, DAILY_BACK = 2, DAILY_VIEW = 3 };

bool DailyScreenOpen(uint8_t argument);
void DailyScreenFrame();

// The game choice's label for the daily game: "Daily 2027-01-02" for the
// player's clock's day; false (out "Daily") when the clock is outside the
// days the day's game has (before 2000 or after 2199).
bool DailyChoiceLabel(char* out, size_t capacity);
// The player's clock's UTC day (YYYYMMDD), or 0 outside the days the day's
// game has.
uint32_t DailyToday();

// The play screen calls this once as a game ends (game over box first
// shown): a day's game that ended by running out of space or by "Quit"
// goes into the player's record and is remembered as the last day's game
// (a saved one is not over: nothing happens).
void DailyNoteGameOver(const GameState& game);

// The last day's game that ended in this run.
struct DailyLastGame {
  uint32_t date = 0;          // 0: none yet
  DailyOutcome outcome = DAILY_NOT_KEPT;
  DailyResult result;
};
const DailyLastGame& DailyLastEnded();

// --- today's best ten online (the score server's part) ---------------------------
// The screen asks for today's table when it opens and shows the rows once
// they came; without a fetch connected it shows "-" in their place.
constexpr int DAILY_ONLINE_ROWS = 10;
constexpr int DAILY_ONLINE_NAME_CAPACITY = 21;  // 20 characters and the terminator
struct DailyOnlineRow {
  char name[DAILY_ONLINE_NAME_CAPACITY];
  int32_t score;
  int16_t level;
};
enum DailyFetchState : uint8_t {
  DAILY_FETCH_OFF = 0,     // no score server is set: nothing was asked
  DAILY_FETCH_WAITING,     // asked, no answer yet
  DAILY_FETCH_DONE,        // the rows came (there may be none)
  DAILY_FETCH_FAILED,      // no answer within the bounded waits, or one that is no table
};
// The day's counted try sent to the score server as the day's entry
// (score_online.h), as the screen tells it.
enum DailyEntryState : uint8_t {
  DAILY_ENTRY_NONE = 0,   // nothing sent in this run
  DAILY_ENTRY_SENDING,
  DAILY_ENTRY_TAKEN,      // "[OK] [VERIFIED]": in the day's table at rank
  DAILY_ENTRY_KNOWN,      // "[BAD_GOT]": the server had it already, at rank
  DAILY_ENTRY_REFUSED,    // "[BAD]": another day, too late, the name's try taken, not verified...
  DAILY_ENTRY_FAILED,     // no answer within the waits, or one without a marker
  DAILY_ENTRY_NO_NAME,    // the player has typed no name yet: nothing can be sent
  DAILY_ENTRY_NO_SERVER,  // no score server is set
};
constexpr int DAILY_ENTRY_LINE_CHARS = 5000;
struct DailyEntryReply {
  DailyEntryState state = DAILY_ENTRY_NONE;
  uint32_t date = 0;        // the day of the game sent, YYYYMMDD
  int32_t rank = 0;         // TAKEN, KNOWN: from 1
  char line[DAILY_ENTRY_LINE_CHARS + 1] = "";  // the server's reply line (English; tests and the terminal)
};
struct DailyTableFetch {
  // Starts fetching date's table (GET /daily/YYYY-MM-DD?format=json) and
  // returns at once: DAILY_FETCH_OFF without a server, else WAITING.
  DailyFetchState (*start)(uint32_t date) = nullptr;
  // Once a frame while the screen shows: the state; when DONE, up to
  // capacity rows, best first, into rows and their number into *count.
  DailyFetchState (*poll)(DailyOnlineRow* rows, int capacity, int* count) = nullptr;
  // The screen closes: whatever is still on its way is dropped.
  void (*stop)() = nullptr;
  // The day's entry sent last (null: none), and its sending again when it
  // got no answer (the screen opens).
  const DailyEntryReply* (*entry)() = nullptr;
  void (*retry)() = nullptr;
};
void DailyUseTableFetch(const DailyTableFetch& fetch);

// What the screen shows, for tests: today's result line, the note over
// the columns (the last game's outcome, "Copied"), the online table's
// state.
const char* DailyResultShown();
const char* DailyNoteShown();
DailyFetchState DailyFetchShown();
// The online rows as they came (best first), their number in *count.
const DailyOnlineRow* DailyOnlineRowsShown(int* count);
// Back to the state of program load (tests).
void DailyScreenResetForTest();
