/*
 * Checks the online score client in two layers: the reader that turns a day's JSON into table rows
 * is called directly on strings, and the seed, entry and table requests run over real loopback
 * sockets. A request test starts a server thread, starts the request, polls until nothing is busy,
 * joins the thread and then compares what both ends recorded. Sockets move in real time, while
 * seed ages and reply timeouts follow a clock that tests advance by hand. The client's state
 * outlives a test, so it is reset around each test and before each case of a request loop.
 */
#include "game/scores/score_online.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/storage/settings_store.h"
#include "game/scores/daily_table_json.h"
#include "game/scores/online_request.h"
#include "protocol/daily_entry.h"
#include "tests/unit/game/scores/loopback.h"

namespace {

// Decimal year, month, day: 20270102 is the "2027-01-02" of the JSON texts and of the request path
// /daily/2027-01-02.
constexpr uint32_t DAY = 20270102;

// --- the day's table as JSON ---------------------------------------------------------

struct JsonCase {
  const char* name;
  std::string text;
  bool read;
  int rows;                  // when read
  const char* firstName;     // when rows > 0
};

TEST(DailyTableJson, ReadsTheTableAndRefusesWhatIsNotIt) {
  const std::string one =
      R"({"date":"2027-01-02","entries":[{"rank":1,"name":"Ann","score":1950,"level":6,"placements":41}]})";
  // The array stays open after the loop so that two texts can grow from it: tooMany adds one more
  // entry and closes its own copy, then hundred is closed as it is. Closing hundred first would
  // break tooMany.
  std::string hundred = R"({"date":"2027-01-02","entries":[)";
  for (int i = 1; i <= DAILY_TABLE_ROWS_MAX; ++i)
    hundred += (i > 1 ? "," : "") + std::string(R"({"rank":)") + std::to_string(i) +
               R"(,"name":"P","score":)" + std::to_string(5000 - i) + R"(,"level":3,"placements":9})";
  const std::string tooMany = hundred + R"(,{"rank":100,"name":"Q","score":1,"level":1,"placements":1}]})";
  hundred += "]}";
  // The deep value sits under an unknown key beside a valid date and an empty entries array, so
  // nothing but its 20 nested arrays gives a reason to refuse it.
  std::string deep = R"({"date":"2027-01-02","entries":[],"x":)";
  for (int i = 0; i < 20; ++i) deep += "[";
  for (int i = 0; i < 20; ++i) deep += "]";
  deep += "}";
  static const JsonCase cases[] = {
      {"one entry", one, true, 1, "Ann"},
      {"nobody yet", R"({"date":"2027-01-02","entries":[]})", true, 0, nullptr},
      {"spaces, keys in another order, unknown keys",
       " {\n \"entries\" : [ {\"score\": 7, \"extra\": {\"a\": [1, 2.5e3, null, true]}, \"level\": 16, \"name\": "
       "\"Bo\", \"rank\": 1} ], \"date\": \"2027-01-02\", \"v\": -1.5 }\n",
       true, 1, "Bo"},
      {"a full table of 100 (10 kept)", hundred, true, DAILY_ONLINE_ROWS, "P"},
      {"escapes and Latin-1 in UTF-8",
       R"({"date":"2027-01-02","entries":[{"rank":1,"name":"J\u00f6rg \"Z\" \\ Caf\u00e9","score":1,"level":1}]})",
       true, 1, "J\xf6rg \"Z\" \\ Caf\xe9"},
      {"a code point the font has not",
       "{\"date\":\"2027-01-02\",\"entries\":[{\"rank\":1,\"name\":\"\xe2\x82\xac\\u0001x\",\"score\":1,\"level\":1}]}",
       true, 1, "??x"},
      {"another day", R"({"date":"2027-01-03","entries":[]})", false, 0, nullptr},
      {"no date", R"({"entries":[]})", false, 0, nullptr},
      {"no entries", R"({"date":"2027-01-02"})", false, 0, nullptr},
      {"more entries than a table has", tooMany, false, 0, nullptr},
      {"an entry without a score", R"({"date":"2027-01-02","entries":[{"rank":1,"name":"A","level":1}]})", false, 0,
       nullptr},
      {"a negative score", R"({"date":"2027-01-02","entries":[{"rank":1,"name":"A","score":-1,"level":1}]})", false,
       0, nullptr},
      {"level 17", R"({"date":"2027-01-02","entries":[{"rank":1,"name":"A","score":1,"level":17}]})", false, 0,
       nullptr},
      {"a fraction", R"({"date":"2027-01-02","entries":[{"rank":1,"name":"A","score":1.5,"level":1}]})", false, 0,
       nullptr},
      {"a score past 32 bits",
       R"({"date":"2027-01-02","entries":[{"rank":1,"name":"A","score":2147483648,"level":1}]})", false, 0, nullptr},
      {"ranks out of order",
       R"({"date":"2027-01-02","entries":[{"rank":2,"name":"A","score":1,"level":1},{"rank":1,"name":"B","score":1,"level":1}]})",
       false, 0, nullptr},
      {"a key twice", R"({"date":"2027-01-02","date":"2027-01-02","entries":[]})", false, 0, nullptr},
      {"cut short", one.substr(0, one.size() - 3), false, 0, nullptr},
      {"bytes after the object", one + "x", false, 0, nullptr},
      {"nested too deep", deep, false, 0, nullptr},
      {"a raw control character in a name",
       "{\"date\":\"2027-01-02\",\"entries\":[{\"rank\":1,\"name\":\"a\tb\",\"score\":1,\"level\":1}]}", false, 0,
       nullptr},
      {"malformed UTF-8", "{\"date\":\"2027-01-02\",\"entries\":[{\"rank\":1,\"name\":\"\xc3\",\"score\":1,\"level\":1}]}",
       false, 0, nullptr},
      {"an HTML page", "<html><body>[BAD] no such day</body></html>", false, 0, nullptr},
      {"empty", "", false, 0, nullptr},
  };
  for (const JsonCase& c : cases) {
    SCOPED_TRACE(c.name);
    DailyOnlineRow rows[DAILY_ONLINE_ROWS] = {};
    // -1 is a count no table can give, so a refusal that still wrote to count would show.
    int count = -1;
    EXPECT_EQ(DailyTableJsonRead(c.text.data(), c.text.size(), DAY, rows, DAILY_ONLINE_ROWS, &count), c.read);
    if (!c.read) {
      EXPECT_EQ(count, -1);  // untouched
      continue;
    }
    EXPECT_EQ(count, c.rows);
    if (c.rows > 0) EXPECT_STREQ(rows[0].name, c.firstName);
  }
}

// Neither entry has "placements", and the table is still read, so that key is optional. A name of
// 26 letters is shortened to its first 20 and does not make the table invalid.
TEST(DailyTableJson, RowsCarryTheirValuesAndLongNamesAreCut) {
  const std::string text =
      R"({"date":"2027-01-02","entries":[{"rank":1,"name":"ABCDEFGHIJKLMNOPQRSTUVWXYZ","score":1950,"level":6},)"
      R"({"rank":2,"name":"B","score":10,"level":1}]})";
  DailyOnlineRow rows[DAILY_ONLINE_ROWS];
  int count = 0;
  ASSERT_TRUE(DailyTableJsonRead(text.data(), text.size(), DAY, rows, DAILY_ONLINE_ROWS, &count));
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(rows[0].name, "ABCDEFGHIJKLMNOPQRST");  // DAILY_ONLINE_NAME_CAPACITY - 1 characters
  EXPECT_EQ(rows[0].score, 1950);
  EXPECT_EQ(rows[0].level, 6);
  EXPECT_EQ(rows[1].score, 10);
  // Longer than the reader takes at all: refused unread.
  const std::string huge(DAILY_TABLE_JSON_BYTES + 1, ' ');
  EXPECT_FALSE(DailyTableJsonRead(huge.data(), huge.size(), DAY, rows, DAILY_ONLINE_ROWS, &count));
}

// --- requests over loopback --------------------------------------------------------------

class OnlineTest : public ::testing::Test {
 protected:
  // Clearing the settings also removes the score server, so a test has none until it calls
  // UseServer.
  void SetUp() override {
    NetStart();
    SettingsClear();
    OnlineResetForTest();
    OsInstall(&os_);
  }
  // The request state goes before the network layer it uses. The installed environment is a
  // pointer to os_, so it is taken out here, while that member still exists.
  void TearDown() override {
    OnlineResetForTest();
    NetStop();
    SettingsClear();
    OsInstall(nullptr);
  }
  // The port belongs to the listener, so a loop that makes a new listener for each case has to
  // call this again each time.
  void UseServer(const Listener& listener) {
    SettingSet(SCORE_SERVER_SETTING, ("127.0.0.1:" + std::to_string(listener.port())).c_str());
  }
  // Polls until nothing is under way (real time, at most 5 s); the engine
  // clock moves only as the test moves it.
  void PollUntilSettled() {
    // The limit needs the real clock: the engine clock stands still here, and a limit on it would
    // never be reached. Running out of time is not reported here; the caller's own expectations
    // show it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OnlineBusy() && std::chrono::steady_clock::now() < until) {
      OnlinePoll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // One connection served: its request head (and body, of bodyBytes) read,
  // reply sent, closed.
  std::thread Serve(const Listener& listener, const std::string& reply, std::string* head, std::string* body = nullptr,
                    size_t bodyBytes = 0) {
    // The reply is copied into the thread, but the listener and the output strings are used in
    // place. They must outlive the thread, and head and body may be read only after join.
    return std::thread([&listener, reply, head, body, bodyBytes] {
      const int peer = listener.Accept();
      // Without a connection the thread just ends, leaving head and body as the caller had them.
      if (peer < 0) return;
      std::string got = ReadRequestHead(peer);
      // One read may bring the head and the start of the body together. The head keeps everything
      // up to and including the blank line, hence end + 4, and the rest stays in got as the first
      // body bytes. With no blank line, all of it counts as head.
      const size_t end = got.find("\r\n\r\n");
      *head = got.substr(0, end == std::string::npos ? got.size() : end + 4);
      got.erase(0, head->size());  // what came of the body with the head
      char buffer[4096];
      // bodyBytes alone decides how much is drained before the close, even when the caller passes
      // no body string. At 0, as for a GET, nothing more is read.
      while (got.size() < bodyBytes && WaitReadable(peer)) {
        const ssize_t n = read(peer, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
      }
      if (body) *body = got;
      SendAll(peer, reply);
      // The replies given to Serve carry no Content-Length, so this close is what tells the client
      // that the reply is complete.
      close(peer);
    });
  }
  // Adding to os_.slept is how a test lets engine time pass.
  CountingOs os_;
};

// Each request reports the missing server in its own way: the seed fetch never becomes busy, the
// entry gets a state of its own, and the table's start returns OFF where it would otherwise return
// WAITING.
TEST_F(OnlineTest, NothingIsAskedWithoutAServer) {
  OnlineSeedFetch();
  EXPECT_FALSE(OnlineBusy());
  uint8_t token[SCORE_SEED_BYTES];
  EXPECT_FALSE(OnlineSeedTake(token));
  const uint8_t replay[4] = {1, 2, 3, 4};
  // The name is a usable one, so the state checked next can only come from the missing server.
  OnlineDailySend(DAY, replay, sizeof replay, "Hen");
  EXPECT_EQ(OnlineDailyEntry().state, DAILY_ENTRY_NO_SERVER);
  const DailyTableFetch fetch = OnlineDailyTableFetch();
  EXPECT_EQ(fetch.start(DAY), DAILY_FETCH_OFF);
  EXPECT_EQ(NetOpenCount(), 0);
}

TEST_F(OnlineTest, ASeedIsFetchedAheadHeldOnceAndTakenOnce) {
  Listener listener;
  UseServer(listener);
  std::string head;
  // 32 hex digits make the 16 token bytes, first 0x00 and last 0xff, which are the two checked
  // below. The number after them is the validity in seconds.
  std::thread server = Serve(listener, "HTTP/1.0 200 OK\r\n\r\n[SEED] 00112233445566778899aabbccddeeff 172800\n", &head);
  OnlineSeedFetch();
  EXPECT_FALSE(OnlineSeedHeld());
  OnlineSeedFetch();  // one on its way is enough
  PollUntilSettled();
  server.join();
  // 24 characters are the 18 of the request line, the line break and "Host". The host's value is
  // left out because the port differs from run to run.
  EXPECT_EQ(head.substr(0, 24), "GET /seed HTTP/1.0\r\nHost");
  ASSERT_TRUE(OnlineSeedHeld());
  uint8_t token[SCORE_SEED_BYTES] = {};
  ASSERT_TRUE(OnlineSeedTake(token));
  EXPECT_EQ(token[0], 0x00);
  EXPECT_EQ(token[15], 0xff);
  EXPECT_FALSE(OnlineSeedTake(token));  // a seed verifies one game
  OnlineResetForTest();                 // (the next one was asked for at once)
}

TEST_F(OnlineTest, ASeedTooOldOrRefusedIsNotUsed) {
  struct Case {
    const char* name;
    std::string reply;
    // Engine time that passes between the reply and the check, in milliseconds.
    uint32_t heldMs;
    bool usable;
  };
  // The second case leaves exactly ONLINE_SEED_LEFT_MIN_S seconds of validity and expects the seed
  // to be unusable, so the limit itself already counts as too little.
  static const Case cases[] = {
      {"fresh", "HTTP/1.0 200 OK\r\n\r\n[SEED] 00112233445566778899aabbccddeeff 172800\n", 0, true},
      {"too little validity left", "HTTP/1.0 200 OK\r\n\r\n[SEED] 00112233445566778899aabbccddeeff 172800\n",
       (172800 - ONLINE_SEED_LEFT_MIN_S) * 1000u, false},
      {"too many asked", "HTTP/1.0 429 Too Many\r\nRetry-After: 30\r\n\r\n[BAD] this address has all the seeds\n", 0,
       false},
      {"a seed line that is no seed", "HTTP/1.0 200 OK\r\n\r\n[SEED] 0011 172800\n", 0, false},
      {"a server from before seeds", "HTTP/1.0 404 Not Found\r\n\r\n", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineResetForTest();
    // Set back so that the time added by an earlier case does not age this one's seed.
    os_.slept = 0;
    Listener listener;
    UseServer(listener);
    std::string head;
    std::thread server = Serve(listener, c.reply, &head);
    OnlineSeedFetch();
    PollUntilSettled();
    server.join();
    // The clock moves only after the reply is in, so the time ages the seed and does not run out
    // the wait for the answer.
    os_.slept += c.heldMs;
    EXPECT_EQ(OnlineSeedHeld(), c.usable);
    if (!c.usable) {
      // A failed ask is not repeated at once.
      OnlineSeedFetch();
      // The aged seed came from an ask that succeeded, so a new ask starts at once. In the other
      // unusable cases the ask failed and the clock has not moved since, so the new one is held
      // back. The request started here is dropped by the reset of the next case.
      EXPECT_EQ(OnlineBusy(), c.heldMs > 0);
    }
  }
}

TEST_F(OnlineTest, TheDaysEntryGoesWithItsReplayAndItsAnswerIsKept) {
  struct Case {
    const char* name;
    std::string reply;
    DailyEntryState state;
    int32_t rank;
  };
  // The marker and the status both count: [BAD] with 403 is a final refusal, while [BAD] with 429
  // is a failure that can be tried again. [BAD_GOT] still carries a rank, and states without one
  // expect 0.
  static const Case cases[] = {
      {"taken", "HTTP/1.0 200 OK\r\n\r\n[OK] [VERIFIED] 3 1950 6 41\n", DAILY_ENTRY_TAKEN, 3},
      {"known", "HTTP/1.0 200 OK\r\n\r\n[BAD_GOT] 2 1950 6 41\n", DAILY_ENTRY_KNOWN, 2},
      {"refused", "HTTP/1.0 403 Forbidden\r\n\r\n[BAD] the day of this game is over\n", DAILY_ENTRY_REFUSED, 0},
      {"too many uploads", "HTTP/1.0 429 Too Many\r\nRetry-After: 9\r\n\r\n[BAD] too many\n", DAILY_ENTRY_FAILED, 0},
      {"no marker", "HTTP/1.0 503 Busy\r\n\r\n", DAILY_ENTRY_FAILED, 0},
  };
  // Zeros fill everything after the third byte, so a body handled as a C string would end there
  // and fail the comparison of all 3000 bytes.
  const uint8_t replay[3000] = {7, 8, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineResetForTest();
    Listener listener;
    UseServer(listener);
    std::string head, body;
    std::thread server = Serve(listener, c.reply, &head, &body, sizeof replay);
    OnlineDailySend(DAY, replay, sizeof replay, "  Hen & Co, a name too long  ");
    // The state changes in the send call itself, before any poll has moved the request.
    EXPECT_EQ(OnlineDailyEntry().state, DAILY_ENTRY_SENDING);
    PollUntilSettled();
    server.join();
    // The order matters: spaces are trimmed first, then the name is cut to 16 characters, "Hen &
    // Co, a name", and only then encoded, which makes it 28 long. Cutting first would count the
    // leading spaces, and cutting after encoding could split a %20.
    EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST /daily/entry?name=Hen%20%26%20Co%2C%20a%20name HTTP/1.0");
    EXPECT_NE(head.find("Content-Length: 3000\r\n"), std::string::npos);
    EXPECT_EQ(body, std::string(reinterpret_cast<const char*>(replay), sizeof replay));
    EXPECT_EQ(OnlineDailyEntry().state, c.state);
    EXPECT_EQ(OnlineDailyEntry().rank, c.rank);
    EXPECT_EQ(OnlineDailyEntry().date, DAY);
  }
}

TEST_F(OnlineTest, AnEntryWithoutAnAnswerGoesAgainAndOneWithoutANameNever) {
  Listener listener;
  UseServer(listener);
  const uint8_t replay[16] = {1};
  // A name of spaces alone counts as no name, and the entry ends without a request although a
  // server is set.
  OnlineDailySend(DAY, replay, sizeof replay, "   ");
  EXPECT_EQ(OnlineDailyEntry().state, DAILY_ENTRY_NO_NAME);
  EXPECT_FALSE(OnlineBusy());

  // Both server threads write to this string, which works because the first is joined before the
  // second starts.
  std::string head;
  std::thread first = Serve(listener, "HTTP/1.0 503 Busy\r\n\r\n", &head, nullptr, sizeof replay);
  OnlineDailySend(DAY, replay, sizeof replay, "Hen");
  PollUntilSettled();
  first.join();
  ASSERT_EQ(OnlineDailyEntry().state, DAILY_ENTRY_FAILED);
  std::thread second = Serve(listener, "HTTP/1.0 200 OK\r\n\r\n[OK] [VERIFIED] 1 5 1 2\n", &head, nullptr, sizeof replay);
  // The retry takes no arguments, so it depends on the entry that the failed send left behind.
  OnlineDailyRetry();
  PollUntilSettled();
  second.join();
  EXPECT_EQ(OnlineDailyEntry().state, DAILY_ENTRY_TAKEN);
  OnlineDailyRetry();  // taken is final
  EXPECT_FALSE(OnlineBusy());
}

TEST_F(OnlineTest, TheTableIsAskedOnceTheEntryHasItsAnswer) {
  Listener listener;
  UseServer(listener);
  const uint8_t replay[16] = {1};
  std::string entryHead, tableHead;
  // Serve handles one connection and closes it. This server needs two in a row, with a check
  // between them and a different way of ending each.
  std::thread server([&] {
    int peer = listener.Accept();
    entryHead = ReadRequestHead(peer);
    // The body read whole before the close: unread bytes would make the
    // close a reset, which may reach the game before the answer does.
    const size_t end = entryHead.find("\r\n\r\n");
    // Body bytes that came with the head count towards the 16, otherwise the loop below would wait
    // for bytes already read.
    size_t got = end == std::string::npos ? 0 : entryHead.size() - (end + 4);
    char buffer[64];
    while (got < sizeof replay && WaitReadable(peer)) {
      const ssize_t n = read(peer, buffer, sizeof buffer);
      if (n <= 0) break;
      got += size_t(n);
    }
    // The table is not asked while the entry waits for its answer.
    EXPECT_EQ(listener.Waiting(), 0);
    SendAll(peer, "HTTP/1.0 200 OK\r\n\r\n[OK] [VERIFIED] 1 5 1 2\n");
    close(peer);
    // The table arrives on a connection of its own, after the entry's has been closed.
    peer = listener.Accept();
    tableHead = ReadRequestHead(peer);
    const std::string json =
        R"({"date":"2027-01-02","entries":[{"rank":1,"name":"Hen","score":5,"level":1,"placements":2}]})";
    // A length given and the connection left open: the body's end ends it.
    SendAll(peer, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(json.size() + 1) + "\r\n\r\n" + json + "\n");
    // The client closing its end makes the socket readable, so this normally returns as soon as
    // the client is done. The limit keeps the thread from waiting for ever if it is not.
    WaitReadable(peer, 2000);
    close(peer);
  });
  // The entry has to be sent before the table is started, since the test is about the table
  // queueing behind it.
  OnlineDailySend(DAY, replay, sizeof replay, "Hen");
  const DailyTableFetch fetch = OnlineDailyTableFetch();
  ASSERT_EQ(fetch.start(DAY), DAILY_FETCH_WAITING);
  DailyOnlineRow rows[DAILY_ONLINE_ROWS];
  int count = 0;
  EXPECT_EQ(fetch.poll(rows, DAILY_ONLINE_ROWS, &count), DAILY_FETCH_WAITING);
  // This one call covers both requests, so OnlineBusy must stay true between the entry's answer
  // and the table's request, or the loop would end too early.
  PollUntilSettled();
  server.join();
  EXPECT_EQ(tableHead.substr(0, tableHead.find("\r\n")), "GET /daily/2027-01-02?format=json HTTP/1.0");
  ASSERT_EQ(fetch.poll(rows, DAILY_ONLINE_ROWS, &count), DAILY_FETCH_DONE);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(rows[0].name, "Hen");
  EXPECT_EQ(fetch.entry()->state, DAILY_ENTRY_TAKEN);
}

// The second reply fails on its status, the others on their content. The cut one names no length,
// so the connection looks complete and only the JSON reader can notice the missing end.
TEST_F(OnlineTest, ATableThatIsNoTableFails) {
  static const char* const replies[] = {
      "HTTP/1.0 200 OK\r\n\r\n{\"date\":\"2027-01-03\",\"entries\":[]}",  // another day
      "HTTP/1.0 404 Not Found\r\n\r\n[BAD] no such day\n",
      "HTTP/1.0 200 OK\r\n\r\n{\"date\":\"2027-01-02\",\"entries\":[",  // cut short by the close
  };
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    OnlineResetForTest();
    Listener listener;
    UseServer(listener);
    std::string head;
    std::thread server = Serve(listener, reply, &head);
    const DailyTableFetch fetch = OnlineDailyTableFetch();
    ASSERT_EQ(fetch.start(DAY), DAILY_FETCH_WAITING);
    PollUntilSettled();
    server.join();
    DailyOnlineRow rows[DAILY_ONLINE_ROWS];
    int count = -1;
    EXPECT_EQ(fetch.poll(rows, DAILY_ONLINE_ROWS, &count), DAILY_FETCH_FAILED);
    EXPECT_EQ(count, -1);
  }
}

// The waits are bounded on the engine clock: a server that takes the
// connection and never answers is given up once SHARE_REPLY_MS passed,
// without a poll ever waiting.
TEST_F(OnlineTest, ASilentServerIsGivenUpOnTheClock) {
  Listener listener;
  UseServer(listener);
  OnlineSeedFetch();
  // One poll must come before Accept, because a request opens its connection only when polled.
  OnlinePoll();
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  // Many polls with the clock standing still must change nothing: the number of polls is not what
  // ends the wait.
  for (int i = 0; i < 50 && OnlineBusy(); ++i) OnlinePoll();
  EXPECT_TRUE(OnlineBusy());
  EXPECT_EQ(os_.slept, 0u);  // no poll slept
  // The clock stood at 0, so this brings the wait to exactly SHARE_REPLY_MS, which must already be
  // enough.
  os_.slept += SHARE_REPLY_MS;
  OnlinePoll();
  EXPECT_FALSE(OnlineBusy());
  EXPECT_FALSE(OnlineSeedHeld());
  // Giving up also closes the client's own socket, although the server still holds its end open.
  EXPECT_EQ(NetOpenCount(), 0);
  close(peer);
}

// The driver's frames do not poll: a request nobody polls sends nothing,
// and the frames' turn moves it once they poll again.
TEST_F(OnlineTest, ARequestNeverPolledSendsNothing) {
  Listener listener;
  UseServer(listener);
  OnlineSeedFetch();
  // With the switch off, the frame's turn leaves the request alone: it stays under way, but no
  // connection is opened.
  OnlinePollOnFrames(false);
  OnlinePollOnFrame();
  EXPECT_TRUE(OnlineBusy());
  EXPECT_EQ(listener.Waiting(), 0);
  EXPECT_EQ(NetOpenCount(), 0);
  OnlinePollOnFrames(true);
  OnlinePollOnFrame();
  // A single frame is enough to open the connection. The request is left unfinished here, and
  // TearDown resets it.
  EXPECT_EQ(NetOpenCount(), 1);
}

}  // namespace
