// The database stores as several servers meet them: racing requests on
// stores of their own over one database store an entry and a replay once,
// issue a client no more seeds than its limits and spend a seed's check
// once; the schema version is kept, an older one brought up to date with
// its replays kept (and verified no more), a newer one refused; PostgreSQL
// URIs with a password are refused and withheld from messages.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/score_backends.h"
#include "server/score_open.h"

namespace {

ScoreRecord Entry(int32_t id, const std::string& name) {
  ScoreRecord r;
  r.game = "Yolkshaper";
  r.name = name;
  r.platform = "Linux";
  r.mode = "Hard";
  r.version = "111";
  r.score = 4730;
  r.level = 9;
  r.extra = 2147483647;
  r.id = id;
  r.minutes = 14;
  return r;
}

class ScoreStoreDatabaseTest : public ::testing::TestWithParam<ScoreBackend> {
 protected:
  static constexpr int SERVERS = 3;
  static constexpr int THREADS = 8;  // per server

  void SetUp() override {
    std::string error;
    servers_.push_back(backend_.OpenFresh(&error));
    ASSERT_NE(servers_.back(), nullptr) << error;
    for (int i = 1; i < SERVERS; ++i) {
      servers_.push_back(backend_.OpenAnother(&error, THREADS));
      ASSERT_NE(servers_.back(), nullptr) << error;
    }
  }
  // Runs work(server, thread) on every thread of every server at once;
  // how often each StoreResult came back.
  template <typename Work>
  std::vector<int> Race(Work work) {
    std::vector<std::atomic<int>> counts(STORE_FAILED + 1);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < SERVERS; ++s)
      for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, s, t] {
          ++ready;
          while (ready < SERVERS * THREADS) std::this_thread::yield();
          ++counts[work(*servers_[s], t)];
        });
    for (std::thread& thread : threads) thread.join();
    std::vector<int> out;
    for (const auto& c : counts) out.push_back(c.load());
    return out;
  }

  ScoreBackendFixture backend_{GetParam()};
  std::vector<std::unique_ptr<ScoreStore>> servers_;
};

}  // namespace

TEST_P(ScoreStoreDatabaseTest, RacingRequestsStoreOnce) {
  const int all = SERVERS * THREADS;
  const ScoreRecord same = Entry(2718, "Hen");
  std::vector<int> added = Race([&](ScoreStore& store, int) { return store.Add(same, 1767225600); });
  EXPECT_EQ(added[STORE_ADDED], 1);
  EXPECT_EQ(added[STORE_KNOWN], all - 1);

  // Seeds for one client, asked for by every thread at once: no more
  // than its limits allow, however the requests race.
  SeedLimits limits;
  limits.perMinute = 5;
  std::vector<std::string> tokens(static_cast<size_t>(all));
  for (int i = 0; i < all; ++i) tokens[size_t(i)] = "seed" + std::to_string(i);
  std::atomic<int> next{0};
  int issued = 0, limited = 0;
  std::mutex counting;
  Race([&](ScoreStore& store, int) {
    int64_t retry = 0;
    const SeedIssue answer = store.IssueSeed(tokens[size_t(next++)], "203.0.113.7", 1767225600, limits, &retry);
    std::lock_guard<std::mutex> hold(counting);
    issued += answer == SEED_ISSUED;
    limited += answer == SEED_LIMITED && retry == 60;
    return STORE_ADDED;
  });
  EXPECT_EQ(issued, 5);
  EXPECT_EQ(limited, all - 5);
  std::vector<std::string> held;
  for (const std::string& token : tokens) {
    StoredSeed seed;
    if (servers_[0]->FindSeed(token, &seed) == LOOKUP_FOUND) held.push_back(token);
  }
  ASSERT_EQ(held.size(), 5u);
  // Its one check, spent by one of all that try.
  std::vector<int> claimed = Race([&](ScoreStore& store, int) { return store.ClaimSeed(held[0], 1767225601); });
  EXPECT_EQ(claimed[STORE_ADDED], 1);
  EXPECT_EQ(claimed[STORE_KNOWN], all - 1);

  StoredEntry entry;
  ASSERT_EQ(servers_[1]->Find(same, &entry), LOOKUP_FOUND);
  std::vector<int> verified = Race(
      [&](ScoreStore& store, int) { return store.AddReplay(entry.id, "replay", "game-1", held[0], 1767225601); });
  EXPECT_EQ(verified[STORE_ADDED], 1);
  EXPECT_EQ(verified[STORE_KNOWN], all - 1);

  // One game, a copy of its entry under each thread's own name, each with
  // a seed of its own: one entry verified, every other refused as taken.
  // And a seed that verified an entry verifies no other.
  std::vector<int64_t> copies(THREADS);
  std::vector<std::string> copySeeds(THREADS);
  for (int t = 0; t < THREADS; ++t) {
    const ScoreRecord copy = Entry(1000 + t, "Copy" + std::to_string(t));
    ASSERT_EQ(servers_[0]->Add(copy, 1767225602), STORE_ADDED);
    ASSERT_EQ(servers_[0]->Find(copy, &entry), LOOKUP_FOUND);
    copies[t] = entry.id;
    int64_t retry = 0;
    copySeeds[t] = "copy" + std::to_string(t);
    ASSERT_EQ(servers_[0]->IssueSeed(copySeeds[t], "copier" + std::to_string(t), 1767225602, limits, &retry),
              SEED_ISSUED);
  }
  std::vector<int> taken = Race([&](ScoreStore& store, int t) {
    return store.AddReplay(copies[t], "replay", "game-2", copySeeds[t], 1767225603);
  });
  EXPECT_EQ(taken[STORE_ADDED], 1);
  EXPECT_EQ(taken[STORE_KNOWN] + taken[STORE_TAKEN], all - 1);
  EXPECT_EQ(taken[STORE_FAILED], 0);
  // A copy the race left without a replay (whichever thread won it).
  int64_t unverified = 0;
  for (int64_t id : copies) {
    std::string kept;
    if (unverified == 0 && servers_[0]->Replay(id, &kept) == LOOKUP_MISSING) unverified = id;
  }
  ASSERT_NE(unverified, 0);
  EXPECT_EQ(servers_[0]->AddReplay(unverified, "replay", "game-3", held[0], 1767225604), STORE_TAKEN);
  StoredSeed seed;
  ASSERT_EQ(servers_[2]->FindSeed(held[0], &seed), LOOKUP_FOUND);
  EXPECT_TRUE(seed.checked);
  EXPECT_NE(seed.entry, 0);
  EXPECT_FALSE(servers_[2]->ReleaseSeed(held[0]));  // it verified an entry: its check stays spent

  std::vector<StoredScore> best;
  ASSERT_TRUE(servers_[2]->Best("Hard", 100, true, &best));
  EXPECT_EQ(best.size(), 2u);
  ASSERT_TRUE(servers_[2]->Best("Hard", 100, false, &best));
  EXPECT_EQ(best.size(), size_t(1 + THREADS));
  EXPECT_TRUE(servers_[2]->Ping());
}

TEST_P(ScoreStoreDatabaseTest, ANewerSchemaIsRefused) {
  for (auto& server : servers_) server.reset();
  std::string error;
  if (GetParam() == BACKEND_POSTGRES) {
    ASSERT_TRUE(TestPostgresRun("UPDATE schema_version SET version = 4;", &error)) << error;
  } else {
    // The table says newer while the header still says 3: the larger wins.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(backend_.SqlitePath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 4;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_EQ(backend_.OpenAnother(&error), nullptr);
  EXPECT_EQ(error, "its schema version 4 is newer than this server's (3)");
}

// A database of version 1 (verified replays, no seeds): brought to version
// 3 in place, its entry and replay kept, the entry verified no more.
TEST_P(ScoreStoreDatabaseTest, AVersionOneDatabaseKeepsItsReplaysUnverified) {
  for (auto& server : servers_) server.reset();
  const bool pg = GetParam() == BACKEND_POSTGRES;
  const std::string v1 =
      std::string(pg ? "DROP TABLE daily; DROP TABLE seeds;" : "DROP TABLE daily; DROP TABLE seeds; PRAGMA user_version = 1;") +
      "UPDATE schema_version SET version = 1;"
      "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note,"
      " version, received) VALUES ('Yolkshaper', 2718, " + (pg ? "'\\x48656e'" : "X'48656e'") +
      ", 4730, 9, 2147483647, 'Linux', 0, 14, 'Hard', " + (pg ? "''" : "X''") + ", '111', 1700000000);"
      "INSERT INTO replays (entry, game, bytes, verified) VALUES (1, 'Hard-4730-9-80-01234567', " +
      (pg ? "'\\x5953'" : "X'5953'") + ", 1700000001);";
  std::string error;
  if (pg) {
    ASSERT_TRUE(TestPostgresRun(v1, &error)) << error;
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(backend_.SqlitePath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, v1.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::unique_ptr<ScoreStore> store = backend_.OpenAnother(&error);
  ASSERT_NE(store, nullptr) << error;
  StoredEntry entry;
  ASSERT_EQ(store->Find(Entry(2718, "Hen"), &entry), LOOKUP_FOUND);
  EXPECT_FALSE(entry.verified);
  EXPECT_TRUE(entry.earlierReplay);
  std::vector<StoredScore> best;
  ASSERT_TRUE(store->Best("Hard", 10, false, &best));
  ASSERT_EQ(best.size(), 1u);
  EXPECT_FALSE(best[0].verified);
  EXPECT_TRUE(best[0].earlierReplay);
  ASSERT_TRUE(store->Best("Hard", 10, true, &best));
  EXPECT_TRUE(best.empty());
  std::string replay;
  ASSERT_EQ(store->Replay(entry.id, &replay), LOOKUP_FOUND);
  EXPECT_EQ(replay, "YS");
  // Its seedless replay row keeps any later one out; seeds work.
  int64_t retry = 0;
  EXPECT_EQ(store->IssueSeed("s", "198.51.100.1", 1767225600, SeedLimits(), &retry), SEED_ISSUED);
  EXPECT_EQ(store->AddReplay(entry.id, "later", "game-9", "s", 1767225601), STORE_KNOWN);
  // Opened again: nothing to do, the version 3.
  store.reset();
  store = backend_.OpenAnother(&error);
  ASSERT_NE(store, nullptr) << error;
  ASSERT_EQ(store->Find(Entry(2718, "Hen"), &entry), LOOKUP_FOUND);
  EXPECT_TRUE(entry.earlierReplay);
}

// The day's tables as servers side by side meet them: one name's entry
// of a day is taken once however its requests race, and a game is one
// name's entry of its day; another day takes both again.
TEST_P(ScoreStoreDatabaseTest, RacingDailyEntriesAreTakenOnce) {
  const int all = SERVERS * THREADS;
  DailyRecord entry;
  entry.day = 20270102;
  entry.name = "Hen";
  entry.score = 1950;
  entry.level = 6;
  entry.placements = 41;
  entry.received = 1798891200;
  std::vector<int> added = Race([&](ScoreStore& store, int t) {
    return store.AddDaily(entry, "daily-game-" + std::to_string(t), "replay " + std::to_string(t));
  });
  EXPECT_EQ(added[STORE_ADDED], 1);
  EXPECT_EQ(added[STORE_KNOWN], all - 1);
  // One game under THREADS names (each sent by a thread of every server):
  // one entry.
  std::vector<int> copies = Race([&](ScoreStore& store, int t) {
    DailyRecord copy = entry;
    copy.name = "Copy" + std::to_string(t);
    return store.AddDaily(copy, "daily-game-copied", "replay");
  });
  EXPECT_EQ(copies[STORE_ADDED], 1);
  EXPECT_EQ(copies[STORE_TAKEN] + copies[STORE_KNOWN], all - 1);
  EXPECT_EQ(copies[STORE_FAILED], 0);
  DailyRecord nextDay = entry;
  nextDay.day = 20270103;
  EXPECT_EQ(servers_[1]->AddDaily(nextDay, "daily-game-copied", "replay"), STORE_ADDED);
  StoredDaily found;
  std::string replay;
  ASSERT_EQ(servers_[2]->FindDaily(20270102, "Hen", &found, &replay), LOOKUP_FOUND);
  EXPECT_EQ(found.rank, 1);
  EXPECT_EQ(found.entry.score, 1950);
  EXPECT_EQ(found.entry.placements, 41);
  EXPECT_EQ(replay.rfind("replay ", 0), 0u);
  EXPECT_EQ(servers_[2]->FindDaily(20270103, "Owl", &found, nullptr), LOOKUP_MISSING);
  std::vector<StoredDaily> rows;
  ASSERT_TRUE(servers_[0]->DailyBest(20270102, 100, &rows));
  EXPECT_EQ(rows.size(), 2u);
  std::vector<uint32_t> days;
  ASSERT_TRUE(servers_[0]->DailyDays(20270104, 10, &days));
  EXPECT_EQ(days, (std::vector<uint32_t>{20270103, 20270102}));
}

// A database of version 2 (scores, replays, seeds, no day's tables):
// brought to version 3 in place, every row kept as it was (a verified
// entry still verified, a seed still spent), the day's tables working.
TEST_P(ScoreStoreDatabaseTest, AVersionTwoDatabaseGainsTheDaysTablesKeepingEverything) {
  int64_t retry = 0;
  ASSERT_EQ(servers_[0]->Add(Entry(2718, "Hen"), 1767225600), STORE_ADDED);
  ASSERT_EQ(servers_[0]->Add(Entry(2719, "Owl"), 1767225601), STORE_ADDED);
  ASSERT_EQ(servers_[0]->IssueSeed("seed-a", "198.51.100.1", 1767225600, SeedLimits(), &retry), SEED_ISSUED);
  ASSERT_EQ(servers_[0]->IssueSeed("seed-b", "198.51.100.1", 1767225600, SeedLimits(), &retry), SEED_ISSUED);
  ASSERT_EQ(servers_[0]->ClaimSeed("seed-a", 1767225700), STORE_ADDED);
  ASSERT_EQ(servers_[0]->AddReplay(1, "YSRP bytes", "Hard-4730-9-80-01234567", "seed-a", 1767225700), STORE_ADDED);
  for (auto& server : servers_) server.reset();
  const bool pg = GetParam() == BACKEND_POSTGRES;
  const std::string v2 = std::string("DROP TABLE daily; UPDATE schema_version SET version = 2;") +
                         (pg ? "" : "PRAGMA user_version = 2;");
  auto run = [&](const std::string& sql, std::string* error) {
    if (pg) return TestPostgresRun(sql, error);
    sqlite3* db = nullptr;
    const bool done = sqlite3_open(backend_.SqlitePath().c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done) *error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return done;
  };
  std::string error;
  ASSERT_TRUE(run(v2, &error)) << error;
  std::unique_ptr<ScoreStore> store = backend_.OpenAnother(&error);
  ASSERT_NE(store, nullptr) << error;
  StoredEntry entry;
  ASSERT_EQ(store->Find(Entry(2718, "Hen"), &entry), LOOKUP_FOUND);
  EXPECT_TRUE(entry.verified);
  ASSERT_EQ(store->Find(Entry(2719, "Owl"), &entry), LOOKUP_FOUND);
  EXPECT_FALSE(entry.verified);
  std::string replay;
  ASSERT_EQ(store->Replay(1, &replay), LOOKUP_FOUND);
  EXPECT_EQ(replay, "YSRP bytes");
  StoredSeed seed;
  ASSERT_EQ(store->FindSeed("seed-a", &seed), LOOKUP_FOUND);
  EXPECT_TRUE(seed.checked);
  EXPECT_EQ(seed.entry, 1);
  ASSERT_EQ(store->FindSeed("seed-b", &seed), LOOKUP_FOUND);
  EXPECT_FALSE(seed.checked);
  std::vector<StoredScore> best;
  ASSERT_TRUE(store->Best("Hard", 10, false, &best));
  EXPECT_EQ(best.size(), 2u);
  DailyRecord daily;
  daily.day = 20270102;
  daily.name = "Hen";
  EXPECT_EQ(store->AddDaily(daily, "daily-game", "replay"), STORE_ADDED);
  // The version is 3 now, in the table (and the SQLite file's header):
  // making it 2 again and 4 shows which one the server reads.
  store.reset();
  ASSERT_TRUE(run("UPDATE schema_version SET version = 4;", &error)) << error;
  EXPECT_EQ(backend_.OpenAnother(&error), nullptr);
  EXPECT_EQ(error, "its schema version 4 is newer than this server's (3)");
  ASSERT_TRUE(run("UPDATE schema_version SET version = 3;", &error)) << error;
  store = backend_.OpenAnother(&error);
  ASSERT_NE(store, nullptr) << error;
  StoredDaily found;
  EXPECT_EQ(store->FindDaily(20270102, "Hen", &found, nullptr), LOOKUP_FOUND);
}

// The health check writes: a database that refuses writes (here by a
// trigger, as a full disk or a read-only standby would) fails it while
// reads still work, and passes again once it writes.
TEST_P(ScoreStoreDatabaseTest, PingFailsWhileTheDatabaseRefusesWrites) {
  const char* refuse =
      GetParam() == BACKEND_POSTGRES
          ? "CREATE FUNCTION refuse_writes() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no room'; END $$"
            " LANGUAGE plpgsql; CREATE TRIGGER refuse BEFORE UPDATE ON schema_version FOR EACH ROW"
            " EXECUTE FUNCTION refuse_writes();"
          : "CREATE TRIGGER refuse BEFORE UPDATE ON schema_version BEGIN SELECT RAISE(ABORT, 'no room'); END;";
  const char* allow = GetParam() == BACKEND_POSTGRES
                          ? "DROP TRIGGER refuse ON schema_version; DROP FUNCTION refuse_writes();"
                          : "DROP TRIGGER refuse;";
  auto run = [&](const char* sql) {
    std::string error;
    if (GetParam() == BACKEND_POSTGRES) return TestPostgresRun(sql, &error);
    sqlite3* db = nullptr;
    const bool done = sqlite3_open(backend_.SqlitePath().c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
  };
  ASSERT_TRUE(servers_[0]->Ping());
  ASSERT_TRUE(run(refuse));
  EXPECT_FALSE(servers_[0]->Ping());
  std::vector<StoredScore> best;
  EXPECT_TRUE(servers_[0]->Best("Hard", 10, false, &best));
  ASSERT_TRUE(run(allow));
  EXPECT_TRUE(servers_[0]->Ping());
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreDatabaseTest, ::testing::ValuesIn(ScoreBackends(true)),
                         [](const ::testing::TestParamInfo<ScoreBackend>& info) {
                           return std::string(ScoreBackendName(info.param));
                         });

// Refused before any connection is tried, and never shown in a message.
TEST(ScoreStoreOpen, APasswordInThePostgresUriIsRefusedAndWithheld) {
  struct Case {
    const char* name;
    const char* db;
    const char* error;   // a part of the message
    const char* shown;   // how messages name it
  };
  const Case cases[] = {
      {"password in the user part", "postgresql://hen:s3cret@127.0.0.1:1/scores", "carries a password",
       "postgresql://(withheld: it may hold a password)"},
      {"password as a parameter", "postgres://hen@127.0.0.1:1/scores?password=s3cret", "carries a password",
       "postgres://(withheld: it may hold a password)"},
      {"key passphrase", "postgresql://hen@127.0.0.1:1/scores?sslpassword=s3cret", "carries a password",
       "postgresql://(withheld: it may hold a password)"},
      {"unreadable", "postgresql://hen:s3%zzcret@127.0.0.1:1/scores", "not a PostgreSQL connection URI",
       "postgresql://(withheld: it may hold a password)"},
      {"no password, nobody listening", "postgresql://hen@127.0.0.1:1/scores", "Connection refused",
       "postgresql://hen@127.0.0.1:1/scores"},
      {"a SQLite file in a missing folder", "/nonexistent/folder/scores.db", "unable to open",
       "/nonexistent/folder/scores.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(OpenScoreStore(c.db, 4, &error), nullptr);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find("s3"), std::string::npos) << error;
    EXPECT_EQ(ScoreStoreNameForLog(c.db), c.shown);
  }
}
