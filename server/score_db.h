// The score server's storage: one SQLite database file. Every statement is
// prepared once with bound parameters; no request text is ever part of SQL.
//
// The schema carries its version in the table schema_version, as on every
// back end, and in the database header (user_version), which servers from
// before the table read: 0 is the first one (the scores alone), 1 adds the
// verified replays, 2 the seeds, 3 the day's tables. Open brings an older database up to date in place, in
// one transaction; a database of a newer version is refused, so an older
// server never writes into a layout it does not know. The database runs in write-ahead-log
// mode (files FILE-wal and FILE-shm beside it while it is open): a commit
// is in the log before the request is answered, so it outlives a crash of
// the server; the log reaches the disk at its checkpoints (synchronous
// NORMAL), so a power cut may lose the last commits, never the file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "server/score_store.h"

// Free bytes below which the database's file system counts as full for
// the health check: room for the largest replay in the log and again in
// the file.
constexpr int64_t SCORE_DB_ROOM_BYTES = int64_t(2) << 20;

struct sqlite3;
struct sqlite3_stmt;

class SqliteScoreStore : public ScoreStore {
 public:
  SqliteScoreStore() = default;
  ~SqliteScoreStore() override;
  SqliteScoreStore(const SqliteScoreStore&) = delete;
  SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

  // Opens or creates the database, bringing its tables up to
  // SCORE_DB_VERSION. False with a message in *error when the file cannot
  // be opened, is not a score database or is of a newer version.
  bool Open(const std::string& path, std::string* error);
  void Close();

  StoreResult Add(const ScoreRecord& record, int64_t received) override;
  LookupResult Find(const ScoreRecord& record, StoredEntry* entry) override;
  StoreResult AddReplay(int64_t id, const std::string& replay, const std::string& game, const std::string& token,
                        int64_t verifiedAt) override;
  LookupResult Replay(int64_t id, std::string* replay) override;
  bool Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) override;
  SeedIssue IssueSeed(const std::string& token, const std::string& client, int64_t now, const SeedLimits& limits,
                      int64_t* retryAfter) override;
  LookupResult FindSeed(const std::string& token, StoredSeed* seed) override;
  StoreResult ClaimSeed(const std::string& token, int64_t now) override;
  bool ReleaseSeed(const std::string& token) override;
  StoreResult AddDaily(const DailyRecord& entry, const std::string& game, const std::string& replay) override;
  LookupResult FindDaily(uint32_t day, const std::string& name, StoredDaily* entry, std::string* replay) override;
  bool DailyBest(uint32_t day, int limit, std::vector<StoredDaily>* out) override;
  bool DailyDays(uint32_t before, int limit, std::vector<uint32_t>* out) override;
  // A read, a write that changes nothing, and SCORE_DB_ROOM_BYTES free on
  // the file's file system.
  bool Ping() override;

 private:
  // The prepared statements, by their place in the source's table.
  enum Statement {
    S_INSERT, S_FIND, S_ADD_REPLAY, S_REPLAY_HELD, S_SEED_TO_ENTRY, S_REPLAY, S_BEST, S_PING, S_TOUCH,
    S_SEEDS_OF_CLIENT, S_SEED_INSERT, S_SEED_PURGE, S_SEED_FIND, S_SEED_CLAIM, S_SEED_RELEASE,
    S_DAILY_INSERT, S_DAILY_HELD, S_DAILY_FIND, S_DAILY_BEST, S_DAILY_DAYS, S_COUNT
  };

  bool Upgrade(std::string* error);
  bool ReadVersion(const char* sql, int* version);  // the first column of the first row
  bool ReadTableExists(bool* exists);               // of schema_version
  void CloseLocked();
  bool Exec(const char* sql);  // transaction control; true when it ran

  // The connection and its statements serve one request thread at a time.
  std::mutex lock_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statements_[S_COUNT] = {};
  std::string path_;  // the database file, for its file system's free space
  int64_t purgedAt_ = 0;  // when expired seeds were last dropped (seconds since 1970)
  SeedRefusals refusals_;
};
