// The score server's storage in a PostgreSQL database, through libpq, so
// several servers can share one table. The same tables and answers as the
// SQLite store (score_db.h): every statement is prepared once per
// connection with bound parameters; no request text is ever part of SQL.
//
// What makes an entry known (the unique key over the fields Add compares)
// and a game's replay taken (one entry per game, one replay per entry) are
// constraints of the database, so racing requests on any number of servers
// store each once: the first gets STORE_ADDED, every other STORE_KNOWN (or
// STORE_TAKEN). A request is answered after its commit, with the
// database's own durability (synchronous_commit).
//
// The schema carries its version in the table schema_version; Open creates
// it or brings it up to SCORE_DB_VERSION in one transaction, under a lock
// that makes servers starting side by side take turns, and refuses a newer
// one.
//
// Connections come from a small pool: at most the size given to the
// constructor, opened when first needed. A connection the database dropped
// (a restart, a network fault) is closed and replaced by the next request,
// so the store recovers by itself once the database is back; meanwhile its
// operations fail, which the request handling answers with 503.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "server/score_store.h"

struct pg_conn;

// The pool's bound: beside the workers of one server, PostgreSQL's default
// of 100 connections leaves room for several servers and its tools.
constexpr int SCORE_PG_POOL_MAX = 16;

// Seconds a connection attempt may take before it counts as failed (the
// URI's own connect_timeout wins).
constexpr int SCORE_PG_CONNECT_SECONDS = 5;

class PgScoreStore : public ScoreStore {
 public:
  // connections: the pool's size, clamped to 1 .. SCORE_PG_POOL_MAX; one
  // per request thread lets no request wait for another's.
  explicit PgScoreStore(int connections);
  ~PgScoreStore() override;
  PgScoreStore(const PgScoreStore&) = delete;
  PgScoreStore& operator=(const PgScoreStore&) = delete;

  // uri: a libpq connection URI ("postgresql://user@host:port/database?...").
  // The password comes from libpq's own places (~/.pgpass or PGPASSFILE,
  // PGPASSWORD, a service file): a URI carrying one (password or
  // sslpassword) is refused, so it is never on a command line or in a log.
  // Connects once and creates or upgrades the schema. False with a message
  // in *error (which never holds the URI) when the URI is refused, the
  // database cannot be reached or its schema is newer.
  bool Open(const std::string& uri, std::string* error);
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
  // A write that changes nothing, committed: false also on a read-only
  // standby or a database that cannot write.
  bool Ping() override;

 private:
  // A connection ready for the prepared statements, or none (the error in
  // *error when asked for).
  pg_conn* Connect(std::string* error);
  // A connection of the pool, waiting while all are in use; none when a
  // new one cannot be opened. *reused: it served a request before.
  pg_conn* Acquire(bool* reused);
  // Back to the pool, or closed when the database dropped it.
  void Release(pg_conn* connection);
  // Runs work(connection) on a pooled connection; true when work did. A
  // connection from the pool found dropped is replaced and work run once
  // more, so the first request after a database restart succeeds.
  template <typename Work>
  bool WithConnection(Work work);

  std::string uri_;
  int size_;
  std::mutex lock_;
  std::condition_variable freed_;
  std::vector<pg_conn*> idle_;
  int open_ = 0;  // connections in idle_ and in use
  bool opened_ = false;
  int64_t purgedAt_ = 0;  // when this server last dropped expired seeds (seconds since 1970)
  SeedRefusals refusals_;
};

// True when db names a PostgreSQL database ("postgresql://" or
// "postgres://", libpq's URI forms); anything else is a SQLite file.
bool IsPostgresUri(const std::string& db);

// uri as a log line may show it: as given when Open takes it, otherwise
// (it holds a password, or libpq cannot read it and it may) its scheme only.
std::string PgUriForLog(const std::string& uri);
