// The database stores as several servers meet them: racing requests on
// stores of their own over one database store an entry and a replay once;
// the schema version is kept and a newer one refused; PostgreSQL URIs
// with a password are refused and withheld from messages.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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

  StoredEntry entry;
  ASSERT_EQ(servers_[1]->Find(same, &entry), LOOKUP_FOUND);
  std::vector<int> verified =
      Race([&](ScoreStore& store, int) { return store.AddReplay(entry.id, "replay", "game-1", 1767225601); });
  EXPECT_EQ(verified[STORE_ADDED], 1);
  EXPECT_EQ(verified[STORE_KNOWN], all - 1);

  // One game, a copy of its entry under each thread's own name: one
  // entry verified, every other refused as taken.
  std::vector<int64_t> copies(THREADS);
  for (int t = 0; t < THREADS; ++t) {
    const ScoreRecord copy = Entry(1000 + t, "Copy" + std::to_string(t));
    ASSERT_EQ(servers_[0]->Add(copy, 1767225602), STORE_ADDED);
    ASSERT_EQ(servers_[0]->Find(copy, &entry), LOOKUP_FOUND);
    copies[t] = entry.id;
  }
  std::vector<int> taken = Race([&](ScoreStore& store, int t) {
    return store.AddReplay(copies[t], "replay", "game-2", 1767225603);
  });
  EXPECT_EQ(taken[STORE_ADDED], 1);
  EXPECT_EQ(taken[STORE_KNOWN] + taken[STORE_TAKEN], all - 1);
  EXPECT_EQ(taken[STORE_FAILED], 0);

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
    ASSERT_TRUE(TestPostgresRun("UPDATE schema_version SET version = 2;", &error)) << error;
  } else {
    // The table says newer while the header still says 1: the larger wins.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(backend_.SqlitePath().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE schema_version SET version = 2;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  EXPECT_EQ(backend_.OpenAnother(&error), nullptr);
  EXPECT_EQ(error, "its schema version 2 is newer than this server's (1)");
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
