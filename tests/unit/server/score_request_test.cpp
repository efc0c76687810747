// The score server's request handling over each store (memory, SQLite,
// PostgreSQL when one is given): the same answers from every back end;
// seeds are issued within their limits; a replay verifies its own entry
// only when its game started from a seed this server issued, and every
// forgery tried against that is refused with its own reason, storing
// nothing; the page and the JSON list show what is verified and what that
// promises.
#include "server/score_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "protocol/score_check.h"
#include "server/replay_check.h"
#include "server/score_page.h"
#include "tests/support/score_backends.h"
#include "tools/sim/autoplay.h"

namespace {

constexpr int64_t T0 = 1767225600;  // 2026-01-01, when the tests' seeds are issued
constexpr const char* CLIENT = "198.51.100.7";

std::string Fixture(const char* name) {
  std::ifstream in(std::string(YS_FIXTURE_DIR) + "/replays/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An honest query of the game's 13 fields.
std::string Query(int id, const std::string& name, int score, int level, int minutes, const std::string& mode) {
  return "g=Yolkshaper&s=" + std::to_string(score) + "&n=" + name + "&l=" + std::to_string(level) +
         "&t=2147483647&p=Linux&x=" + std::to_string(ScoreCheckValue(id, level, score, 2147483647)) +
         "&i=" + std::to_string(id) + "&x2=0&x3=" + std::to_string(minutes) + "&d=" + mode + "&d2=&v=111";
}

// The n-th seed token of a test, as the store keeps it and as bytes.
std::string TokenHex(int n) {
  char hex[33];
  std::snprintf(hex, sizeof hex, "5eed%08x%020x", unsigned(n), 0xC0FFEEu);
  return hex;
}
void TokenBytes(const std::string& hex, uint8_t out[RANDOM_TOKEN_BYTES]) {
  for (int i = 0; i < RANDOM_TOKEN_BYTES; ++i) out[i] = uint8_t(std::stoi(hex.substr(size_t(2 * i), 2), nullptr, 16));
}

// A game recorded as the game records it, played by the greedy bot on a
// jittering clock, from the seed token (none: its start clock), quit after
// frames frames if it still runs; the query of its entry (id, name).
struct Recorded {
  std::string bytes;
  std::string query;
  std::string token;  // hex, "" for none
  int32_t score = 0, level = 0, minutes = 0;
};

Recorded Record(const std::string& tokenHex, int id, const std::string& name, uint32_t frames, uint32_t waitFrames = 30,
            bool undoCycles = false, uint64_t botSeed = 1) {
  uint8_t token[RANDOM_TOKEN_BYTES];
  if (!tokenHex.empty()) TokenBytes(tokenHex, token);
  ReplayWriter w;
  SimOptions options = {};
  options.kind = GAME_EASY;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 777;
  options.botSeed = botSeed;
  options.frameLimit = frames;
  options.waitFrames = waitFrames;
  options.realClock = true;
  options.quitAtLimit = true;
  options.undoCycles = undoCycles;
  options.record = &w;
  options.token = tokenHex.empty() ? nullptr : token;
  SimPlayGame(options);
  Recorded game;
  game.token = tokenHex;
  game.bytes.assign(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  GameStateResetToLoad();
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  if (ReplayInspect(reinterpret_cast<const uint8_t*>(game.bytes.data()), game.bytes.size(), ReplayLimits(), &info,
                    reason, sizeof reason) &&
      info.whole) {
    game.score = info.end.score;
    game.level = info.end.level;
    game.minutes = ReplayMinutes(info.end.ticks);
    game.query = Query(id, name, game.score, game.level, game.minutes, "Easy");
  }
  return game;
}

// The replay's records written again, the last placement dropped and the
// game quit there instead, with the header's token replaced when one is
// given; the end record claims what the original's did.
std::string TrimmedCopy(const std::string& bytes, const std::string& newTokenHex) {
  ReplayReader reader;
  char reason[REPLAY_REASON_CAPACITY];
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!ReplayReaderOpen(reader, data, bytes.size(), REPLAY_BYTES_LIMIT, reason, sizeof reason)) return "";
  std::vector<ReplayItem> items;
  ReplayItem item;
  while (ReplayReadItem(reader, &item, reason, sizeof reason) && item.kind != REPLAY_ITEM_NONE) items.push_back(item);
  size_t lastPlacement = items.size();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == REPLAY_ITEM_ACTION && items[i].action.kind == PLAY_ACTION_BOARD) lastPlacement = i;
  uint8_t token[RANDOM_TOKEN_BYTES];
  if (!newTokenHex.empty()) TokenBytes(newTokenHex, token);
  ReplayWriter w;
  ReplayWriterStart(w, reader.gameKind, newTokenHex.empty() ? reader.token : token);
  for (size_t i = 0; i < lastPlacement; ++i) {
    const ReplayItem& it = items[i];
    if (it.kind == REPLAY_ITEM_SESSION) ReplayWriterSession(w, it.session);
    if (it.kind == REPLAY_ITEM_FRAME) ReplayWriterFrame(w, it.stepMs);
    if (it.kind == REPLAY_ITEM_ACTION) ReplayWriterAction(w, it.action, it.beforeRules);
  }
  PlayAction quit = {};
  quit.kind = PLAY_ACTION_QUIT;
  ReplayWriterAction(w, quit, false);
  ReplayWriterEnd(w, items.back().end);
  std::string out(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  return out;
}

// Offsets in a replay of the second version: the first session's record
// follows the header; its crack counter is its third byte, the rules'
// generator's value count its last four.
constexpr size_t SESSION_AT = REPLAY_HEADER_BYTES + 1;
constexpr size_t SESSION_CRACKS = SESSION_AT + 2;
constexpr size_t SESSION_DRAWS = SESSION_AT + REPLAY_SESSION_BYTES - 4;

ScoreReply ServeFrom(ScoreStore& store, const std::string& method, const std::string& target,
                     const std::string& body = "", int64_t now = T0, const ScoredPolicy& policy = ScoredPolicy(),
                     const std::string& client = CLIENT) {
  ScoreRequest request;
  request.method = method;
  request.target = target;
  request.body = body;
  request.now = now;
  request.client = client;
  return HandleScoreRequest(request, store, policy);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

class ScoreRequestTest : public ::testing::TestWithParam<ScoreBackend> {
 protected:
  void SetUp() override {
    std::string error;
    store_ = backend_.OpenFresh(&error);
    ASSERT_NE(store_, nullptr) << error;
  }
  ScoreReply Serve(const std::string& method, const std::string& target, const std::string& body = "",
                   int64_t now = T0 + 3600) {
    return ServeFrom(*store_, method, target, body, now, policy_);
  }
  ScoreReply Share(const std::string& query) { return Serve("GET", "/sendscores.php?" + query); }
  ScoreReply Upload(const std::string& query, const std::string& body, int64_t now = T0 + 3600) {
    return Serve("POST", "/sendreplay.php?" + query, body, now);
  }
  // The n-th seed, issued at T0 (an hour before the uploads) to a client
  // of its own, so no limit stands in the way.
  std::string Issue(int n, int64_t at = T0) {
    int64_t retry = 0;
    const std::string hex = TokenHex(n);
    EXPECT_EQ(store_->IssueSeed(hex, "203.0.113." + std::to_string(n), at, policy_.seeds, &retry), SEED_ISSUED);
    return hex;
  }
  // Stored entries of every mode (the verified ones alone when verifiedOnly).
  int Count(bool verifiedOnly) {
    int count = 0;
    for (const char* mode : SCORED_MODES) {
      std::vector<StoredScore> rows;
      EXPECT_TRUE(store_->Best(mode, 1000, verifiedOnly, &rows));
      count += int(rows.size());
    }
    return count;
  }
  ScoreBackendFixture backend_{GetParam()};
  std::unique_ptr<ScoreStore> store_;
  ScoredPolicy policy_;
};

}  // namespace

TEST_P(ScoreRequestTest, ASeededGameVerifiesItsEntryOnce) {
  const Recorded game = Record(Issue(1), 100, "Pip", 4000);
  ASSERT_FALSE(game.query.empty());
  ASSERT_TRUE(StartsWith(Share(game.query).body, "[OK]"));
  EXPECT_EQ(Share(game.query).body, "[BAD_GOT] score already stored\n");

  const ScoreReply verified = Upload(game.query, game.bytes);
  EXPECT_EQ(verified.status, 200);
  EXPECT_EQ(verified.body, "[OK] [VERIFIED] replay verified: score " + std::to_string(game.score) + ", level " +
                               std::to_string(game.level) + ", minutes " + std::to_string(game.minutes) + "\n");
  ASSERT_EQ(Count(true), 1);
  std::string kept;
  ASSERT_EQ(store_->Replay(1, &kept), LOOKUP_FOUND);
  EXPECT_EQ(kept, game.bytes);
  StoredSeed seed;
  ASSERT_EQ(store_->FindSeed(TokenHex(1), &seed), LOOKUP_FOUND);
  EXPECT_TRUE(seed.checked);
  EXPECT_EQ(seed.entry, 1);

  // Told to the game when it shares the entry again, and refused as a second replay.
  EXPECT_EQ(Share(game.query).body, "[BAD_GOT] [VERIFIED] score already stored, its replay verified\n");
  const ScoreReply again = Upload(game.query, game.bytes);
  EXPECT_EQ(again.status, 409);
  EXPECT_TRUE(StartsWith(again.body, "[BAD] [VERIFIED] ")) << again.body;

  const ScoreReply download = Serve("GET", "/replay/1.rpl");
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(download.contentType, "application/octet-stream");
  EXPECT_EQ(download.body, game.bytes);
  ASSERT_EQ(download.headers.size(), 1u);
  EXPECT_EQ(download.headers[0].second, "attachment; filename=\"yolkshaper-1.rpl\"");
}

// GET /seed: one line the game reads (protocol/score_check.h), a fresh
// token each time; a client past its limits gets 429 with the wait, while
// another client is served; the limits' windows slide.
TEST_P(ScoreRequestTest, SeedsAreIssuedWithinEachClientsLimits) {
  auto seed = [&](int64_t now, const std::string& client) {
    return ServeFrom(*store_, "GET", "/seed", "", now, policy_, client);
  };
  std::vector<std::string> tokens;
  for (int minute = 0; minute < 8; ++minute)
    for (int k = 0; k < 4; ++k) {
      const ScoreReply reply = seed(T0 + 60 * minute + k, CLIENT);
      if (reply.status != 200) continue;
      uint8_t token[SCORE_SEED_BYTES];
      uint32_t seconds = 0;
      ASSERT_TRUE(ScoreSeedLineRead(reply.body.c_str(), token, &seconds)) << reply.body;
      EXPECT_EQ(seconds, 48u * 3600u);
      EXPECT_EQ(reply.body, "[SEED] " + SeedTokenHex(token) + " 172800\n");
      tokens.push_back(SeedTokenHex(token));
      StoredSeed stored;
      EXPECT_EQ(store_->FindSeed(tokens.back(), &stored), LOOKUP_FOUND);
      EXPECT_EQ(stored.issued, T0 + 60 * minute + k);
      EXPECT_FALSE(stored.checked);
    }
  // 4 a minute for seven minutes, then the hour's 30 are reached.
  EXPECT_EQ(tokens.size(), 30u);
  for (size_t i = 1; i < tokens.size(); ++i) EXPECT_NE(tokens[i], tokens[0]);

  struct Case {
    const char* name;
    int64_t now;
    const char* client;
    int status;
    const char* retryAfter;  // null: none
  };
  const Case cases[] = {
      {"the hour's cap", T0 + 60 * 8, CLIENT, 429, "3120"},
      {"another client", T0 + 60 * 8, "198.51.100.8", 200, nullptr},
      {"an IPv6 /64", T0 + 60 * 8, "2001:db8:1:2::/64", 200, nullptr},
      {"the hour past the first seed", T0 + 3601, CLIENT, 200, nullptr},
      {"and the minute's cap again", T0 + 3601, CLIENT, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScoreReply reply = seed(c.now, c.client);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    if (c.retryAfter != nullptr) {
      EXPECT_TRUE(StartsWith(reply.body, "[BAD] this address has all the seeds it may have for now (4 a minute, 30 "
                                         "an hour): the next in "))
          << reply.body;
      ASSERT_EQ(reply.headers.size(), 1u);
      EXPECT_EQ(reply.headers[0].first, "Retry-After");
      EXPECT_EQ(reply.headers[0].second, c.retryAfter);
    }
  }
  // A burst within one minute: the fifth waits for the minute to pass.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(seed(T0 + 10000 + k, "198.51.100.9").status, 200);
  const ScoreReply fifth = seed(T0 + 10004, "198.51.100.9");
  EXPECT_EQ(fifth.status, 429);
  ASSERT_EQ(fifth.headers.size(), 1u);
  EXPECT_EQ(fifth.headers[0].second, "56");
  EXPECT_EQ(seed(T0 + 10060, "198.51.100.9").status, 200);
}

// The forgeries of the attacks on verification, each with a seed of its
// own unless it reuses one: every one is refused with its own reason, and
// nothing is stored (no entry verified, no replay kept, no seed naming an
// entry but the one honest game's).
TEST_P(ScoreRequestTest, EveryForgeryIsRefusedWithItsOwnReasonAndNothingIsStored) {
  // The honest game, verified: the one a copier downloads.
  const Recorded honest = Record(Issue(1), 100, "Hen", 4000);
  ASSERT_TRUE(StartsWith(Share(honest.query).body, "[OK]"));
  ASSERT_TRUE(StartsWith(Upload(honest.query, honest.bytes).body, "[OK] [VERIFIED]"));
  auto copyOf = [&](int id, const std::string& name) {
    return Query(id, name, honest.score, honest.level, honest.minutes, "Easy");
  };
  int next = 2;
  auto fresh = [&](int id, uint32_t frames = 4000, uint32_t wait = 30, bool undo = false) {
    return Record(Issue(next++), id, "Fox", frames, wait, undo);
  };

  struct Case {
    const char* name;
    std::string query;
    std::string body;
    int status;
    const char* reason;  // a part of the reply
    int64_t now = T0 + 3600;
  };
  std::vector<Case> cases;
  // Copies of the verified game, and its trimmed and re-ended copy, under
  // new names: its seed is spent.
  cases.push_back({"a copy under a new name", copyOf(201, "Copycat"), honest.bytes, 409, "its seed was spent"});
  const std::string trimmed = TrimmedCopy(honest.bytes, "");
  cases.push_back({"the trimmed copy, re-ended", copyOf(202, "Trimmer"), trimmed, 409, "its seed was spent"});
  // The same trimmed game with a fresh seed of the copier's: another game.
  cases.push_back({"the trimmed copy under a fresh seed", copyOf(203, "Trimmer"), TrimmedCopy(honest.bytes, Issue(next++)),
                   422, "does not play back"});
  // A second game played from the verified game's seed.
  const Recorded second = Record(TokenHex(1), 204, "Twice", 4000, 30, false, 99);
  cases.push_back({"a second game of a spent seed", second.query, second.bytes, 409, "its seed was spent"});
  // Sessions and the generator: the game must start where its seed starts it.
  Recorded cracks = fresh(205);
  cracks.bytes[SESSION_CRACKS] = char(cracks.bytes[SESSION_CRACKS] + 1);
  cases.push_back({"a changed crack counter", cracks.query, cracks.bytes, 422,
                   "session 1 starts with another crack counter than the game starts with"});
  Recorded drawn = fresh(206);
  drawn.bytes[SESSION_DRAWS] = char(drawn.bytes[SESSION_DRAWS] + 7);
  cases.push_back({"a chosen generator state", drawn.query, drawn.bytes, 422,
                   "session 1 starts with another state of the random generator than the game starts with"});
  // Undo re-rolls: only the first version's games re-drew the nests at an undo.
  cases.push_back({"an undo that re-rolled (first version)", Query(207, "Fox", 4235, 11, 8, "Easy"),
                   Fixture("v1/easy_pause_undo.rpl"), 422, "a replay of the first version"});
  // A bot's pace: an action every frame.
  const Recorded bot = fresh(208, 4000, 1);
  cases.push_back({"a bot acting every frame", bot.query, bot.bytes, 422, "comes faster than a person plays"});
  // Padding: a record that changes nothing, and bytes after the end.
  Recorded padded = fresh(209);
  const std::string step = {char(REPLAY_TAG_BASE_STEP), char(31)};
  padded.bytes.insert(padded.bytes.size() - 1 - REPLAY_END_BYTES, step);
  cases.push_back({"a record that changes nothing", padded.query, padded.bytes, 422,
                   "not written as the game writes what it holds"});
  Recorded tail = fresh(210);
  const std::string untouched = tail.bytes;
  tail.bytes += std::string(1000, '\0');
  cases.push_back({"padded past its end", tail.query, tail.bytes, 422, "not a replay"});
  Recorded big = fresh(211);
  std::string filler;
  for (size_t i = 0; i < (size_t(1) << 19) - 2000; ++i) filler += step;
  big.bytes.insert(big.bytes.size() - 1 - REPLAY_END_BYTES, filler);
  cases.push_back({"padded to the 1 MB limit", big.query, big.bytes, 422, "not written as the game writes"});
  // Costly: undo cycles past the work a check may cost (two hours of play).
  const Recorded costly = fresh(212, 244000, 12, true);
  cases.push_back({"undo cycles past the work bound", costly.query, costly.bytes, 422,
                   "takes the check past the work it may cost", T0 + 3 * 3600});
  // The end digest off by one: played, refused, and its seed spent; sent
  // again it costs a lookup.
  Recorded offByOne = fresh(213);
  offByOne.bytes.back() = char(offByOne.bytes.back() + 1);
  cases.push_back({"an end digest off by one", offByOne.query, offByOne.bytes, 422,
                   "the replay ends with another game on the board"});
  cases.push_back({"the same sent again", offByOne.query, offByOne.bytes, 409, "its seed was spent"});
  // Seeds: expired, never issued, none at all; and a game longer than the
  // time since its seed was issued.
  const Recorded late = fresh(214);
  cases.push_back({"an expired seed", late.query, late.bytes, 422, "its seed expired: issued 48 hours ago, valid for 48",
                   T0 + 48 * 3600 + 1});
  const Recorded unissued = Record(TokenHex(9999), 215, "Fox", 4000);
  cases.push_back({"a seed never issued", unissued.query, unissued.bytes, 422, "its seed was not issued by this server"});
  const Recorded clock = Record("", 216, "Fox", 4000);
  cases.push_back({"a game its start clock seeded", clock.query, clock.bytes, 422,
                   "the game did not start from a seed this server issued"});
  const Recorded quick = fresh(217);
  cases.push_back({"more play than time since the issue", quick.query, quick.bytes, 422,
                   "s of play, more than the 10 s since its seed was issued", T0 + 10});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.query.empty());
    const ScoreReply shared = Share(c.query);
    ASSERT_TRUE(StartsWith(shared.body, "[OK]") || StartsWith(shared.body, "[BAD_GOT]")) << shared.body;
    const ScoreReply reply = Upload(c.query, c.body, c.now);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_TRUE(StartsWith(reply.body, "[BAD] ")) << reply.body;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << "one line";
    EXPECT_EQ(reply.body.find("[VERIFIED]"), std::string::npos);
    EXPECT_EQ(Count(true), 1);
    for (int64_t id = 2; id <= int64_t(cases.size()) + 2; ++id) {
      std::string kept;
      EXPECT_EQ(store_->Replay(id, &kept), LOOKUP_MISSING) << id;
    }
  }
  // The seeds a refusal spent stay spent; the ones refused before their
  // check (expired, too soon) are still to be checked.
  StoredSeed seed;
  ASSERT_EQ(store_->FindSeed(cracks.token, &seed), LOOKUP_FOUND);
  EXPECT_TRUE(seed.checked);
  EXPECT_EQ(seed.entry, 0);
  ASSERT_EQ(store_->FindSeed(quick.token, &seed), LOOKUP_FOUND);
  EXPECT_FALSE(seed.checked);
  ASSERT_EQ(store_->FindSeed(late.token, &seed), LOOKUP_FOUND);
  EXPECT_FALSE(seed.checked);
  // A game left as it was verifies, from its own seed, once time has passed.
  EXPECT_TRUE(StartsWith(Upload(tail.query, untouched).body, "[OK] [VERIFIED]"));
  EXPECT_TRUE(StartsWith(Upload(quick.query, quick.bytes).body, "[OK] [VERIFIED]"));
  EXPECT_EQ(Count(true), 3);
}

TEST_P(ScoreRequestTest, MethodsAndPaths) {
  const std::string query = Query(100, "Pip", 742, 5, 1, "Relaxed");
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    int status;
    const char* start;  // of the body
    const char* allow;  // the Allow header, or null
  };
  const Case cases[] = {
      {"GET of a replay upload", "GET", "/sendreplay.php?" + query, 405, "[BAD] only POST", "POST"},
      {"POST of a score", "POST", "/sendscores.php?" + query, 405, "[BAD] only GET", "GET"},
      {"POST for a seed", "POST", "/seed", 405, "[BAD] only GET", "GET"},
      {"HEAD for a seed", "HEAD", "/seed", 405, "[BAD] only GET", "GET"},
      {"a seed", "GET", "/seed", 200, "[SEED] ", nullptr},
      {"POST to the JSON list", "POST", "/scores.json", 405, "only GET", "GET, HEAD"},
      {"POST to a replay", "POST", "/replay/1.rpl", 405, "only GET", "GET, HEAD"},
      {"a replay not held", "GET", "/replay/1.rpl", 404, "no verified replay", nullptr},
      {"a leading zero", "GET", "/replay/01.rpl", 404, "not found", nullptr},
      {"no number", "GET", "/replay/.rpl", 404, "not found", nullptr},
      {"a letter", "GET", "/replay/1a.rpl", 404, "not found", nullptr},
      {"19 digits", "GET", "/replay/1234567890123456789.rpl", 404, "not found", nullptr},
      {"another ending", "GET", "/replay/1.dat", 404, "not found", nullptr},
      {"the JSON list", "GET", "/scores.json", 200, "{\"game\": \"Yolkshaper\"", nullptr},
      {"the health check", "GET", "/health", 200, "ok\n", nullptr},
      {"POST to the health check", "POST", "/health", 405, "only GET", "GET, HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScoreReply reply = Serve(c.method, c.target);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(StartsWith(reply.body, c.start)) << reply.body;
    if (c.allow) {
      ASSERT_EQ(reply.headers.size(), 1u);
      EXPECT_EQ(reply.headers[0].first, "Allow");
      EXPECT_EQ(reply.headers[0].second, c.allow);
    }
  }
  for (const auto& [method, target, check] :
       {std::make_tuple("POST", "/sendreplay.php?" + query, true), std::make_tuple("POST", std::string("/sendreplay.php"), true),
        std::make_tuple("GET", "/sendreplay.php?" + query, false), std::make_tuple("POST", std::string("/seed"), false),
        std::make_tuple("POST", std::string("/sendreplay.phpx"), false)}) {
    ScoreRequest request;
    request.method = method;
    request.target = target;
    EXPECT_EQ(ScoreRequestIsCheck(request), check) << method << " " << target;
  }
}

// A store that cannot be read or written: 503 without a marker, so the
// game retries later, and the health check says so.
TEST(ScoreRequestFailingStore, AnswersUnavailable) {
  MemoryScoreStore store;
  const std::string query = Query(100, "Pip", 742, 5, 1, "Relaxed");
  ASSERT_TRUE(StartsWith(ServeFrom(store, "GET", "/sendscores.php?" + query).body, "[OK]"));
  store.failing = true;
  for (const ScoreReply& reply :
       {ServeFrom(store, "GET", "/sendscores.php?" + query),
        ServeFrom(store, "POST", "/sendreplay.php?" + query, Fixture("relaxed_to_end.rpl")),
        ServeFrom(store, "GET", "/seed"), ServeFrom(store, "GET", "/replay/1.rpl"),
        ServeFrom(store, "GET", "/scores.json"), ServeFrom(store, "GET", "/"), ServeFrom(store, "GET", "/health")}) {
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body.find('['), std::string::npos) << reply.body;
  }
  store.failing = false;
  EXPECT_EQ(ServeFrom(store, "GET", "/health").status, 200);
}

// A check that passes and cannot be kept gives its seed's check back: the
// game sends the replay again later and it verifies then.
TEST(ScoreRequestFailingStore, ACheckThatCannotBeKeptCanBeSentAgain) {
  MemoryScoreStore store;
  int64_t retry = 0;
  ASSERT_EQ(store.IssueSeed(TokenHex(1), CLIENT, T0, SeedLimits(), &retry), SEED_ISSUED);
  const Recorded game = Record(TokenHex(1), 100, "Pip", 4000);
  ASSERT_TRUE(StartsWith(ServeFrom(store, "GET", "/sendscores.php?" + game.query).body, "[OK]"));
  store.failReplays = true;
  const ScoreReply failed = ServeFrom(store, "POST", "/sendreplay.php?" + game.query, game.bytes, T0 + 3600);
  EXPECT_EQ(failed.status, 503);
  EXPECT_EQ(failed.body.find('['), std::string::npos) << failed.body;
  store.failReplays = false;
  EXPECT_TRUE(StartsWith(ServeFrom(store, "POST", "/sendreplay.php?" + game.query, game.bytes, T0 + 3700).body,
                         "[OK] [VERIFIED]"));
}

// A store that can be read but not written (a full disk): the page is
// still shown, while submissions get 503 and so does the health check, so
// a load balancer sends the players elsewhere.
TEST(ScoreRequestFailingStore, HealthSaysWhenNothingCanBeStored) {
  MemoryScoreStore store;
  store.readOnly = true;
  EXPECT_EQ(ServeFrom(store, "GET", "/sendscores.php?" + Query(100, "Pip", 742, 5, 1, "Relaxed")).status, 503);
  EXPECT_EQ(ServeFrom(store, "GET", "/seed").status, 503);
  EXPECT_EQ(ServeFrom(store, "GET", "/").status, 200);
  const ScoreReply health = ServeFrom(store, "GET", "/health");
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.body.find('['), std::string::npos) << health.body;
  store.readOnly = false;
  EXPECT_EQ(ServeFrom(store, "GET", "/health").status, 200);
}

TEST_P(ScoreRequestTest, ThePageAndTheListShowWhatIsVerified) {
  const Recorded game = Record(Issue(1), 100, "Pip", 4000);
  ASSERT_TRUE(StartsWith(Share(game.query).body, "[OK]"));
  ASSERT_TRUE(StartsWith(Upload(game.query, game.bytes).body, "[OK]"));
  // A forged entry with a correct check value and no replay; a name the
  // list must carry as UTF-8 and escaped.
  ASSERT_TRUE(StartsWith(Share(Query(7, "R%E9n%C9%20%22%3Cb%3E%5C", 99990, 40, 30, "Easy")).body, "[OK]"));

  const std::string scores = std::to_string(game.score) + ", \"level\": " + std::to_string(game.level) +
                             ", \"minutes\": " + std::to_string(game.minutes);
  const std::string json = Serve("GET", "/scores.json").body;
  EXPECT_NE(json.find("{\"rank\": 1, \"id\": 2, \"name\": \"R\xC3\xA9n\xC3\x89 \\\"\\u003cb\\u003e\\\\\", \"score\": "
                      "99990, \"level\": 40, \"minutes\": 30, \"date\": \"2026-01-01\", \"verified\": false, "
                      "\"replay\": null, \"unverifiedReason\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"rank\": 2, \"id\": 1, \"name\": \"Pip\", \"score\": " + scores +
                      ", \"date\": \"2026-01-01\", \"verified\": true, \"replay\": \"/replay/1.rpl\", "
                      "\"unverifiedReason\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"verification\": {\"promises\": \"A verified score is a game started from a seed this server "
                      "issued"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"doesNotPromise\": \"It does not say who played: a program can play an issued seed at a "
                      "person's pace, and a player can ask for up to 30 seeds an hour"),
            std::string::npos)
      << json;
  const std::string page = Serve("GET", "/").body;
  EXPECT_NE(page.find("<td>Pip</td><td class=\"n\">" + std::to_string(game.score) + "</td><td class=\"n\">" +
                      std::to_string(game.level) + "</td><td>2026-01-01</td><td><span "
                      "class=\"verified\">verified</span> <a href=\"/replay/1.rpl\" download>replay</a></td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>2026-01-01</td><td></td></tr>"), std::string::npos);  // the forged one: no mark
  EXPECT_NE(page.find("It does not say who played: a program can play an issued seed at a person&#39;s pace"),
            std::string::npos);

  policy_.verifiedOnly = true;
  const std::string onlyJson = Serve("GET", "/scores.json").body;
  const std::string onlyPage = Serve("GET", "/").body;
  EXPECT_NE(onlyJson.find("\"verifiedOnly\": true"), std::string::npos);
  EXPECT_NE(onlyJson.find("{\"rank\": 1, \"id\": 1, \"name\": \"Pip\""), std::string::npos) << onlyJson;
  EXPECT_EQ(onlyJson.find("99990"), std::string::npos);
  EXPECT_NE(onlyPage.find("<td>Pip</td>"), std::string::npos);
  EXPECT_EQ(onlyPage.find("99990"), std::string::npos);
  EXPECT_NE(onlyPage.find("No verified scores yet."), std::string::npos);  // the other modes
}

// An entry verified before the server issued seeds keeps its replay and
// shows, with the reason, as verified no more; its replay cannot verify it
// again, and it is absent with verifiedOnly.
TEST(ScoreRequestEarlierEntries, ShowAsUnverifiedWithTheReason) {
  MemoryScoreStore store;
  const std::string query = Query(100, "Pip", 742, 5, 1, "Relaxed");
  ASSERT_TRUE(StartsWith(ServeFrom(store, "GET", "/sendscores.php?" + query).body, "[OK]"));
  store.entries[0].earlierReplay = true;
  store.entries[0].replay = Fixture("relaxed_to_end.rpl");
  EXPECT_EQ(ServeFrom(store, "GET", "/sendscores.php?" + query).body, "[BAD_GOT] score already stored\n");
  const ScoreReply upload = ServeFrom(store, "POST", "/sendreplay.php?" + query, Fixture("relaxed_to_end.rpl"));
  EXPECT_EQ(upload.status, 409);
  EXPECT_EQ(upload.body, "[BAD] the entry keeps a replay verified before this server issued seeds: it stays "
                         "unverified\n");
  const std::string json = ServeFrom(store, "GET", "/scores.json").body;
  EXPECT_NE(json.find("\"verified\": false, \"replay\": null, \"unverifiedReason\": \"" +
                      std::string(SCORED_EARLIER_REASON) + "\"}"),
            std::string::npos)
      << json;
  const std::string page = ServeFrom(store, "GET", "/").body;
  EXPECT_NE(page.find("<td><span class=\"earlier\">no longer verified*</span></td>"), std::string::npos) << page;
  EXPECT_NE(page.find("* No longer verified: verified before this server issued seeds"), std::string::npos);
  EXPECT_EQ(ServeFrom(store, "GET", "/replay/1.rpl").body, Fixture("relaxed_to_end.rpl"));  // nothing deleted
  ScoredPolicy only;
  only.verifiedOnly = true;
  EXPECT_EQ(ServeFrom(store, "GET", "/scores.json", "", T0, only).body.find("Pip"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreRequestTest, ::testing::ValuesIn(ScoreBackends(false)),
                         [](const ::testing::TestParamInfo<ScoreBackend>& info) {
                           return std::string(ScoreBackendName(info.param));
                         });

// The fixture recorded from a token (as the fuzz target's corpus holds it)
// verifies once its seed is issued, an hour before.
TEST(ScoreRequestFixture, TheTokenGameVerifiesFromItsIssuedSeed) {
  MemoryScoreStore store;
  const std::string query = Query(4321, "Pip", 2060, 10, 10, "Hard");
  ASSERT_TRUE(StartsWith(ServeFrom(store, "GET", "/sendscores.php?" + query).body, "[OK]"));
  const std::string replay = Fixture("hard_token.rpl");
  EXPECT_EQ(ServeFrom(store, "POST", "/sendreplay.php?" + query, replay).body,
            "[BAD] its seed was not issued by this server (or expired and was dropped)\n");
  int64_t retry = 0;
  ASSERT_EQ(store.IssueSeed("5f3c9a0e7b21d4486e0f13a9c2b75d11", CLIENT, T0 - 3600, SeedLimits(), &retry),
            SEED_ISSUED);
  EXPECT_EQ(ServeFrom(store, "POST", "/sendreplay.php?" + query, replay).body,
            "[OK] [VERIFIED] replay verified: score 2060, level 10, minutes 10\n");
}
