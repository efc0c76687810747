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

// Where the schema version is kept, the same table on every back end; the
// file's header (user_version) carries the same number, which is all a
// server from before the table reads.
constexpr const char* SCHEMA_VERSION_TABLE =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";

constexpr const char* INSERT =
    "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note,"
    " version, received) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
    " ON CONFLICT DO NOTHING;";

// The same fields as the unique key, so the key's index answers it.
constexpr const char* FIND =
    "SELECT s.row, EXISTS (SELECT 1 FROM replays r WHERE r.entry = s.row) FROM scores s"
    " WHERE s.game = ?1 AND s.entry_id = ?2 AND s.name = ?3 AND s.score = ?4 AND s.level = ?5 AND s.extra = ?6"
    " AND s.spare = ?7 AND s.minutes = ?8 AND s.mode = ?9 AND s.note = ?10 AND s.version = ?11;";

constexpr const char* ADD_REPLAY =
    "INSERT INTO replays (entry, game, bytes, verified) SELECT ?1, ?2, ?3, ?4"
    " WHERE EXISTS (SELECT 1 FROM scores WHERE row = ?1) ON CONFLICT DO NOTHING;";

// Why ADD_REPLAY wrote nothing: the entry's replay, the game's entry.
constexpr const char* REPLAY_HELD =
    "SELECT EXISTS (SELECT 1 FROM replays WHERE entry = ?1), EXISTS (SELECT 1 FROM replays WHERE game = ?2);";

constexpr const char* REPLAY = "SELECT bytes FROM replays WHERE entry = ?1;";

// Reads the file itself, not only the connection's cache.
constexpr const char* PING = "SELECT version FROM schema_version;";
// A write that changes nothing: a commit through the log, as every
// submission's.
constexpr const char* TOUCH = "UPDATE schema_version SET version = version;";

constexpr const char* BEST =
    "SELECT s.row, s.name, s.score, s.level, s.minutes, s.received, r.entry IS NOT NULL"
    " FROM scores s LEFT JOIN replays r ON r.entry = s.row"
    " WHERE s.mode = ?1 AND (?3 = 0 OR r.entry IS NOT NULL)"
    " ORDER BY s.score DESC, s.received, s.row LIMIT ?2;";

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
  if (sqlite3_exec(db_, SCHEMA_0, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db_, SCHEMA_1, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db_, SCHEMA_VERSION_TABLE, nullptr, nullptr, &message) != SQLITE_OK)
    return failed();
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
  if (ready) {
    const struct {
      const char* sql;
      sqlite3_stmt** statement;
    } statements[] = {{INSERT, &insert_}, {FIND, &find_}, {ADD_REPLAY, &addReplay_},
                      {REPLAY_HELD, &replayHeld_},   {REPLAY, &replay_},
                      {BEST, &best_},     {PING, &ping_},    {TOUCH, &touch_}};
    for (const auto& s : statements) {
      if (sqlite3_prepare_v2(db_, s.sql, -1, s.statement, nullptr) != SQLITE_OK) {
        *error = sqlite3_errmsg(db_);
        ready = false;
        break;
      }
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
  for (sqlite3_stmt** statement : {&insert_, &find_, &addReplay_, &replayHeld_, &replay_, &best_, &ping_, &touch_}) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

StoreResult SqliteScoreStore::Add(const ScoreRecord& r, int64_t received) {
  std::lock_guard<std::mutex> hold(lock_);
  if (insert_ == nullptr) return STORE_FAILED;
  BindText(insert_, 1, r.game);
  sqlite3_bind_int(insert_, 2, r.id);
  BindBytes(insert_, 3, r.name);
  sqlite3_bind_int(insert_, 4, r.score);
  sqlite3_bind_int(insert_, 5, r.level);
  sqlite3_bind_int(insert_, 6, r.extra);
  BindText(insert_, 7, r.platform);
  sqlite3_bind_int(insert_, 8, r.spare);
  sqlite3_bind_int(insert_, 9, r.minutes);
  BindText(insert_, 10, r.mode);
  BindBytes(insert_, 11, r.note);
  BindText(insert_, 12, r.version);
  sqlite3_bind_int64(insert_, 13, received);
  if (!Run(insert_)) return STORE_FAILED;
  return sqlite3_changes(db_) == 0 ? STORE_KNOWN : STORE_ADDED;
}

LookupResult SqliteScoreStore::Find(const ScoreRecord& record, StoredEntry* entry) {
  std::lock_guard<std::mutex> hold(lock_);
  if (find_ == nullptr) return LOOKUP_FAILED;
  BindKey(find_, record);
  const int result = sqlite3_step(find_);
  if (result == SQLITE_ROW) {
    entry->id = sqlite3_column_int64(find_, 0);
    entry->verified = sqlite3_column_int(find_, 1) != 0;
  }
  sqlite3_reset(find_);
  sqlite3_clear_bindings(find_);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

StoreResult SqliteScoreStore::AddReplay(int64_t id, const std::string& replay, const std::string& game,
                                        int64_t verifiedAt) {
  std::lock_guard<std::mutex> hold(lock_);
  if (addReplay_ == nullptr) return STORE_FAILED;
  sqlite3_bind_int64(addReplay_, 1, id);
  BindText(addReplay_, 2, game);
  BindBytes(addReplay_, 3, replay);
  sqlite3_bind_int64(addReplay_, 4, verifiedAt);
  if (!Run(addReplay_)) return STORE_FAILED;
  if (sqlite3_changes(db_) != 0) return STORE_ADDED;
  sqlite3_bind_int64(replayHeld_, 1, id);
  BindText(replayHeld_, 2, game);
  StoreResult why = STORE_FAILED;  // no such entry
  if (sqlite3_step(replayHeld_) == SQLITE_ROW) {
    if (sqlite3_column_int(replayHeld_, 0) != 0)
      why = STORE_KNOWN;
    else if (sqlite3_column_int(replayHeld_, 1) != 0)
      why = STORE_TAKEN;
  }
  sqlite3_reset(replayHeld_);
  sqlite3_clear_bindings(replayHeld_);
  return why;
}

LookupResult SqliteScoreStore::Replay(int64_t id, std::string* replay) {
  std::lock_guard<std::mutex> hold(lock_);
  if (replay_ == nullptr) return LOOKUP_FAILED;
  sqlite3_bind_int64(replay_, 1, id);
  const int result = sqlite3_step(replay_);
  if (result == SQLITE_ROW) *replay = ColumnBytes(replay_, 0);
  sqlite3_reset(replay_);
  sqlite3_clear_bindings(replay_);
  if (result == SQLITE_ROW) return LOOKUP_FOUND;
  return result == SQLITE_DONE ? LOOKUP_MISSING : LOOKUP_FAILED;
}

bool SqliteScoreStore::Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) {
  std::lock_guard<std::mutex> hold(lock_);
  out->clear();
  if (best_ == nullptr) return false;
  BindText(best_, 1, mode);
  sqlite3_bind_int(best_, 2, limit);
  sqlite3_bind_int(best_, 3, verifiedOnly ? 1 : 0);
  int result;
  while ((result = sqlite3_step(best_)) == SQLITE_ROW) {
    StoredScore row;
    row.id = sqlite3_column_int64(best_, 0);
    row.name = ColumnBytes(best_, 1);
    row.score = sqlite3_column_int(best_, 2);
    row.level = sqlite3_column_int(best_, 3);
    row.minutes = sqlite3_column_int(best_, 4);
    row.received = sqlite3_column_int64(best_, 5);
    row.verified = sqlite3_column_int(best_, 6) != 0;
    out->push_back(row);
  }
  sqlite3_reset(best_);
  sqlite3_clear_bindings(best_);
  return result == SQLITE_DONE;
}

bool SqliteScoreStore::Ping() {
  std::lock_guard<std::mutex> hold(lock_);
  if (ping_ == nullptr) return false;
  const int result = sqlite3_step(ping_);
  sqlite3_reset(ping_);
  if (result != SQLITE_ROW || !Run(touch_)) return false;
  // A full disk may still take a write into log space a checkpoint freed,
  // while the next entry or replay needs more: the free space decides.
  struct statvfs room = {};
  if (statvfs(path_.c_str(), &room) != 0) return false;
  return int64_t(room.f_bavail) * int64_t(room.f_frsize) >= SCORE_DB_ROOM_BYTES;
}
