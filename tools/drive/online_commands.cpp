// The driver's commands for the score server's requests (see online_commands.h).
#include "tools/drive/online_commands.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/core/text.h"
#include "engine/drive/drive.h"
#include "game/scores/daily_screen.h"
#include "game/scores/score_online.h"

namespace {

constexpr int32_t WAIT_SECONDS_DEFAULT = 20;
// CheckWait's message spells out the range 1 to 600, so it has to change together with this value.
constexpr int32_t WAIT_SECONDS_MAX = 600;
constexpr int POLL_PAUSE_MS = 2;

// The order is part of the meaning: a word's position is compared with the state's number, and the
// state's number picks the word for the message. The lengths 8 and 4 passed to IndexOf belong to
// these two lists.
const char* const ENTRY_STATES[] = {"none", "sending", "taken", "known", "refused", "failed", "no-name", "no-server"};
const char* const TABLE_STATES[] = {"off", "waiting", "done", "failed"};

// Copies finished text instead of formatting it, so a percent sign in a server's reply stays an
// ordinary character.
bool Fail(DriveCall& call, const std::string& text) {
  TextCopy(call.message, DRIVE_MESSAGE_CAPACITY, text.c_str());
  return false;
}

int IndexOf(const char* word, const char* const* names, int count) {
  for (int i = 0; i < count; ++i)
    if (TextEquals(word, names[i], false)) return i;
  return -1;
}

bool CheckWait(DriveCall& call) {
  int32_t seconds;
  if (call.argCount == 1 && !DriveParseInt(call.args[0], 1, WAIT_SECONDS_MAX, &seconds))
    return Fail(call, "online wait takes seconds from 1 to 600");
  return true;
}

bool RunWait(DriveCall& call) {
  int32_t seconds = WAIT_SECONDS_DEFAULT;
  if (call.argCount == 1) DriveParseInt(call.args[0], 1, WAIT_SECONDS_MAX, &seconds);
  // The steady clock only moves forward, so setting the system time does not shorten or stretch
  // the wait.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    // Polling comes before both tests, so a request gets at least one poll and nothing under way
    // means success without a pause.
    OnlinePoll();
    if (!OnlineBusy()) return true;
    if (std::chrono::steady_clock::now() >= until) return Fail(call, "the score server's requests are still under way");
    std::this_thread::sleep_for(std::chrono::milliseconds(POLL_PAUSE_MS));
  }
}

bool CheckExpect(DriveCall& call) {
  const char* what = call.args[0];
  if (TextEquals(what, "seed", false)) {
    if (call.argCount != 2 || (!TextEquals(call.args[1], "held", false) && !TextEquals(call.args[1], "none", false)))
      return Fail(call, "expect online seed held|none");
    return true;
  }
  const bool entry = TextEquals(what, "entry", false);
  if (!entry && !TextEquals(what, "table", false)) return Fail(call, "expect online seed|entry|table ...");
  // The table allows 2 to 3 arguments for all forms of the command; each form narrows that here,
  // as "seed" takes exactly two.
  if (call.argCount < 2 || call.argCount > 3) return Fail(call, "expect online entry|table STATE [N]");
  const int state = entry ? IndexOf(call.args[1], ENTRY_STATES, 8) : IndexOf(call.args[1], TABLE_STATES, 4);
  if (state < 0) return Fail(call, std::string("no such state: ") + call.args[1]);
  int32_t n;
  if (call.argCount == 3 && !DriveParseInt(call.args[2], 0, 1000, &n)) return Fail(call, "not a count");
  return true;
}

bool RunExpect(DriveCall& call) {
  const char* what = call.args[0];
  if (TextEquals(what, "seed", false)) {
    const bool want = TextEquals(call.args[1], "held", false);
    if (OnlineSeedHeld() == want) return true;
    return Fail(call, want ? "no seed is held" : "a seed is held");
  }
  // -1 means that no number was given; a given one is 0 or more, so "n < 0" skips the comparison.
  int32_t n = -1;
  if (call.argCount == 3) DriveParseInt(call.args[2], 0, 1000, &n);
  if (TextEquals(what, "entry", false)) {
    const DailyEntryReply& e = OnlineDailyEntry();
    const int want = IndexOf(call.args[1], ENTRY_STATES, 8);
    // "taken 3" needs both the state and rank 3; "taken" alone accepts any rank.
    if (e.state == want && (n < 0 || e.rank == n)) return true;
    return Fail(call, std::string("the day's entry is ") + ENTRY_STATES[e.state] + " (rank " + std::to_string(e.rank) +
                          ", reply \"" + e.line + "\")");
  }
  int count = 0;
  DailyOnlineRowsShown(&count);
  // The row count and the state are read without polling, so this sees what the last "online wait"
  // left.
  const DailyFetchState state = DailyFetchShown();
  const int want = IndexOf(call.args[1], TABLE_STATES, 4);
  if (state == want && (n < 0 || count == n)) return true;
  return Fail(call, std::string("the online table is ") + TABLE_STATES[state] + " with " + std::to_string(count) +
                        " rows");
}

const DriveCommand ONLINE_COMMANDS[] = {
    {"online wait", 0, 1, "online wait [SECONDS]", CheckWait, RunWait},
    {"expect online", 2, 3, "expect online seed held|none, expect online entry|table STATE [N]", CheckExpect, RunExpect},
};

}  // namespace

bool AddOnlineCommands() {
  // From here on frames leave the requests alone, and RunWait's loop has to move them.
  OnlinePollOnFrames(false);
  return DriveAddCommands(ONLINE_COMMANDS, int(sizeof ONLINE_COMMANDS / sizeof ONLINE_COMMANDS[0]));
}
