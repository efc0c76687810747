// The day's game on the score server over each store (memory, SQLite,
// PostgreSQL when one is given): an entry is verified, ranked and listed
// once; every refusal (another day's seed or game, a day over or not
// begun by the server's clock, a later try of the name, a copy under
// another name, a body that is no day's game) has its own reason and
// stores nothing; the tables answer bad days clearly and escape names.
#include "server/daily_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/rules/game_state.h"
#include "game/rules/replay_format.h"
#include "game/rules/replay_player.h"
#include "protocol/daily_entry.h"
#include "server/daily_table.h"
#include "server/score_request.h"
#include "tests/support/score_backends.h"
#include "tools/sim/autoplay.h"

namespace {

// Days are decimal YYYYMMDD numbers, so comparing two of them as integers puts them in calendar
// order. DAY - 1 is the day before only because DAY is not the first of a month.
constexpr uint32_t DAY = 20270102;
constexpr int64_t DAY_START = 1798848000;  // 2027-01-02 00:00 UTC
// The default server clock of the tests: half a day after DAY began, so a game of DAY has had time
// to be played, and the grace of the day before, which runs to 03:00, is over.
constexpr int64_t NOON = DAY_START + 12 * 3600;

// The day's game of day played by the greedy bot on a jittering clock at
// a person's pace (waitFrames frames between actions), quit after frames
// frames if it still runs.
std::string RecordDaily(uint32_t day, uint64_t botSeed, uint32_t frames = 4000, uint32_t waitFrames = 30) {
  // SimPlayGame writes the replay into w through options.record. The bytes are copied into a
  // string before ReplayWriterFree, because w.out would not outlive it, and the game state is
  // reset afterwards so that the next recording or verification does not start from this game's
  // leftovers.
  ReplayWriter w;
  SimOptions options = {};
  options.kind = GAME_RELAXED;
  options.bot = SIM_BOT_GREEDY;
  options.startMs = 1234;
  options.botSeed = botSeed;
  options.frameLimit = frames;
  options.waitFrames = waitFrames;
  options.realClock = true;
  options.quitAtLimit = true;
  options.record = &w;
  options.dailyDate = day;
  SimPlayGame(options);
  std::string bytes(reinterpret_cast<const char*>(w.out.data), w.out.size);
  ReplayWriterFree(w);
  GameStateResetToLoad();
  return bytes;
}

// What a replay's end record claims.
ReplayEnd EndOf(const std::string& bytes) {
  // EXPECT is used rather than ASSERT because a function that returns a value cannot use ASSERT. A
  // replay that fails inspection therefore marks the test failed but still returns info.end, whose
  // numbers then mean nothing.
  ReplayInfo info;
  char reason[REPLAY_REASON_CAPACITY];
  EXPECT_TRUE(ReplayInspect(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ReplayLimits(), &info,
                            reason, sizeof reason))
      << reason;
  return info.end;
}

// The replay with its header naming another day (the game stays the one played).
std::string Redated(std::string bytes, uint32_t day) {
  // Bytes 7 to 10 of the header hold the day, lowest byte first. 20270102 is 0x01354C16, so they
  // become 16 4C 35 01. The string must be at least 11 bytes long.
  for (int i = 0; i < 4; ++i) bytes[size_t(7 + i)] = char((day >> (8 * i)) & 0xFF);
  return bytes;
}

// With position 0 given, rfind can match at the very start and nowhere else, so a long page is not
// searched through. An empty start matches any text.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Each test runs once per store backend and gets a freshly opened store, so no entry carries over
// from one test to the next. Requests go straight to HandleScoreRequest without a network, with
// the clock passed in as a number. Serve reads policy_ at each call, so a test can change the
// policy halfway through.
class DailyRequestTest : public ::testing::TestWithParam<ScoreBackend> {
 protected:
  void SetUp() override {
    std::string error;
    // ASSERT here ends SetUp with a fatal failure, and GoogleTest then skips the test body, which
    // would otherwise dereference a null store_.
    store_ = backend_.OpenFresh(&error);
    ASSERT_NE(store_, nullptr) << error;
  }
  ScoreReply Serve(const std::string& method, const std::string& target, const std::string& body = "",
                   int64_t now = NOON) {
    // The target goes in as it would stand on the request line, so callers must percent-encode
    // what needs it. The tests with bad escapes rely on nothing being encoded here.
    ScoreRequest request;
    request.method = method;
    request.target = target;
    request.body = body;
    request.now = now;
    request.client = "198.51.100.7";
    return HandleScoreRequest(request, *store_, policy_);
  }
  ScoreReply Enter(const std::string& name, const std::string& replay, int64_t now = NOON) {
    return Serve("POST", std::string(DAILY_ENTRY_PATH) + "?name=" + name, replay, now);
  }
  // Entries of a day.
  size_t Count(uint32_t day) {
    std::vector<StoredDaily> rows;
    // The limit of 1000 rows is well above what any test stores for one day, so the number of rows
    // is the number of entries. A failed read is reported as a failure and not mistaken for an
    // empty day.
    EXPECT_TRUE(store_->DailyBest(day, 1000, &rows));
    return rows.size();
  }
  // Declared before store_ so that it is destroyed after it: the store is closed while the fixture
  // that opened it still exists.
  ScoreBackendFixture backend_{GetParam()};
  std::unique_ptr<ScoreStore> store_;
  ScoredPolicy policy_;
};

}  // namespace

TEST(DailyDays, CountTheServersUtcDays) {
  EXPECT_EQ(DailyDayStart(DAY), DAY_START);
  EXPECT_EQ(DailyDayStart(20000101), 946684800);
  EXPECT_EQ(DailyDayStart(20280229), 1835395200);
  for (int64_t at : {DAY_START, DAY_START + 86399}) EXPECT_EQ(DailyDayOf(at), DAY) << at;
  // One second before midnight belongs to the day before, while DAY_START itself and DAY_START +
  // 86399 both belong to DAY. The day is half open, with its first second in and its end out.
  EXPECT_EQ(DailyDayOf(DAY_START - 1), 20270101u);
  // 1835395200 is the start of 2028-02-29, so one day later must be 1 March: the leap day is
  // counted and February ends after it.
  EXPECT_EQ(DailyDayOf(1835395200 + 86400), 20280301u);
  EXPECT_EQ(DailyDayOf(0), 19700101u);
  // Every day of the game's two centuries there and back.
  for (uint32_t d = 20000101; d <= 21991231; d = DailyDayOf(DailyDayStart(d) + 86400)) {
    // ASSERT stops at the first day that does not come back as itself, instead of repeating the
    // failure for the rest of some 73,000 days. The loop steps by 86400 seconds, so it also shows
    // that no day is skipped at month ends, leap days or the year 2100.
    ASSERT_EQ(DailyDayOf(DailyDayStart(d)), d);
    ASSERT_EQ(DailyDayText(d).size(), 10u);
  }
  struct Case {
    const char* text;
    DailyDayParse parse;
  };
  // DAY_MALFORMED is for text that is not a calendar date written as exactly YYYY-MM-DD;
  // DAY_UNKNOWN is for a real date outside 2000 to 2199. February 29 exists in 2000, which is
  // divisible by 400, but not in 2100. The "+027" case guards against a number parser that accepts
  // signs.
  const Case cases[] = {
      {"2027-01-02", DAY_PARSED}, {"2028-02-29", DAY_PARSED}, {"2000-02-29", DAY_PARSED},
      {"2100-02-29", DAY_MALFORMED}, {"2027-02-29", DAY_MALFORMED}, {"2027-04-31", DAY_MALFORMED},
      {"2027-13-01", DAY_MALFORMED}, {"2027-00-10", DAY_MALFORMED}, {"2027-01-00", DAY_MALFORMED},
      {"2027-1-02", DAY_MALFORMED}, {"2027-01-02x", DAY_MALFORMED}, {"2027/01/02", DAY_MALFORMED},
      {"+027-01-02", DAY_MALFORMED}, {"", DAY_MALFORMED}, {"1999-12-31", DAY_UNKNOWN},
      {"2200-01-01", DAY_UNKNOWN},
  };
  for (const Case& c : cases) {
    uint32_t day = 0;
    EXPECT_EQ(ParseDailyDay(c.text, &day), c.parse) << c.text;
  }
}

TEST_P(DailyRequestTest, AnEntryIsVerifiedRankedAndListedOnce) {
  // Different bot seeds and frame limits make two different games of the same day. Which of them
  // scores more is left to the simulation, so the expected ranks below are worked out from the
  // replays' end records.
  const std::string ann = RecordDaily(DAY, 1), bob = RecordDaily(DAY, 2, 3000);
  const ReplayEnd annEnd = EndOf(ann), bobEnd = EndOf(bob);
  // Equal scores would be ranked by placements and time of arrival, and annFirst, which compares
  // scores alone, would no longer predict the order.
  ASSERT_NE(annEnd.score, bobEnd.score);
  const bool annFirst = annEnd.score > bobEnd.score;
  // Builds the reply to an entry: marker, rank, score, level and placements, parted by spaces.
  // Rank 1 with score 500, level 3 and 40 placements after "[OK] [VERIFIED]" gives "[OK]
  // [VERIFIED] 1 500 3 40" and a line feed.
  auto line = [](const char* marker, int rank, const ReplayEnd& e) {
    return std::string(marker) + " " + std::to_string(rank) + " " + std::to_string(e.score) + " " +
           std::to_string(e.level) + " " + std::to_string(e.placements) + "\n";
  };
  const ScoreReply first = Enter("Ann", ann);
  EXPECT_EQ(first.status, 200);
  // Ann is rank 1 whatever she scored, since the table is still empty. Her rank in the resend
  // below may be 2, because a rank is worked out when it is asked for.
  EXPECT_EQ(first.body, line("[OK] [VERIFIED]", 1, annEnd));
  // A name with bytes the page and the JSON must escape (Latin-1 é).
  const ScoreReply second = Enter("B%E9b%20%3Cb%3E%26%22", bob, NOON + 60);
  EXPECT_EQ(second.body, line("[OK] [VERIFIED]", annFirst ? 2 : 1, bobEnd));
  // The same replay again: told its rank, stored once.
  const ScoreReply resent = Enter("Ann", ann, NOON + 120);
  EXPECT_EQ(resent.status, 200);
  EXPECT_EQ(resent.body, line("[BAD_GOT]", annFirst ? 1 : 2, annEnd));
  EXPECT_EQ(Count(DAY), 2u);
  StoredDaily kept;
  std::string replay;
  ASSERT_EQ(store_->FindDaily(DAY, "Ann", &kept, &replay), LOOKUP_FOUND);
  EXPECT_EQ(replay, ann);
  // The resend came at NOON + 120, so a received time of NOON shows that the first entry was kept
  // and not overwritten. The time matters because it breaks ties in the ranking.
  EXPECT_EQ(kept.entry.received, NOON);

  const std::string annJson = "{\"rank\":" + std::string(annFirst ? "1" : "2") + ",\"name\":\"Ann\",\"score\":" +
                              std::to_string(annEnd.score) + ",\"level\":" + std::to_string(annEnd.level) +
                              ",\"placements\":" + std::to_string(annEnd.placements) + "}";
  const std::string bobJson = "{\"rank\":" + std::string(annFirst ? "2" : "1") +
                              ",\"name\":\"B\xC3\xA9" "b \\u003cb\\u003e\\u0026\\\"\",\"score\":" +
                              std::to_string(bobEnd.score) + ",\"level\":" + std::to_string(bobEnd.level) +
                              ",\"placements\":" + std::to_string(bobEnd.placements) + "}";
  const std::string entries = annFirst ? annJson + "," + bobJson : bobJson + "," + annJson;
  const std::string expected = "{\"date\":\"2027-01-02\",\"entries\":[" + entries + "]}\n";
  // Without a date in the path the table is that of the day the request's clock falls in, here
  // DAY, so all three targets must give the same bytes.
  for (const char* target : {"/daily?format=json", "/daily/?format=json", "/daily/2027-01-02?format=json"}) {
    const ScoreReply json = Serve("GET", target);
    EXPECT_EQ(json.status, 200) << target;
    EXPECT_EQ(json.contentType, "application/json");
    EXPECT_EQ(json.body, expected) << target;
  }
  const ScoreReply page = Serve("GET", "/daily");
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<h1>Yolkshaper Daily 2027-01-02</h1>"), std::string::npos);
  EXPECT_NE(page.body.find("<td>Ann</td><td class=\"n\">" + std::to_string(annEnd.score) + "</td><td class=\"n\">" +
                           std::to_string(annEnd.level) + "</td><td class=\"n\">" +
                           std::to_string(annEnd.placements) + "</td>"),
            std::string::npos)
      << page.body;
  // On the page the same name is escaped for HTML: byte E9 is 233 and becomes &#233;, which does
  // not depend on the page's charset. The next check makes sure that no raw tag from the name got
  // through.
  EXPECT_NE(page.body.find("<td>B&#233;b &lt;b&gt;&amp;&quot;</td>"), std::string::npos) << page.body;
  EXPECT_EQ(page.body.find("<b>"), std::string::npos);
  EXPECT_NE(page.body.find("No earlier days have entries."), std::string::npos);
  // The next day: its own empty table, and a link back to this one.
  const ScoreReply tomorrow = Serve("GET", "/daily", "", DAY_START + 86400 + 5);
  EXPECT_NE(tomorrow.body.find("No entries for this day yet."), std::string::npos);
  EXPECT_NE(tomorrow.body.find("Earlier days: <a href=\"/daily/2027-01-02\">2027-01-02</a>."), std::string::npos)
      << tomorrow.body;
  EXPECT_EQ(Serve("GET", "/daily?format=json", "", DAY_START + 86400 + 5).body,
            "{\"date\":\"2027-01-03\",\"entries\":[]}\n");
  // The main page links the day's table.
  EXPECT_NE(Serve("GET", "/").body.find("<a href=\"/daily\">"), std::string::npos);
}

// Each refusal with its own reason and status; nothing is stored, and the
// name's try of the day stays to be taken by its real game.
TEST_P(DailyRequestTest, EveryRefusalHasItsOwnReasonAndStoresNothing) {
  // Hen's entry is the one row that may exist while the refusals run. It gives the cases a name
  // whose try is taken and a game that is already entered.
  const std::string taken = RecordDaily(DAY, 1);
  ASSERT_TRUE(StartsWith(Enter("Hen", taken).body, "[OK] [VERIFIED] 1 "));
  const std::string yesterday = RecordDaily(DAY - 1, 3), twoDaysBack = RecordDaily(20261231, 4);
  const std::string tomorrow = RecordDaily(20270103, 5), mine = RecordDaily(DAY, 6);
  // Cuts off the last record, one leading byte and REPLAY_END_BYTES after it, so the replay stops
  // cleanly after play but without an end.
  std::string unfinished = mine.substr(0, mine.size() - 1 - REPLAY_END_BYTES);
  std::string cracked = mine;
  cracked[REPLAY_HEADER_BYTES + 1 + 2] = char(cracked[REPLAY_HEADER_BYTES + 1 + 2] + 1);  // the session's crack counter
  // A replay started with a token instead of a date: its game is seeded by the token, so it
  // belongs to no day even though its kind is the one daily games use.
  uint8_t token[RANDOM_TOKEN_BYTES] = {0x5e, 0xed};
  ReplayWriter tokened;
  ReplayWriterStart(tokened, GAME_RELAXED, token);
  const std::string seeded(reinterpret_cast<const char*>(tokened.out.data), tokened.out.size);
  ReplayWriterFree(tokened);
  // The first second at which DAY's entries are refused: with 10800 seconds of grace, 03:00 UTC on
  // 2027-01-03. One second earlier is still accepted, as shown after the loop.
  const int64_t over = DAY_START + 86400 + DAILY_GRACE_SECONDS;

  struct Case {
    const char* name;
    std::string query;
    std::string body;
    int status;
    const char* reason;  // a part of the reply
    int64_t now = NOON;
  };
  // Most cases change one thing about an otherwise good entry, so that the reason found is that of
  // the change. Yesterday's game is refused at DAY_START + 10800 and taken at 10799 further down.
  // The case 30 seconds into the day fails because the recorded game lasts longer than the day
  // has. The bot's pace case differs from the good recordings in its waitFrames of 1 in place of
  // 30.
  const Case cases[] = {
      {"another date's seed under today's date", "name=Fox", Redated(yesterday, DAY), 400,
       "the replay does not play back"},
      {"another day's game", "name=Fox", twoDaysBack, 403,
       "the day 2026-12-31 is over: its entries were taken until 10800 s after its end (UTC); today is 2027-01-02"},
      {"yesterday's game after the grace", "name=Fox", yesterday, 403, "the day 2027-01-01 is over", DAY_START + 10800},
      {"today's game once the day and its grace are over", "name=Fox", mine, 403, "the day 2027-01-02 is over", over},
      {"a day not begun", "name=Fox", tomorrow, 403,
       "the day 2027-01-03 has not begun on this server's clock (UTC), which says 2027-01-02"},
      {"a game longer than the day so far", "name=Fox", mine, 403, "s since its day began (00:00 UTC)",
       DAY_START + 30},
      {"a later game of a name whose try is taken", "name=Hen", mine, 409,
       "a practice game: this name's try of 2027-01-02 is taken (rank 1, score "},
      {"the taken game under another name", "name=Copycat", taken, 409,
       "this game is another name's entry of 2027-01-02 already"},
      {"a game of a server's seed", "name=Fox", seeded, 403, "not the day's game"},
      {"a game its start clock seeded", "name=Fox", Redated(seeded, 0).replace(6, 1, 1, '\0'), 403,
       "not the day's game: its start clock seeded it"},
      {"an unfinished game", "name=Fox", unfinished, 400, "its game is not finished"},
      {"a changed session", "name=Fox", cracked, 400, "the replay does not play back: session 1 starts with another"},
      {"a bot's pace", "name=Fox", RecordDaily(DAY, 7, 4000, 1), 400, "faster than a person plays"},
      {"no body", "name=Fox", "", 400, "no replay in the request body"},
      {"no replay", "name=Fox", "YSRP but not quite", 400, "not a replay"},
      {"too large", "name=Fox", std::string(REPLAY_BYTES_LIMIT + 1, 'x'), 413, "over the limit"},
      {"no name", "", mine, 400, "field name missing"},
      {"an empty name", "name=", mine, 400, "bad name: 1 to 16 bytes"},
      {"a name too long", "name=" + std::string(17, 'n'), mine, 400, "bad name: 1 to 16 bytes"},
      {"a control character", "name=F%0Ax", mine, 400, "bad name: control characters"},
      {"the name twice", "name=Fox&name=Hen", mine, 400, "malformed query"},
      {"a bad escape", "name=Fo%4", mine, 400, "malformed query"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScoreReply reply = Serve("POST", std::string(DAILY_ENTRY_PATH) + "?" + c.query, c.body, c.now);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    EXPECT_TRUE(StartsWith(reply.body, "[BAD] ")) << reply.body;
    EXPECT_NE(reply.body.find(c.reason), std::string::npos) << reply.body;
    // The first line feed must be the last byte, which also rules out an empty reply and one with
    // a second line.
    EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << "one line";
    // Checked after each refusal and over all four days the cases name, so an entry stored under a
    // wrong day would show too.
    for (uint32_t day : {20261231u, 20270101u, DAY, 20270103u}) EXPECT_EQ(Count(day), day == DAY ? 1u : 0u) << day;
  }
  // The refused games taken where they belong: yesterday's within the
  // grace, today's for a name without a try, up to the grace's last second.
  EXPECT_TRUE(StartsWith(Enter("Fox", yesterday, DAY_START + 10799).body, "[OK] [VERIFIED] 1 "));
  EXPECT_TRUE(StartsWith(Enter("Fox", mine, over - 1).body, "[OK] [VERIFIED] "));
  // Hen and Fox. Fox's game of the day before counts under 20270101, since a name has one try per
  // day.
  EXPECT_EQ(Count(DAY), 2u);
  // A resend is told its rank whenever it comes.
  EXPECT_TRUE(StartsWith(Enter("Hen", taken, over + 86400).body, "[BAD_GOT] ")) << Enter("Hen", taken, over).body;
  // With no grace, the day ends at midnight.
  policy_.dailyGraceSeconds = 0;
  EXPECT_EQ(Enter("Owl", RecordDaily(DAY, 8), DAY_START + 86400).status, 403);
}

TEST_P(DailyRequestTest, TablesAnswerBadDaysAndMethodsClearly) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* start;  // of the body
  };
  // Today's table may be asked for with or without a trailing slash, but a dated path takes none.
  // A date that cannot be read is 400, while a readable one without a game, before 2000 or still
  // to come, is 404. The clock is NOON of DAY, which makes 2027-01-03 the future.
  const Case cases[] = {
      {"GET", "/daily", 200, "<!DOCTYPE html>"},
      {"HEAD", "/daily/", 200, "<!DOCTYPE html>"},
      {"GET", "/daily/2027-01-01", 200, "<!DOCTYPE html>"},
      {"GET", "/daily/2000-01-01?format=json", 200, "{\"date\":\"2000-01-01\",\"entries\":[]}"},
      {"GET", "/daily/2027-01-02?format=html", 200, "<!DOCTYPE html>"},
      {"GET", "/daily/2027-01-03", 404, "[BAD] the day 2027-01-03 has not begun on this server's clock"},
      {"GET", "/daily/1999-12-31", 404, "[BAD] no day's game on that day"},
      {"GET", "/daily/2027-02-29", 400, "[BAD] not a day: the table of a day is at /daily/YYYY-MM-DD"},
      {"GET", "/daily/2027-1-2", 400, "[BAD] not a day"},
      {"GET", "/daily/2027-01-02/", 400, "[BAD] not a day"},
      {"GET", "/daily/%3Cscript%3E", 400, "[BAD] not a day"},
      {"GET", "/daily/index.html", 400, "[BAD] not a day"},
      {"GET", "/daily?format=xml", 400, "[BAD] bad query"},
      {"GET", "/daily?format=json&format=json", 400, "[BAD] bad query"},
      {"GET", "/dailyx", 404, "not found"},
      {"POST", "/daily", 405, "[BAD] only GET, HEAD is served"},
      {"GET", "/daily/entry?name=Fox", 405, "[BAD] only POST is served"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const ScoreReply reply = Serve(c.method, c.target);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_TRUE(StartsWith(reply.body, c.start)) << reply.body;
  }
  // The entry path sits under the same prefix as the tables, so the request that verifies a replay
  // must be told apart from one that merely names a day.
  ScoreRequest check;
  check.method = "POST";
  check.target = "/daily/entry?name=Fox";
  EXPECT_TRUE(ScoreRequestIsCheck(check));
  check.target = "/daily/2027-01-02";
  EXPECT_FALSE(ScoreRequestIsCheck(check));

  // At most DAILY_TABLE_ROWS_MAX entries, in rank order: best score,
  // then fewer placements, then the earlier entry; earlier days linked.
  for (int i = 0; i < DAILY_TABLE_ROWS_MAX + 5; ++i) {
    // Three entries in a row share a score, since i / 3 is a whole number: 1000 for 0 to 2, 990
    // for 3 to 5. In the first three, P0 has 40 placements at NOON, P1 has 39 and P2 has 40 one
    // second before NOON. That makes the order P1, P2, P0.
    DailyRecord entry;
    entry.day = DAY;
    entry.name = "P" + std::to_string(i);
    entry.score = 1000 - i / 3 * 10;
    entry.level = 5;
    entry.placements = 40 + (i % 3 == 1 ? -1 : 0);
    entry.received = NOON + (i % 3 == 2 ? -1 : i);
    ASSERT_EQ(store_->AddDaily(entry, "game-" + entry.name, "replay"), STORE_ADDED);
  }
  // The same name and the same game text are added on two days and both must be accepted:
  // uniqueness holds within a day, not across days.
  for (uint32_t day : {20261225u, 20261101u}) {
    DailyRecord entry;
    entry.day = day;
    entry.name = "Old";
    ASSERT_EQ(store_->AddDaily(entry, "game-old", "replay"), STORE_ADDED);
  }
  std::vector<StoredDaily> rows;
  ASSERT_TRUE(store_->DailyBest(DAY, 1000, &rows));
  // The store returns all rows up to the limit it is given; cutting the table at
  // DAILY_TABLE_ROWS_MAX is left to the handler, as the JSON below shows.
  ASSERT_EQ(rows.size(), size_t(DAILY_TABLE_ROWS_MAX + 5));
  // Of each score's three: the fewer placements first, then the earlier.
  EXPECT_EQ(rows[0].entry.name, "P1");
  EXPECT_EQ(rows[1].entry.name, "P2");
  EXPECT_EQ(rows[2].entry.name, "P0");
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].rank, int64_t(i) + 1);
    StoredDaily found;
    // The rank of a single lookup must agree with the position in the list, including within ties,
    // or a player would be told another rank than the table shows. Passing nullptr leaves out the
    // replay.
    ASSERT_EQ(store_->FindDaily(DAY, rows[i].entry.name, &found, nullptr), LOOKUP_FOUND);
    EXPECT_EQ(found.rank, rows[i].rank) << rows[i].entry.name;
  }
  const std::string json = Serve("GET", "/daily?format=json").body;
  EXPECT_NE(json.find("{\"rank\":100,"), std::string::npos);
  EXPECT_EQ(json.find("{\"rank\":101,"), std::string::npos);
  EXPECT_NE(Serve("GET", "/daily").body.find("Earlier days: <a href=\"/daily/2026-12-25\">2026-12-25</a>, "
                                             "<a href=\"/daily/2026-11-01\">2026-11-01</a>."),
            std::string::npos);
  EXPECT_NE(Serve("GET", "/daily/2026-12-25").body.find("Today: <a href=\"/daily/2027-01-02\">"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Stores, DailyRequestTest, ::testing::ValuesIn(ScoreBackends(false)),
                         [](const ::testing::TestParamInfo<ScoreBackend>& info) {
                           // The backend's name becomes the last part of the test's name, so it
                           // must be unique and hold only letters, digits and underscores.
                           return std::string(ScoreBackendName(info.param));
                         });

// A store that cannot be read or written: 503 without a marker.
TEST(DailyRequestFailingStore, AnswersUnavailable) {
  MemoryScoreStore store;
  const std::string replay = RecordDaily(DAY, 1);
  store.failing = true;
  for (const char* target : {"/daily", "/daily/2027-01-01?format=json"}) {
    ScoreRequest request;
    request.method = "GET";
    request.target = target;
    request.now = NOON;
    const ScoreReply reply = HandleScoreRequest(request, store, ScoredPolicy());
    EXPECT_EQ(reply.status, 503) << target;
    // Markers in square brackets give a verdict on an entry or request. A store failure is no
    // verdict, so the body must not hold even an opening bracket.
    EXPECT_EQ(reply.body.find('['), std::string::npos) << reply.body;
  }
  ScoreRequest entry;
  entry.method = "POST";
  entry.target = "/daily/entry?name=Ann";
  entry.body = replay;
  entry.now = NOON;
  const ScoreReply reply = HandleScoreRequest(entry, store, ScoredPolicy());
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body.find('['), std::string::npos) << reply.body;
  store.failing = false;
  // Reads work again and writes do not, so the entry gets past the lookups and fails at being
  // stored. It must still be answered 503 and not as accepted.
  store.readOnly = true;
  EXPECT_EQ(HandleScoreRequest(entry, store, ScoredPolicy()).status, 503);
  EXPECT_TRUE(store.daily.empty());
}
