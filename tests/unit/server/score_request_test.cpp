// The score server's request handling over each store (memory, SQLite,
// PostgreSQL when one is given): the same answers from every back end;
// replays verify their own entry and nothing else, every refusal changes
// nothing, the page and the JSON list show what is verified.
#include "server/score_request.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "protocol/score_check.h"
#include "tests/support/score_backends.h"
#include "server/replay_check.h"
#include "server/score_page.h"

namespace {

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

// relaxed_to_end.rpl: kind relaxed score 742 level 5 minutes 1.
const std::string RELAXED = Query(100, "Pip", 742, 5, 1, "Relaxed");

ScoreReply ServeFrom(ScoreStore& store, const std::string& method, const std::string& target,
                     const std::string& body = "", bool verifiedOnly = false) {
  ScoreRequest request;
  request.method = method;
  request.target = target;
  request.body = body;
  request.now = 1767225600;  // 2026-01-01
  ScoredPolicy policy;
  policy.verifiedOnly = verifiedOnly;
  return HandleScoreRequest(request, store, policy);
}

class ScoreRequestTest : public ::testing::TestWithParam<ScoreBackend> {
 protected:
  void SetUp() override {
    std::string error;
    store_ = backend_.OpenFresh(&error);
    ASSERT_NE(store_, nullptr) << error;
  }
  ScoreReply Serve(const std::string& method, const std::string& target, const std::string& body = "",
                   bool verifiedOnly = false) {
    return ServeFrom(*store_, method, target, body, verifiedOnly);
  }
  ScoreReply Share(const std::string& query) { return Serve("GET", "/sendscores.php?" + query); }
  ScoreReply Upload(const std::string& query, const std::string& body) {
    return Serve("POST", "/sendreplay.php?" + query, body);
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
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

}  // namespace

TEST_P(ScoreRequestTest, AReplayVerifiesItsEntryOnce) {
  const std::string replay = Fixture("relaxed_to_end.rpl");
  ASSERT_FALSE(replay.empty());
  ASSERT_TRUE(StartsWith(Share(RELAXED).body, "[OK]"));
  EXPECT_EQ(Share(RELAXED).body, "[BAD_GOT] score already stored\n");

  const ScoreReply verified = Upload(RELAXED, replay);
  EXPECT_EQ(verified.status, 200);
  EXPECT_EQ(verified.body, "[OK] [VERIFIED] replay verified: score 742, level 5, minutes 1\n");
  ASSERT_EQ(Count(true), 1);
  std::string kept;
  ASSERT_EQ(store_->Replay(1, &kept), LOOKUP_FOUND);
  EXPECT_EQ(kept, replay);

  // Told to the game when it shares the entry again, and refused as a second replay.
  EXPECT_EQ(Share(RELAXED).body, "[BAD_GOT] [VERIFIED] score already stored, its replay verified\n");
  const ScoreReply again = Upload(RELAXED, replay);
  EXPECT_EQ(again.status, 409);
  EXPECT_TRUE(StartsWith(again.body, "[BAD] [VERIFIED] ")) << again.body;

  const ScoreReply download = Serve("GET", "/replay/1.rpl");
  EXPECT_EQ(download.status, 200);
  EXPECT_EQ(download.contentType, "application/octet-stream");
  EXPECT_EQ(download.body, replay);
  ASSERT_EQ(download.headers.size(), 1u);
  EXPECT_EQ(download.headers[0].second, "attachment; filename=\"yolkshaper-1.rpl\"");
}

// Each refusal answers one "[BAD]" line with its reason and changes
// nothing; the same entry still verifies afterwards.
TEST_P(ScoreRequestTest, BadReplaysAreRefusedAndChangeNothing) {
  const std::string replay = Fixture("relaxed_to_end.rpl");
  const std::string hard = Fixture("hard_to_end.rpl");
  ASSERT_TRUE(StartsWith(Share(RELAXED).body, "[OK]"));
  // The end record's last field is the digest of the game as it ended: a
  // replay that claims another final board.
  std::string tampered = replay;
  tampered.back() = char(tampered.back() ^ 0x10);
  struct Case {
    const char* name;
    std::string query;  // shared first unless it is RELAXED or held is false
    std::string body;
    int status;
    const char* reason;  // a part of the reply
    bool held = true;
  };
  const Case cases[] = {
      {"no such entry", Query(101, "Pip", 742, 5, 1, "Relaxed"), replay, 409, "no such entry", false},
      {"over the cap", RELAXED, std::string(SCORED_REPLAY_MAX + 1, 'Y'), 413, "over the limit"},
      {"no body", RELAXED, "", 422, "no replay"},
      {"not a replay", RELAXED, "GET / HTTP/1.0\r\n\r\n", 422, "not a replay"},
      {"cut short", RELAXED, replay.substr(0, replay.size() - 7), 422, "not a replay"},
      {"tampered", RELAXED, tampered, 422, "does not play back"},
      {"another game", RELAXED, hard, 422, "of a game of Hard"},
      {"another score", Query(102, "Pip", 743, 5, 1, "Relaxed"), replay, 422, "scores 742, the entry 743"},
      {"another level", Query(103, "Pip", 742, 6, 1, "Relaxed"), replay, 422, "level 5, the entry 6"},
      {"other minutes", Query(104, "Pip", 742, 5, 2, "Relaxed"), replay, 422, "minutes played: 1 in the replay's game, 2 in the entry"},
      {"another mode", Query(105, "Pip", 742, 5, 1, "Easy"), replay, 422, "of a game of Relaxed, the entry of Easy"},
      {"a bad query", RELAXED + "&s=1", replay, 400, "given twice", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.held && c.query != RELAXED) {
      ASSERT_TRUE(StartsWith(Share(c.query).body, "[OK]"));
    }
    const int entries = Count(false);
    const ScoreReply reply = Upload(c.query, c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(StartsWith(reply.body, "[BAD] ")) << reply.body;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << "one line";
    EXPECT_EQ(reply.body.find("[VERIFIED]"), std::string::npos);
    EXPECT_EQ(Count(true), 0);
    EXPECT_EQ(Count(false), entries);
  }
  EXPECT_TRUE(StartsWith(Upload(RELAXED, replay).body, "[OK] [VERIFIED]"));

  // The verified game verifies no second entry, not even its copy under another name.
  const std::string copy = Query(106, "Copycat", 742, 5, 1, "Relaxed");
  ASSERT_TRUE(StartsWith(Share(copy).body, "[OK]"));
  const ScoreReply taken = Upload(copy, replay);
  EXPECT_EQ(taken.status, 409);
  EXPECT_EQ(taken.body, "[BAD] this game's replay verifies another entry already\n");
  EXPECT_EQ(Count(true), 1);
}

TEST_P(ScoreRequestTest, MethodsAndPaths) {
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    int status;
    const char* start;  // of the body
    const char* allow;  // the Allow header, or null
  };
  const Case cases[] = {
      {"GET of a replay upload", "GET", "/sendreplay.php?" + RELAXED, 405, "[BAD] only POST", "POST"},
      {"POST of a score", "POST", "/sendscores.php?" + RELAXED, 405, "[BAD] only GET", "GET"},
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

}

// A store that cannot be read or written: 503 without a marker, so the
// game retries later, and the health check says so.
TEST(ScoreRequestFailingStore, AnswersUnavailable) {
  MemoryScoreStore store;
  ASSERT_TRUE(StartsWith(ServeFrom(store, "GET", "/sendscores.php?" + RELAXED).body, "[OK]"));
  store.failing = true;
  for (const ScoreReply& reply :
       {ServeFrom(store, "GET", "/sendscores.php?" + RELAXED),
        ServeFrom(store, "POST", "/sendreplay.php?" + RELAXED, Fixture("relaxed_to_end.rpl")),
        ServeFrom(store, "GET", "/replay/1.rpl"), ServeFrom(store, "GET", "/scores.json"), ServeFrom(store, "GET", "/"),
        ServeFrom(store, "GET", "/health")}) {
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body.find('['), std::string::npos) << reply.body;
  }
  store.failing = false;
  EXPECT_EQ(ServeFrom(store, "GET", "/health").status, 200);
}

// A store that can be read but not written (a full disk): the page is
// still shown, while submissions get 503 and so does the health check, so
// a load balancer sends the players elsewhere.
TEST(ScoreRequestFailingStore, HealthSaysWhenNothingCanBeStored) {
  MemoryScoreStore store;
  store.readOnly = true;
  EXPECT_EQ(ServeFrom(store, "GET", "/sendscores.php?" + RELAXED).status, 503);
  EXPECT_EQ(ServeFrom(store, "GET", "/").status, 200);
  const ScoreReply health = ServeFrom(store, "GET", "/health");
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.body.find('['), std::string::npos) << health.body;
  store.readOnly = false;
  EXPECT_EQ(ServeFrom(store, "GET", "/health").status, 200);
}

TEST_P(ScoreRequestTest, ThePageAndTheListShowWhatIsVerified) {
  ASSERT_TRUE(StartsWith(Share(RELAXED).body, "[OK]"));
  ASSERT_TRUE(StartsWith(Upload(RELAXED, Fixture("relaxed_to_end.rpl")).body, "[OK]"));
  // A forged entry with a correct check value and no replay; a name the
  // list must carry as UTF-8 and escaped.
  ASSERT_TRUE(StartsWith(Share(Query(7, "R%E9n%C9%20%22%3Cb%3E%5C", 99990, 40, 30, "Relaxed")).body, "[OK]"));

  const std::string json = Serve("GET", "/scores.json").body;
  EXPECT_NE(json.find("{\"rank\": 1, \"id\": 2, \"name\": \"R\xC3\xA9n\xC3\x89 \\\"\\u003cb\\u003e\\\\\", \"score\": "
                      "99990, \"level\": 40, \"minutes\": 30, \"date\": \"2026-01-01\", \"verified\": false, "
                      "\"replay\": null}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"rank\": 2, \"id\": 1, \"name\": \"Pip\", \"score\": 742, \"level\": 5, \"minutes\": 1, "
                      "\"date\": \"2026-01-01\", \"verified\": true, \"replay\": \"/replay/1.rpl\"}"),
            std::string::npos)
      << json;
  const std::string page = Serve("GET", "/").body;
  EXPECT_NE(page.find("<td>Pip</td><td class=\"n\">742</td><td class=\"n\">5</td><td>2026-01-01</td><td><span "
                      "class=\"verified\">verified</span> <a href=\"/replay/1.rpl\" download>replay</a></td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>2026-01-01</td><td></td></tr>"), std::string::npos);  // the forged one: no mark

  const std::string onlyJson = Serve("GET", "/scores.json", "", true).body;
  const std::string onlyPage = Serve("GET", "/", "", true).body;
  EXPECT_NE(onlyJson.find("\"verifiedOnly\": true"), std::string::npos);
  EXPECT_NE(onlyJson.find("{\"rank\": 1, \"id\": 1, \"name\": \"Pip\""), std::string::npos) << onlyJson;
  EXPECT_EQ(onlyJson.find("99990"), std::string::npos);
  EXPECT_NE(onlyPage.find("<td>Pip</td>"), std::string::npos);
  EXPECT_EQ(onlyPage.find("99990"), std::string::npos);
  EXPECT_NE(onlyPage.find("No verified scores yet."), std::string::npos);  // the other modes
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreRequestTest, ::testing::ValuesIn(ScoreBackends(false)),
                         [](const ::testing::TestParamInfo<ScoreBackend>& info) {
                           return std::string(ScoreBackendName(info.param));
                         });
