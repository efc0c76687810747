/*
 * Carries up to three requests to the score server across frames: one for a seed, one that posts
 * the day's entry and one for the day's table. All state sits in the single static g_online,
 * without locks. The public calls only start or stop requests; OnlinePoll advances them and passes
 * a finished seed or entry to its answer handler, while a finished table waits in its request
 * until TablePoll reads it. The table request is held back while entryQueued is set and starts in
 * the same OnlinePoll that sees the entry end.
 */
#include "game/scores/score_online.h"

#include <cstring>
#include <initializer_list>

#include "engine/app/screen_manager.h"
#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/text.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/settings_store.h"
#include "game/scores/daily_table_json.h"
#include "game/scores/online_request.h"
#include "protocol/daily_entry.h"

namespace {

// The token, seconds and fetchedAt count only while held is true; taking the seed clears held
// alone. The failure pair is separate and only delays the next ask.
struct SeedHolder {
  bool held = false;
  uint8_t token[SCORE_SEED_BYTES] = {};
  uint32_t seconds = 0;      // validity from the fetch
  uint32_t fetchedAt = 0;    // ElapsedMs
  bool failed = false;       // the last ask failed, at failedAt
  uint32_t failedAt = 0;
};

struct TableFetch {
  bool asked = false;        // waiting to be sent (behind the entry) or on its way
  uint32_t date = 0;
};

struct Online {
  bool pollOnFrames = true;
  SeedHolder seed;
  OnlineRequest seedRequest;
  DailyEntryReply entry;
  OnlineRequest entryRequest;
  bool entryQueued = false;  // the entry request is to be polled
  void* entryReplay = nullptr;  // a copy of the entry's replay (a memory block), kept for a resend
  uint32_t entryReplaySize = 0;
  char entryTarget[160] = "";   // its path and query
  TableFetch table;
  OnlineRequest tableRequest;
};

Online g_online;

// The setting is parsed anew on each call, so a changed server applies from the next request on.
bool ServerSet(ScoreServerAddress* server) { return ParseScoreServer(SettingGet(SCORE_SERVER_SETTING), server); }

// Example: a seed valid for 172800 s (48 h) is usable while it has been held for less than 151200
// s (42 h), as 21600 s must remain. The sum is made in 64 bits so that it cannot wrap.
bool SeedUsable(const SeedHolder& s) {
  if (!s.held) return false;
  const uint32_t heldS = (ElapsedMs() - s.fetchedAt) / 1000;
  return uint64_t(heldS) + ONLINE_SEED_LEFT_MIN_S < s.seconds;
}

// The line is read into locals first, so a malformed one never half-fills the holder. Any outcome
// but a well-formed seed line with status 200 starts the retry wait.
void SeedAnswered(const OnlineRequest& r, OnlineRequestState state) {
  SeedHolder& s = g_online.seed;
  char line[SHARE_REPLY_CHARS + 1];
  uint8_t token[SCORE_SEED_BYTES];
  uint32_t seconds = 0;
  if (state == ONLINE_DONE && r.status == 200 && OnlineReplyLineWith(r, SCORE_MARKER_SEED, line, sizeof line) &&
      ScoreSeedLineRead(line, token, &seconds)) {
    s.held = true;
    std::memcpy(s.token, token, sizeof token);
    s.seconds = seconds;
    s.fetchedAt = ElapsedMs();
    s.failed = false;
    return;
  }
  s.failed = true;
  s.failedAt = ElapsedMs();
}

// "[OK] [VERIFIED] 3 1950 6 41" / "[BAD_GOT] 3 ...": the rank after the markers.
int32_t RankIn(const char* line) {
  const char* at = line;
  // Each search starts behind the marker found before, so the order of this list matters. With the
  // first example above, the first two markers are stepped over, the spaces skipped, and 3 is
  // returned; a line without a positive number there gives 0.
  for (const char* marker : {SCORE_MARKER_OK, SCORE_MARKER_VERIFIED, SCORE_MARKER_KNOWN}) {
    const int found = TextFind(at, marker, true);
    if (found >= 0) at += found + TextLength(marker);
  }
  while (*at == ' ') ++at;
  return *at >= '1' && *at <= '9' ? ParseInt(at) : 0;
}

void EntryAnswered(const OnlineRequest& r, OnlineRequestState state) {
  DailyEntryReply& e = g_online.entry;
  e.line[0] = 0;
  e.rank = 0;
  // FAILED is the starting point, so a request that broke off, or a reply with none of the
  // markers, leaves the entry open to a resend.
  e.state = DAILY_ENTRY_FAILED;
  if (state != ONLINE_DONE) return;
  // In the order sharing looks for them: "[BAD_GOT]" holds no "[BAD]".
  if (OnlineReplyLineWith(r, SCORE_MARKER_OK, e.line, sizeof e.line)) {
    e.state = DAILY_ENTRY_TAKEN;
  } else if (OnlineReplyLineWith(r, SCORE_MARKER_BAD, e.line, sizeof e.line)) {
    e.state = DAILY_ENTRY_REFUSED;
  } else if (OnlineReplyLineWith(r, SCORE_MARKER_KNOWN, e.line, sizeof e.line)) {
    e.state = DAILY_ENTRY_KNOWN;
  }
  // Too many uploads or a store that failed: no answer yet, sent again later.
  if (r.status == 429 || r.status == 503) e.state = DAILY_ENTRY_FAILED;
  if (e.state == DAILY_ENTRY_TAKEN || e.state == DAILY_ENTRY_KNOWN) e.rank = RankIn(e.line);
}

void StartTableRequest() {
  TableFetch& t = g_online.table;
  ScoreServerAddress server;
  char date[11], target[64];
  if (!ServerSet(&server) || !CalendarDayText(t.date, date, sizeof date)) {
    // Set by hand, since no request runs to set it; TablePoll then reports a failure at its next
    // call instead of waiting.
    g_online.tableRequest.state = ONLINE_FAILED;
    return;
  }
  TextFormat(target, sizeof target, "%s%s?format=json", DAILY_TABLE_PATH, date);
  OnlineRequestStart(&g_online.tableRequest, server, "GET", target, nullptr, 0);
}

void DropEntryReplay() {
  if (g_online.entryReplay) MemFree(g_online.entryReplay);
  g_online.entryReplay = nullptr;
  g_online.entryReplaySize = 0;
}

// Sends the entry kept; the entry's state SENDING, or FAILED when no
// server is set any more.
void StartEntryRequest() {
  Online& o = g_online;
  ScoreServerAddress server;
  // On failure the replay stays in place, so OnlineDailyRetry can try again.
  if (!ServerSet(&server) || !OnlineRequestStart(&o.entryRequest, server, "POST", o.entryTarget,
                                                 static_cast<const uint8_t*>(o.entryReplay), o.entryReplaySize)) {
    o.entry.state = DAILY_ENTRY_FAILED;
    return;
  }
  o.entry.state = DAILY_ENTRY_SENDING;
  o.entryQueued = true;
}

// --- the daily screen's fetch -----------------------------------------------------------

DailyFetchState TableStart(uint32_t date) {
  ScoreServerAddress server;
  if (!ServerSet(&server)) return DAILY_FETCH_OFF;
  // A newly asked date replaces the one under way; only one table is fetched at a time.
  OnlineRequestStop(&g_online.tableRequest);
  g_online.table.asked = true;
  g_online.table.date = date;
  // Behind an entry on its way; otherwise at once.
  if (!g_online.entryQueued) StartTableRequest();
  return DAILY_FETCH_WAITING;
}

DailyFetchState TablePoll(DailyOnlineRow* rows, int capacity, int* count) {
  const OnlineRequest& r = g_online.tableRequest;
  if (g_online.table.asked && (g_online.entryQueued || OnlineRequestBusy(r))) return DAILY_FETCH_WAITING;
  if (!g_online.table.asked) return DAILY_FETCH_FAILED;
  // The result is handed out once: a further poll without a new TableStart gives FAILED.
  g_online.table.asked = false;
  if (r.state != ONLINE_DONE || r.status != 200) return DAILY_FETCH_FAILED;
  return DailyTableJsonRead(r.replyBody, r.replyLength, g_online.table.date, rows, capacity, count)
             ? DAILY_FETCH_DONE
             : DAILY_FETCH_FAILED;
}

void TableStop() {
  g_online.table.asked = false;
  OnlineRequestStop(&g_online.tableRequest);
}

}  // namespace

void OnlineSeedFetch() {
  SeedHolder& s = g_online.seed;
  ScoreServerAddress server;
  if (SeedUsable(s) || OnlineRequestBusy(g_online.seedRequest) || !ServerSet(&server)) return;
  if (s.failed && ElapsedMs() - s.failedAt < ONLINE_SEED_RETRY_MS) return;
  // Reached with held still true when the seed has become too old; it is dropped before the new
  // one is asked for.
  s.held = false;
  OnlineRequestStart(&g_online.seedRequest, server, "GET", SCORE_SEED_PATH, nullptr, 0);
}

bool OnlineSeedTake(uint8_t token[SCORE_SEED_BYTES]) {
  SeedHolder& s = g_online.seed;
  const bool usable = SeedUsable(s);
  if (usable) std::memcpy(token, s.token, sizeof s.token);
  // Must be cleared before OnlineSeedFetch, which does nothing while a usable seed is held. An
  // unusable seed is dropped here too, and token is then left untouched.
  s.held = false;
  OnlineSeedFetch();
  return usable;
}

bool OnlineSeedHeld() { return SeedUsable(g_online.seed); }

void OnlineDailySend(uint32_t date, const uint8_t* replay, size_t size, const char* name) {
  Online& o = g_online;
  // Stopped before the replay is freed, because the request was started with a pointer to that
  // block.
  OnlineRequestStop(&o.entryRequest);
  o.entryQueued = false;
  DropEntryReplay();
  o.entry = DailyEntryReply();
  o.entry.date = date;
  ScoreServerAddress server;
  if (!ServerSet(&server)) {
    o.entry.state = DAILY_ENTRY_NO_SERVER;
    return;
  }
  if (!replay || size == 0 || size > SCORE_REPLAY_BYTES_MAX) return;
  char trimmed[64];
  TextCopy(trimmed, sizeof trimmed, name ? name : "");
  TrimText(trimmed);
  trimmed[ONLINE_ENTRY_NAME_MAX] = 0;
  // Trimmed again because the cut can leave a space at the end: 15 letters, a space and more text
  // are cut to 16 bytes, then trimmed to the 15 letters.
  TrimText(trimmed);
  if (!trimmed[0]) {
    o.entry.state = DAILY_ENTRY_NO_NAME;
    return;
  }
  // Percent-encoding turns one byte into at most three, so 16 bytes need 48 and the terminator.
  char encoded[3 * ONLINE_ENTRY_NAME_MAX + 1];
  o.entryReplay = MemAlloc(uint32_t(size), 0);
  if (!o.entryReplay || !PercentEncodeValue(encoded, sizeof encoded, trimmed)) {
    DropEntryReplay();
    o.entry.state = DAILY_ENTRY_FAILED;
    return;
  }
  std::memcpy(o.entryReplay, replay, size);
  o.entryReplaySize = uint32_t(size);
  TextFormat(o.entryTarget, sizeof o.entryTarget, "%s?name=%s", DAILY_ENTRY_PATH, encoded);
  StartEntryRequest();
}

void OnlineDailyRetry() {
  // The replay is freed on a final answer, so its presence shows there is something to resend.
  if (g_online.entry.state == DAILY_ENTRY_FAILED && g_online.entryReplay) StartEntryRequest();
}

const DailyEntryReply& OnlineDailyEntry() { return g_online.entry; }

bool OnlineServerSet() {
  ScoreServerAddress server;
  return ServerSet(&server);
}

DailyTableFetch OnlineDailyTableFetch() {
  DailyTableFetch fetch;
  fetch.entry = []() -> const DailyEntryReply* { return &g_online.entry; };
  fetch.retry = OnlineDailyRetry;
  fetch.start = TableStart;
  fetch.poll = TablePoll;
  fetch.stop = TableStop;
  return fetch;
}

void OnlinePoll() {
  Online& o = g_online;
  // Testing for busy before and after the poll makes SeedAnswered run exactly once per request.
  if (OnlineRequestBusy(o.seedRequest)) {
    const OnlineRequestState state = OnlineRequestPoll(&o.seedRequest);
    if (!OnlineRequestBusy(o.seedRequest)) SeedAnswered(o.seedRequest, state);
  }
  if (o.entryQueued) {
    const OnlineRequestState state = OnlineRequestPoll(&o.entryRequest);
    if (!OnlineRequestBusy(o.entryRequest)) {
      o.entryQueued = false;
      EntryAnswered(o.entryRequest, state);
      // Taken or refused is final; without an answer it may go again.
      if (o.entry.state != DAILY_ENTRY_FAILED) DropEntryReplay();
      // The waiting table starts whatever the entry's outcome, so a failed entry does not hold it
      // up.
      if (o.table.asked) StartTableRequest();
    }
  }
  if (!o.entryQueued && OnlineRequestBusy(o.tableRequest)) OnlineRequestPoll(&o.tableRequest);
  // Checked after the polls, so a table request started just above also keeps the screen running.
  if (OnlineBusy()) ScreenKeepRunning();
}

void OnlinePollOnFrame() {
  if (g_online.pollOnFrames) OnlinePoll();
}

void OnlinePollOnFrames(bool on) { g_online.pollOnFrames = on; }

bool OnlineBusy() {
  const Online& o = g_online;
  // The entry counts through entryQueued, which stays set until its answer has been handled and so
  // also covers a table waiting behind it.
  return OnlineRequestBusy(o.seedRequest) || o.entryQueued || OnlineRequestBusy(o.tableRequest);
}

void OnlineResetForTest() {
  const bool frames = g_online.pollOnFrames;
  // The requests are stopped first, as the entry's replay is freed below.
  OnlineRequestStop(&g_online.seedRequest);
  OnlineRequestStop(&g_online.entryRequest);
  OnlineRequestStop(&g_online.tableRequest);
  g_online.seed = SeedHolder();
  g_online.entry = DailyEntryReply();
  g_online.entryQueued = false;
  DropEntryReplay();
  g_online.table = TableFetch();
  g_online.pollOnFrames = frames;
}
