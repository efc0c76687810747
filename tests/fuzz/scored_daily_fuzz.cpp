// The score server's day's game (POST /daily/entry, GET /daily/...),
// without sockets or SQLite: the entry's checks, the store behind them and
// the tables.
//
// Input: byte 0 picks the server's clock (bits 0-1: noon of 2027-01-02, the
// grace's last second after it, the first second past the grace, the
// second before the day began) and whether the name "Pip" holds an entry
// of 2027-01-02 already (bit 2: another game's; with bit 3 too, the very
// bytes sent); with bit 4 the query is the input's own, up to its first
// zero byte (else "name=Pip"); with bit 5 the request is a GET of
// "/daily/" and the rest of the input instead. The rest is the request
// body. Each input starts from an empty store. An entry is "[OK]
// [VERIFIED]" only for a whole replay of the day's game of a day that
// takes entries at that clock, under a name without an entry of its day,
// and then the store holds exactly those bytes under that name and day;
// every other answer changes nothing. Tables never carry markup from a
// name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/replay_player.h"
#include "protocol/daily_entry.h"
#include "protocol/score_check.h"
#include "server/daily_request.h"
#include "server/daily_table.h"
#include "server/score_request.h"
#include "tests/support/memory_score_store.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint32_t DAY = 20270102;  // tests/fixtures/replays/daily_relaxed.rpl's day
constexpr int64_t DAY_START = 1798848000;

// One line holding exactly one marker, at its start.
bool OneMarkerLine(const std::string& body, const char* marker) {
  if (body.rfind(marker, 0) != 0 || body.empty() || body.back() != '\n') return false;
  if (body.find('\n') != body.size() - 1) return false;
  for (const char* other : {SCORE_MARKER_OK, SCORE_MARKER_BAD, SCORE_MARKER_KNOWN})
    if (body.find(other, 1) != std::string::npos) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  MemoryScoreStore store;
  const int64_t end = DAY_START + 86400 + DAILY_GRACE_SECONDS;
  const int64_t clocks[4] = {DAY_START + 43200, end - 1, end, DAY_START - 1};
  ScoreRequest request;
  request.now = clocks[data[0] & 3];
  request.client = "198.51.100.7";
  if ((data[0] & 32) != 0) {
    // A table: its answer bounded, names escaped.
    DailyRecord entry;
    entry.day = DAY;
    entry.name = "<b>\"Pip\xE9";
    Check(store.AddDaily(entry, "game", "replay") == STORE_ADDED);
    request.method = "GET";
    request.target = std::string(DAILY_TABLE_PATH) + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    const ScoreReply reply = HandleScoreRequest(request, store, ScoredPolicy());
    Check(reply.status == 200 || reply.status == 400 || reply.status == 404 || reply.status == 405 ||
          reply.status == 414);
    Check(reply.body.find("<b>") == std::string::npos);
    if (reply.contentType.rfind("text/html", 0) == 0) Check(reply.body.find("\"Pip") == std::string::npos);
    if (reply.contentType == "application/json" && reply.body.rfind("{\"date\":\"2027-01-02\"", 0) == 0)
      Check(reply.body.find("\\\"Pip\xC3\xA9") != std::string::npos);
    if (reply.status != 200) Check(OneMarkerLine(reply.body, SCORE_MARKER_BAD));
    return 0;
  }

  std::string query = "name=Pip";
  size_t bodyStart = 1;
  if ((data[0] & 16) != 0) {
    size_t stop = 1;
    while (stop < size && data[stop] != 0) ++stop;
    query.assign(reinterpret_cast<const char*>(data + 1), stop - 1);
    bodyStart = stop < size ? stop + 1 : size;
  }
  request.method = "POST";
  request.target = std::string(DAILY_ENTRY_PATH) + "?" + query;
  request.body.assign(reinterpret_cast<const char*>(data + bodyStart), size - bodyStart);
  const std::string heldBytes = (data[0] & 8) != 0 ? request.body : std::string("another game's replay");
  if ((data[0] & 4) != 0) {
    DailyRecord held;
    held.day = DAY;
    held.name = "Pip";
    held.score = 10;
    Check(store.AddDaily(held, "held", heldBytes) == STORE_ADDED);
  }
  const size_t before = store.daily.size();
  const ScoreReply reply = HandleScoreRequest(request, store, ScoredPolicy());

  if (reply.body.rfind(SCORE_MARKER_OK, 0) == 0) {
    Check(reply.status == 200 && OneMarkerLine(reply.body, SCORE_MARKER_OK));
    Check(reply.body.rfind(std::string(SCORE_MARKER_OK) + " " + SCORE_MARKER_VERIFIED + " ", 0) == 0);
    Check(store.daily.size() == before + 1);
    const MemoryScoreStore::Daily& kept = store.daily.back();
    Check(kept.replay == request.body);
    Check(!kept.entry.name.empty() && kept.entry.name.size() <= SCORED_DAILY_NAME_MAX);
    for (unsigned char c : kept.entry.name) Check(c >= 0x20 && (c < 0x7F || c >= 0xA0));
    // Its day takes entries at this clock, and its replay is that day's game.
    const int64_t start = DailyDayStart(kept.entry.day);
    Check(request.now >= start && request.now < start + 86400 + DAILY_GRACE_SECONDS);
    ReplayResult result;
    char reason[REPLAY_REASON_CAPACITY];
    Check(ReplayPlay(reinterpret_cast<const uint8_t*>(kept.replay.data()), kept.replay.size(), VerifyLimits(),
                     &result, reason, sizeof reason));
    Check(result.dailyDate == kept.entry.day && result.mode == 0 && result.score == kept.entry.score);
    Check(result.playMs <= uint64_t(request.now - start + 2) * 1000);
  } else {
    Check(store.daily.size() == before);
    if (reply.status != 503) {
      Check(OneMarkerLine(reply.body, reply.status == 200 ? SCORE_MARKER_KNOWN : SCORE_MARKER_BAD));
      if (reply.status == 200) Check((data[0] & 4) != 0 && heldBytes == request.body);  // a resend of the bytes held
    }
  }
  return 0;
}
