// The score server's replay uploads (POST /sendreplay.php), without sockets
// or SQLite: the replay checks and the store behind them.
//
// Input: byte 0 picks the entry the upload names (bits 0-2: one of the
// fixture games below) and whether the server holds it (bit 3, shared
// first); with bit 4 the query is the input's own, up to its first zero
// byte; with bit 5 the server issued the seed of hard_token.rpl an hour
// before, and with bit 6 that seed's check is spent. The rest is the
// request body. Each input starts from an empty store. An upload is "[OK]"
// only for a held, unverified entry whose replay, started from a seed the
// server issued and did not spend, plays again within the verifier's
// limits to its score, level and minutes, and then the store holds
// exactly that replay and the seed names the entry; every other answer is
// one "[BAD]" line and changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/rules/replay_player.h"
#include "protocol/score_check.h"
#include "tests/support/memory_score_store.h"
#include "server/score_request.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The games of tests/fixtures/replays (results.txt), whose replays seed the corpus.
struct FixtureEntry {
  int score, level, minutes;
  const char* mode;
};
const FixtureEntry ENTRIES[8] = {
    {742, 5, 1, "Relaxed"},  {1645, 8, 2, "Hard"}, {250, 4, 0, "Medium"},  {950, 6, 3, "Easy"},
    {1195, 5, 2, "Easy"},    {4235, 11, 8, "Easy"}, {2385, 9, 6, "Medium"}, {2060, 10, 10, "Hard"},
};
// The seed of hard_token.rpl (entry 7).
constexpr const char* FIXTURE_TOKEN = "5f3c9a0e7b21d4486e0f13a9c2b75d11";
constexpr int64_t NOW = 1767225600;

std::string Query(const FixtureEntry& e) {
  const int id = 4321;
  return "g=Yolkshaper&s=" + std::to_string(e.score) + "&n=Pip&l=" + std::to_string(e.level) +
         "&t=2147483647&p=Linux&x=" + std::to_string(ScoreCheckValue(id, e.level, e.score, 2147483647)) +
         "&i=" + std::to_string(id) + "&x2=0&x3=" + std::to_string(e.minutes) + "&d=" + e.mode + "&d2=&v=111";
}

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
  const FixtureEntry& fixture = ENTRIES[data[0] & 7];
  std::string query = Query(fixture);
  size_t bodyStart = 1;
  if ((data[0] & 16) != 0) {
    size_t end = 1;
    while (end < size && data[end] != 0) ++end;
    query.assign(reinterpret_cast<const char*>(data + 1), end - 1);
    bodyStart = end < size ? end + 1 : size;
  }
  if ((data[0] & 32) != 0) {
    int64_t retry = 0;
    Check(store.IssueSeed(FIXTURE_TOKEN, "198.51.100.7", NOW - 3600, SeedLimits(), &retry) == SEED_ISSUED);
    if ((data[0] & 64) != 0) Check(store.ClaimSeed(FIXTURE_TOKEN, NOW - 60) == STORE_ADDED);
  }
  ScoreRequest request;
  request.now = NOW;
  request.client = "198.51.100.7";
  if ((data[0] & 8) != 0) {
    request.method = "GET";
    request.target = "/sendscores.php?" + query;
    HandleScoreRequest(request, store, ScoredPolicy());
  }
  const size_t entries = store.entries.size();
  request.method = "POST";
  request.target = "/sendreplay.php?" + query;
  request.body.assign(reinterpret_cast<const char*>(data + bodyStart), size - bodyStart);
  const ScoreReply reply = HandleScoreRequest(request, store, ScoredPolicy());
  Check(reply.status >= 200 && reply.status < 600 && !reply.contentType.empty());
  Check(store.entries.size() == entries);

  if (reply.status == 200) {
    Check(OneMarkerLine(reply.body, SCORE_MARKER_OK));
    Check(store.VerifiedCount() == 1 && entries == 1);
    const MemoryScoreStore::Entry& e = store.entries[0];
    Check(e.replay == request.body && !e.game.empty());
    Check((data[0] & 96) == 32 && store.seeds.size() == 1 && store.seeds[0].entry == e.id);
    // Played again here, the replay gives what the entry claims, from the seed.
    ReplayResult result;
    char reason[REPLAY_REASON_CAPACITY];
    Check(ReplayPlay(reinterpret_cast<const uint8_t*>(e.replay.data()), e.replay.size(), VerifyLimits(), &result,
                     reason, sizeof reason));
    Check(result.seededByToken && SeedTokenHex(result.token) == FIXTURE_TOKEN);
    Check(result.mode == 0 && result.score == e.record.score && result.level == e.record.level &&
          result.minutes == e.record.minutes);
    Check(result.kind >= 1 && result.kind <= SCORED_MODE_COUNT && e.record.mode == SCORED_MODES[result.kind - 1]);
  } else {
    Check(OneMarkerLine(reply.body, SCORE_MARKER_BAD));
    Check(store.VerifiedCount() == 0);
    for (const MemoryScoreStore::Seed& seed : store.seeds) Check(seed.entry == 0);
  }
  return 0;
}
