#include "server/score_db.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

namespace {

// Version 0. The unique key is what makes an entry "already stored": the
// same entry sent again (from this or another copy of its score file) is
// found, while a player's new game always differs at least in its random id
// or score.
constexpr const char* SCHEMA_0 =
    "CREATE TABLE IF NOT EXISTS scores ("
    " row INTEGER PRIMARY KEY,"
    " game TEXT NOT NULL, entry_id INTEGER NOT NULL, name BLOB NOT NULL,"
    " score INTEGER NOT NULL, level INTEGER NOT NULL, extra INTEGER NOT NULL,"
    " platform TEXT NOT NULL, spare INTEGER NOT NULL, minutes INTEGER NOT NULL,"
    " mode TEXT NOT NULL, note BLOB NOT NULL, version TEXT NOT NULL,"
    " received INTEGER NOT NULL,"
    " UNIQUE (game, entry_id, name, score, level, extra, spare, minutes, mode, note, version));"
    "CREATE INDEX IF NOT EXISTS scores_by_mode ON scores (mode, score DESC, received);";

// Version 1: an entry is verified when it has a row here, holding the
// replay that reproduced it, the game it plays (one entry per game) and
// when it was verified (seconds since 1970). Only replays that passed are
// kept, so the row is the verification.
constexpr const char* SCHEMA_1 =
    "CREATE TABLE IF NOT EXISTS replays ("
    " entry INTEGER PRIMARY KEY REFERENCES scores (row),"
    " game TEXT NOT NULL UNIQUE, bytes BLOB NOT NULL, verified INTEGER NOT NULL);";

// Version 2: the seeds this server issued, one row each: the token (32
// hex digits), the client that asked for it (an address or an IPv6 /64),
// when (seconds since 1970), when an upload's check spent it (NULL
// before), and the entry it verified (NULL before). From this version on an
// entry is verified when a seed names it; a replay row without one was
// verified before seeds were issued and no longer counts. Seeds that
// verified nothing are dropped once expired.
constexpr const char* SCHEMA_2 =
    "CREATE TABLE IF NOT EXISTS seeds ("
    " token TEXT PRIMARY KEY, client TEXT NOT NULL, issued INTEGER NOT NULL,"
    " checked INTEGER, entry INTEGER UNIQUE REFERENCES scores (row));"
    "CREATE INDEX IF NOT EXISTS seeds_by_client ON seeds (client, issued);"
    "CREATE INDEX IF NOT EXISTS seeds_unused_by_issue ON seeds (issued) WHERE entry IS NULL;";

// Version 3: the day's tables, one row per entry: its day (YYYYMMDD), the
// name that sent it (bytes), what its verified replay played to, when it
// came (seconds since 1970), the game it plays and the replay itself. A
// name has one entry a day, and a game is one name's entry of its day.
constexpr const char* SCHEMA_3 =
    "CREATE TABLE IF NOT EXISTS daily ("
    " row INTEGER PRIMARY KEY, day INTEGER NOT NULL, name BLOB NOT NULL,"
    " score INTEGER NOT NULL, level INTEGER NOT NULL, placements INTEGER NOT NULL,"
    " received INTEGER NOT NULL, game TEXT NOT NULL, bytes BLOB NOT NULL,"
    " UNIQUE (day, name), UNIQUE (day, game));"
    "CREATE INDEX IF NOT EXISTS daily_by_rank ON daily (day, score DESC, placements, received, row);";

// Where the schema version is kept, the same table on every back end; the
// file's header (user_version) carries the same number, which is all a
// server from before the table reads.
constexpr const char* SCHEMA_VERSION_TABLE =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";

// The statements, in the order of SqliteScoreStore::Statement.
constexpr const char* STATEMENTS[] = {
    // S_INSERT
    "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note,"
    " version, received) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
    " ON CONFLICT DO NOTHING;",
    // S_FIND: the same fields as the unique key, so the key's index answers it.
    "SELECT s.row, EXISTS (SELECT 1 FROM seeds k WHERE k.entry = s.row),"
    " EXISTS (SELECT 1 FROM replays r WHERE r.entry = s.row) FROM scores s"
    " WHERE s.game = ?1 AND s.entry_id = ?2 AND s.name = ?3 AND s.score = ?4 AND s.level = ?5 AND s.extra = ?6"
    " AND s.spare = ?7 AND s.minutes = ?8 AND s.mode = ?9 AND s.note = ?10 AND s.version = ?11;",
    // S_ADD_REPLAY
    "INSERT INTO replays (entry, game, bytes, verified) SELECT ?1, ?2, ?3, ?4"
    " WHERE EXISTS (SELECT 1 FROM scores WHERE row = ?1) ON CONFLICT DO NOTHING;",
    // S_REPLAY_HELD: why S_ADD_REPLAY wrote nothing: the entry's replay, the game's entry.
    "SELECT EXISTS (SELECT 1 FROM replays WHERE entry = ?1), EXISTS (SELECT 1 FROM replays WHERE game = ?2);",
    // S_SEED_TO_ENTRY: in the transaction of S_ADD_REPLAY.
    "UPDATE seeds SET entry = ?1 WHERE token = ?2 AND entry IS NULL;",
    // S_REPLAY
    "SELECT bytes FROM replays WHERE entry = ?1;",
    // S_BEST
    "SELECT s.row, s.name, s.score, s.level, s.minutes, s.received, k.entry IS NOT NULL, r.entry IS NOT NULL"
    " FROM scores s LEFT JOIN replays r ON r.entry = s.row LEFT JOIN seeds k ON k.entry = s.row"
    " WHERE s.mode = ?1 AND (?3 = 0 OR k.entry IS NOT NULL)"
    " ORDER BY s.score DESC, s.received, s.row LIMIT ?2;",
    // S_PING: reads the file itself, not only the connection's cache.
    "SELECT version FROM schema_version;",
    // S_TOUCH: a write that changes nothing, a commit through the log as every submission's.
    "UPDATE schema_version SET version = version;",
    // S_SEEDS_OF_CLIENT: the client's seeds of the last hour and of the
    // last minute, and the oldest of each.
    "SELECT COUNT(*), COALESCE(SUM(issued > ?2 - 60), 0), MIN(issued), MIN(CASE WHEN issued > ?2 - 60 THEN issued END)"
    " FROM seeds WHERE client = ?1 AND issued > ?2 - 3600;",
    // S_SEED_INSERT
    "INSERT INTO seeds (token, client, issued) VALUES (?1, ?2, ?3);",
    // S_SEED_PURGE
    "DELETE FROM seeds WHERE entry IS NULL AND issued < ?1;",
    // S_SEED_FIND
    "SELECT issued, checked IS NOT NULL, COALESCE(entry, 0) FROM seeds WHERE token = ?1;",
    // S_SEED_CLAIM
    "UPDATE seeds SET checked = ?2 WHERE token = ?1 AND checked IS NULL;",
    // S_SEED_RELEASE
    "UPDATE seeds SET checked = NULL WHERE token = ?1 AND entry IS NULL;",
    // S_DAILY_INSERT
    "INSERT INTO daily (day, name, score, level, placements, received, game, bytes)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT DO NOTHING;",
    // S_DAILY_HELD: why S_DAILY_INSERT wrote nothing: the name's entry, the game's.
    "SELECT EXISTS (SELECT 1 FROM daily WHERE day = ?1 AND name = ?2),"
    " EXISTS (SELECT 1 FROM daily WHERE day = ?1 AND game = ?3);",
    // S_DAILY_FIND: the entry and the entries ranked before it.
    "SELECT d.score, d.level, d.placements, d.received, d.bytes, 1 + (SELECT COUNT(*) FROM daily o"
    " WHERE o.day = d.day AND (o.score > d.score OR (o.score = d.score AND (o.placements < d.placements"
    " OR (o.placements = d.placements AND (o.received < d.received OR (o.received = d.received AND o.row < d.row)))))))"
    " FROM daily d WHERE d.day = ?1 AND d.name = ?2;",
    // S_DAILY_BEST
    "SELECT name, score, level, placements, received FROM daily WHERE day = ?1"
    " ORDER BY score DESC, placements, received, row LIMIT ?2;",
    // S_DAILY_DAYS
    "SELECT DISTINCT day FROM daily WHERE day < ?1 ORDER BY day DESC LIMIT ?2;",
};

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Names, notes and replays are bytes, not UTF-8: kept as blobs, byte for byte.
void BindBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
  sqlite3_bind_blob(statement, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

std::string ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (bytes == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(bytes), size_t(size));
}

// The fields of the unique key, as ?1 .. ?11 of FIND.
void BindKey(sqlite3_stmt* statement, const ScoreRecord& r) {
  BindText(statement, 1, r.game);
  sqlite3_bind_int(statement, 2, r.id);
  BindBytes(statement, 3, r.name);
  sqlite3_bind_int(statement, 4, r.score);
  sqlite3_bind_int(statement, 5, r.level);
  sqlite3_bind_int(statement, 6, r.extra);
  sqlite3_bind_int(statement, 7, r.spare);
  sqlite3_bind_int(statement, 8, r.minutes);
  BindText(statement, 9, r.mode);
  BindBytes(statement, 10, r.note);
  BindText(statement, 11, r.version);
}

// Runs statement, which yields no rows; true when it did.
bool Run(sqlite3_stmt* statement) {
  const int result = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return result == SQLITE_DONE;
}

}  // namespace

SqliteScoreStore::~SqliteScoreStore() { Close(); }

bool SqliteScoreStore::ReadVersion(const char* sql, int* version) {
  sqlite3_stmt* statement = nullptr;
  bool read = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW;
  if (read) *version = sqlite3_column_int(statement, 0);
  sqlite3_finalize(statement);
  return read;
}

bool SqliteScoreStore::ReadTableExists(bool* exists) {
  int count = 0;
  if (!ReadVersion("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version';", &count))
    return false;
  *exists = count != 0;
  return true;
}

bool SqliteScoreStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool SqliteScoreStore::Upgrade(std::string* error) {
  char* message = nullptr;
  auto failed = [&] {
    *error = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
  };
  // IMMEDIATE: a second server opening the same file meanwhile waits for
  // this one's upgrade instead of starting its own.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, &message) != SQLITE_OK) return failed();
  // The larger of the header's number and the table's: a file one of
  // them calls newer is never written by this server.
  int version = -1;
  if (!ReadVersion("PRAGMA user_version;", &version)) return failed();
  int tableVersion = 0;
  bool hasTable = false;
  if (!ReadTableExists(&hasTable) || (hasTable && !ReadVersion("SELECT MAX(version) FROM schema_version;", &tableVersion)))
    return failed();
  if (tableVersion > version) version = tableVersion;
  if (version > SCORE_DB_VERSION) {
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    *error = "its schema version " + std::to_string(version) + " is newer than this server's (" +
             std::to_string(SCORE_DB_VERSION) + ")";
    return false;
  }
  // Every version's tables are made when missing: a database of an older
  // version gains the newer ones, keeping every row.
  for (const char* schema : {SCHEMA_0, SCHEMA_1, SCHEMA_2, SCHEMA_3, SCHEMA_VERSION_TABLE})
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) return failed();
  if (version < SCORE_DB_VERSION || !hasTable || tableVersion != SCORE_DB_VERSION) {
    const std::string number = std::to_string(SCORE_DB_VERSION);
    const std::string set = "DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (" + number +
                            "); PRAGMA user_version = " + number + ";";
    if (sqlite3_exec(db_, set.c_str(), nullptr, nullptr, &message) != SQLITE_OK) return failed();
  }
  if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, &message) != SQLITE_OK) return failed();
  return true;
}

bool SqliteScoreStore::Open(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> hold(lock_);
  CloseLocked();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    *error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    CloseLocked();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  bool ready = Upgrade(error);
  // Write-ahead logging: a commit appends to the log, and readers go on
  // while a replay is written. Kept in the file, so every later opener
  // uses it; a file system that cannot share the log's index keeps the
  // old mode.
  // synchronous = NORMAL (per connection): a commit is in the log before
  // its answer, so it survives the server's crash or kill; only a power
  // loss or a system crash can lose the last commits, which the game sends
  // again on its next share. No sync per commit is what lets one server
  // take thousands of submissions a second.
  if (ready) sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
  static_assert(sizeof STATEMENTS / sizeof STATEMENTS[0] == S_COUNT, "one text per statement");
  for (int i = 0; ready && i < S_COUNT; ++i) {
    if (sqlite3_prepare_v2(db_, STATEMENTS[i], -1, &statements_[i], nullptr) != SQLITE_OK) {
      *error = sqlite3_errmsg(db_);
      ready = false;
    }
  }
  if (ready) {
    const char* file = sqlite3_db_filename(db_, "main");
    path_ = file != nullptr && file[0] != '\0' ? file : path;
  }
  if (!ready) CloseLocked();
  return ready;
}

void SqliteScoreStore::Close() {
  std::lock_guard<std::mutex> hold(lock_);
  CloseLocked();
}

void SqliteScoreStore::CloseLocked() {
  for (sqlite3_stmt*& statement : statements_) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

StoreResult SqliteScoreStore::Add(const ScoreRecord& r, int64_t received) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* insert = statements_[S_INSERT];
  if (insert == nullptr) return STORE_FAILED;
  BindText(insert, 1, r.game);
  sqlite3_bind_int(insert, 2, r.id);
  BindBytes(insert, 3, r.name);
  sqlite3_bind_int(insert, 4, r.score);
  sqlite3_bind_int(insert, 5, r.level);
  sqlite3_bind_int(insert, 6, r.extra);
  BindText(insert, 7, r.platform);
  sqlite3_bind_int(insert, 8, r.spare);
  sqlite3_bind_int(insert, 9, r.minutes);
  BindText(insert, 10, r.mode);
  BindBytes(insert, 11, r.note);
  BindText(insert, 12, r.version);
  sqlite3_bind_int64(insert, 13, received);
  if (!Run(insert)) return STORE_FAILED;
  return sqlite3_changes(db_) == 0 ? STORE_KNOWN : STORE_ADDED;
}

LookupResult SqliteScoreStore::Find(const ScoreRecord& record, StoredEntry* entry) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* find = statements_[S_FIND];
  if (find == nullptr) return LOOKUP_FAILED;
  BindKey(find, record);
  const int result = sqlite3_step(find);
  if (result == SQLITE_ROW) {
    entry->id = sqlite3_column_int64(find, 0);
    entry->verified = sqlite3_column_int(find, 1) != 0;
    entry->earlierReplay = !entry->verified && sqlite3_column_int(find, 2) != 0;
  }
  sqlite3_reset(find);
  sqlite3_clear_bindings(find);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

StoreResult SqliteScoreStore::AddReplay(int64_t id, const std::string& replay, const std::string& game,
                                        const std::string& token, int64_t verifiedAt) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* add = statements_[S_ADD_REPLAY];
  if (add == nullptr || !Exec("BEGIN IMMEDIATE;")) return STORE_FAILED;
  sqlite3_bind_int64(add, 1, id);
  BindText(add, 2, game);
  BindBytes(add, 3, replay);
  sqlite3_bind_int64(add, 4, verifiedAt);
  StoreResult answer = STORE_FAILED;
  if (Run(add)) {
    if (sqlite3_changes(db_) != 0) {
      sqlite3_stmt* seed = statements_[S_SEED_TO_ENTRY];
      sqlite3_bind_int64(seed, 1, id);
      BindText(seed, 2, token);
      // A seed not held, or naming another entry already: nothing is kept.
      if (Run(seed)) answer = sqlite3_changes(db_) != 0 ? STORE_ADDED : STORE_TAKEN;
    } else {
      sqlite3_stmt* held = statements_[S_REPLAY_HELD];
      sqlite3_bind_int64(held, 1, id);
      BindText(held, 2, game);
      if (sqlite3_step(held) == SQLITE_ROW) {  // neither: no such entry
        if (sqlite3_column_int(held, 0) != 0)
          answer = STORE_KNOWN;
        else if (sqlite3_column_int(held, 1) != 0)
          answer = STORE_TAKEN;
      }
      sqlite3_reset(held);
      sqlite3_clear_bindings(held);
    }
  }
  if (answer == STORE_ADDED && Exec("COMMIT;")) return STORE_ADDED;
  Exec("ROLLBACK;");
  return answer == STORE_ADDED ? STORE_FAILED : answer;
}

LookupResult SqliteScoreStore::Replay(int64_t id, std::string* replay) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* read = statements_[S_REPLAY];
  if (read == nullptr) return LOOKUP_FAILED;
  sqlite3_bind_int64(read, 1, id);
  const int result = sqlite3_step(read);
  if (result == SQLITE_ROW) *replay = ColumnBytes(read, 0);
  sqlite3_reset(read);
  sqlite3_clear_bindings(read);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

bool SqliteScoreStore::Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) {
  std::lock_guard<std::mutex> hold(lock_);
  out->clear();
  sqlite3_stmt* best = statements_[S_BEST];
  if (best == nullptr) return false;
  BindText(best, 1, mode);
  sqlite3_bind_int(best, 2, limit);
  sqlite3_bind_int(best, 3, verifiedOnly ? 1 : 0);
  int result;
  while ((result = sqlite3_step(best)) == SQLITE_ROW) {
    StoredScore row;
    row.id = sqlite3_column_int64(best, 0);
    row.name = ColumnBytes(best, 1);
    row.score = sqlite3_column_int(best, 2);
    row.level = sqlite3_column_int(best, 3);
    row.minutes = sqlite3_column_int(best, 4);
    row.received = sqlite3_column_int64(best, 5);
    row.verified = sqlite3_column_int(best, 6) != 0;
    row.earlierReplay = !row.verified && sqlite3_column_int(best, 7) != 0;
    out->push_back(row);
  }
  sqlite3_reset(best);
  sqlite3_clear_bindings(best);
  return result == SQLITE_DONE;
}

SeedIssue SqliteScoreStore::IssueSeed(const std::string& token, const std::string& client, int64_t now,
                                      const SeedLimits& limits, int64_t* retryAfter) {
  if (refusals_.Limited(client, now, retryAfter)) return SEED_LIMITED;
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* count = statements_[S_SEEDS_OF_CLIENT];
  // IMMEDIATE: the count and the new row are one step for every server on
  // the file, so none issues past the limits.
  if (count == nullptr || !Exec("BEGIN IMMEDIATE;")) return SEED_FAILED;
  BindText(count, 1, client);
  sqlite3_bind_int64(count, 2, now);
  SeedIssue answer = SEED_FAILED;
  if (sqlite3_step(count) == SQLITE_ROW) {
    SeedWindows windows;
    windows.lastHour = sqlite3_column_int64(count, 0);
    windows.lastMinute = sqlite3_column_int64(count, 1);
    windows.oldestOfHour = sqlite3_column_int64(count, 2);
    windows.oldestOfMinute = sqlite3_column_int64(count, 3);
    answer = SeedWindowsAllow(windows, now, limits, retryAfter) ? SEED_ISSUED : SEED_LIMITED;
  }
  sqlite3_reset(count);
  sqlite3_clear_bindings(count);
  if (answer == SEED_ISSUED) {
    sqlite3_stmt* insert = statements_[S_SEED_INSERT];
    BindText(insert, 1, token);
    BindText(insert, 2, client);
    sqlite3_bind_int64(insert, 3, now);
    if (!Run(insert)) answer = SEED_FAILED;
  }
  if (answer == SEED_ISSUED && now - purgedAt_ >= SCORED_SEED_PURGE_EVERY) {
    sqlite3_stmt* purge = statements_[S_SEED_PURGE];
    sqlite3_bind_int64(purge, 1, SeedPurgeBefore(now, limits));
    if (Run(purge)) purgedAt_ = now;
  }
  if (answer == SEED_ISSUED && Exec("COMMIT;")) return SEED_ISSUED;
  Exec("ROLLBACK;");
  if (answer == SEED_LIMITED) refusals_.Note(client, now, *retryAfter);
  return answer == SEED_ISSUED ? SEED_FAILED : answer;
}

LookupResult SqliteScoreStore::FindSeed(const std::string& token, StoredSeed* seed) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* find = statements_[S_SEED_FIND];
  if (find == nullptr) return LOOKUP_FAILED;
  BindText(find, 1, token);
  const int result = sqlite3_step(find);
  if (result == SQLITE_ROW) {
    seed->issued = sqlite3_column_int64(find, 0);
    seed->checked = sqlite3_column_int(find, 1) != 0;
    seed->entry = sqlite3_column_int64(find, 2);
  }
  sqlite3_reset(find);
  sqlite3_clear_bindings(find);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

StoreResult SqliteScoreStore::ClaimSeed(const std::string& token, int64_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* claim = statements_[S_SEED_CLAIM];
  if (claim == nullptr) return STORE_FAILED;
  BindText(claim, 1, token);
  sqlite3_bind_int64(claim, 2, now);
  if (!Run(claim)) return STORE_FAILED;
  if (sqlite3_changes(db_) != 0) return STORE_ADDED;
  sqlite3_stmt* find = statements_[S_SEED_FIND];
  BindText(find, 1, token);
  const bool held = sqlite3_step(find) == SQLITE_ROW;
  sqlite3_reset(find);
  sqlite3_clear_bindings(find);
  return held ? STORE_KNOWN : STORE_FAILED;
}

bool SqliteScoreStore::ReleaseSeed(const std::string& token) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* release = statements_[S_SEED_RELEASE];
  if (release == nullptr) return false;
  BindText(release, 1, token);
  return Run(release) && sqlite3_changes(db_) != 0;
}

StoreResult SqliteScoreStore::AddDaily(const DailyRecord& entry, const std::string& game,
                                       const std::string& replay) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* insert = statements_[S_DAILY_INSERT];
  if (insert == nullptr) return STORE_FAILED;
  sqlite3_bind_int64(insert, 1, entry.day);
  BindBytes(insert, 2, entry.name);
  sqlite3_bind_int(insert, 3, entry.score);
  sqlite3_bind_int(insert, 4, entry.level);
  sqlite3_bind_int(insert, 5, entry.placements);
  sqlite3_bind_int64(insert, 6, entry.received);
  BindText(insert, 7, game);
  BindBytes(insert, 8, replay);
  if (!Run(insert)) return STORE_FAILED;
  if (sqlite3_changes(db_) != 0) return STORE_ADDED;
  // Rows are never removed, so what stood in the way still does.
  sqlite3_stmt* held = statements_[S_DAILY_HELD];
  sqlite3_bind_int64(held, 1, entry.day);
  BindBytes(held, 2, entry.name);
  BindText(held, 3, game);
  StoreResult answer = STORE_FAILED;
  if (sqlite3_step(held) == SQLITE_ROW)
    answer = sqlite3_column_int(held, 0) != 0 ? STORE_KNOWN : sqlite3_column_int(held, 1) != 0 ? STORE_TAKEN
                                                                                              : STORE_FAILED;
  sqlite3_reset(held);
  sqlite3_clear_bindings(held);
  return answer;
}

LookupResult SqliteScoreStore::FindDaily(uint32_t day, const std::string& name, StoredDaily* entry,
                                         std::string* replay) {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* find = statements_[S_DAILY_FIND];
  if (find == nullptr) return LOOKUP_FAILED;
  sqlite3_bind_int64(find, 1, day);
  BindBytes(find, 2, name);
  const int result = sqlite3_step(find);
  if (result == SQLITE_ROW) {
    entry->entry.day = day;
    entry->entry.name = name;
    entry->entry.score = sqlite3_column_int(find, 0);
    entry->entry.level = sqlite3_column_int(find, 1);
    entry->entry.placements = sqlite3_column_int(find, 2);
    entry->entry.received = sqlite3_column_int64(find, 3);
    if (replay != nullptr) *replay = ColumnBytes(find, 4);
    entry->rank = sqlite3_column_int64(find, 5);
  }
  sqlite3_reset(find);
  sqlite3_clear_bindings(find);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

bool SqliteScoreStore::DailyBest(uint32_t day, int limit, std::vector<StoredDaily>* out) {
  std::lock_guard<std::mutex> hold(lock_);
  out->clear();
  sqlite3_stmt* best = statements_[S_DAILY_BEST];
  if (best == nullptr) return false;
  sqlite3_bind_int64(best, 1, day);
  sqlite3_bind_int(best, 2, limit);
  int result;
  while ((result = sqlite3_step(best)) == SQLITE_ROW) {
    StoredDaily row;
    row.entry.day = day;
    row.entry.name = ColumnBytes(best, 0);
    row.entry.score = sqlite3_column_int(best, 1);
    row.entry.level = sqlite3_column_int(best, 2);
    row.entry.placements = sqlite3_column_int(best, 3);
    row.entry.received = sqlite3_column_int64(best, 4);
    row.rank = int64_t(out->size()) + 1;
    out->push_back(row);
  }
  sqlite3_reset(best);
  sqlite3_clear_bindings(best);
  return result == SQLITE_DONE;
}

bool SqliteScoreStore::DailyDays(uint32_t before, int limit, std::vector<uint32_t>* out) {
  std::lock_guard<std::mutex> hold(lock_);
  out->clear();
  sqlite3_stmt* days = statements_[S_DAILY_DAYS];
  if (days == nullptr) return false;
  sqlite3_bind_int64(days, 1, before);
  sqlite3_bind_int(days, 2, limit);
  int result;
  while ((result = sqlite3_step(days)) == SQLITE_ROW) out->push_back(uint32_t(sqlite3_column_int64(days, 0)));
  sqlite3_reset(days);
  sqlite3_clear_bindings(days);
  return result == SQLITE_DONE;
}

bool SqliteScoreStore::Ping() {
  std::lock_guard<std::mutex> hold(lock_);
  sqlite3_stmt* ping = statements_[S_PING];
  if (ping == nullptr) return false;
  const int result = sqlite3_step(ping);
  sqlite3_reset(ping);
  if (result != SQLITE_ROW || !Run(statements_[S_TOUCH])) return false;
  // A full disk may still take a write into log space a checkpoint freed,
  // while the next entry or replay needs more: the free space decides.
  struct statvfs room = {};
  if (statvfs(path_.c_str(), &room) != 0) return false;
  return int64_t(room.f_bavail) * int64_t(room.f_frsize) >= SCORE_DB_ROOM_BYTES;
}
