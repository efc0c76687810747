/*
 * Keeps score entries in one SQLite table and reads back the best ones of a mode. Open must
 * succeed first: it creates the table, then prepares one insert and one select, which Add and Best
 * rebind and run again on each call. Until then, and after Close, both find a null statement and
 * report failure. The calls share the connection and its statements without a lock, so they must
 * not overlap.
 */
#include "tools/scored/score_db.h"

#include <sqlite3.h>

namespace {

// The unique key is what makes an entry "already stored": the same entry
// sent again (from this or another copy of its score file) is found, while
// a player's new game always differs at least in its random id or score.
constexpr const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS scores ("
    " row INTEGER PRIMARY KEY,"
    " game TEXT NOT NULL, entry_id INTEGER NOT NULL, name BLOB NOT NULL,"
    " score INTEGER NOT NULL, level INTEGER NOT NULL, extra INTEGER NOT NULL,"
    " platform TEXT NOT NULL, spare INTEGER NOT NULL, minutes INTEGER NOT NULL,"
    " mode TEXT NOT NULL, note BLOB NOT NULL, version TEXT NOT NULL,"
    " received INTEGER NOT NULL,"
    " UNIQUE (game, entry_id, name, score, level, extra, spare, minutes, mode, note, version));"
    "CREATE INDEX IF NOT EXISTS scores_by_mode ON scores (mode, score DESC, received);";

// A duplicate hits the unique key and inserts nothing, yet the statement still finishes normally.
// Add relies on that to tell a known entry from a failure.
constexpr const char* INSERT =
    "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note,"
    " version, received) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"
    " ON CONFLICT DO NOTHING;";

// Times are whole seconds, so row settles the order of equal scores received in the same second.
constexpr const char* BEST =
    "SELECT name, score, level, received FROM scores WHERE mode = ?1"
    " ORDER BY score DESC, received, row LIMIT ?2;";

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// Names and notes are Latin-1 bytes, not UTF-8: kept as blobs, byte for byte.
void BindBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
  // data() is not null even for an empty string, so an empty name is bound as a zero-length blob.
  // A null pointer would bind NULL, which the NOT NULL columns refuse.
  sqlite3_bind_blob(statement, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

SqliteScoreStore::~SqliteScoreStore() { Close(); }

bool SqliteScoreStore::Open(const std::string& path, std::string* error) {
  Close();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    *error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite usually hands out a connection even when opening fails, so it must still be closed,
    // after the message has been copied from it.
    Close();
    return false;
  }
  // Waits up to 2 seconds for another connection's lock before a statement fails as busy. It is
  // set first so that it covers creating the table too.
  sqlite3_busy_timeout(db_, 2000);
  char* message = nullptr;
  // The order matters: preparing the statements fails unless the table exists. Only sqlite3_exec
  // fills message; after a failed prepare the text comes from the connection.
  if (sqlite3_exec(db_, SCHEMA, nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, INSERT, -1, &insert_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, BEST, -1, &best_, nullptr) != SQLITE_OK) {
    *error = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    Close();
    return false;
  }
  return true;
}

void SqliteScoreStore::Close() {
  // Statements go before the connection, because sqlite3_close refuses to close while one is left.
  // Finalizing null does nothing, so Close may be called repeatedly or after a partial Open.
  sqlite3_finalize(insert_);
  sqlite3_finalize(best_);
  insert_ = best_ = nullptr;
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

StoreResult SqliteScoreStore::Add(const ScoreRecord& r, int64_t received) {
  if (insert_ == nullptr) return STORE_FAILED;
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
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
  int result = sqlite3_step(insert_);
  sqlite3_reset(insert_);
  if (result != SQLITE_DONE) return STORE_FAILED;
  // Zero changed rows means the unique key already held this entry.
  return sqlite3_changes(db_) == 0 ? STORE_KNOWN : STORE_ADDED;
}

bool SqliteScoreStore::Best(const std::string& mode, int limit, std::vector<StoredScore>* out) {
  out->clear();
  if (best_ == nullptr) return false;
  sqlite3_reset(best_);
  BindText(best_, 1, mode);
  sqlite3_bind_int(best_, 2, limit);
  int result;
  while ((result = sqlite3_step(best_)) == SQLITE_ROW) {
    StoredScore row;
    const void* name = sqlite3_column_blob(best_, 0);
    int size = sqlite3_column_bytes(best_, 0);
    // The blob belongs to SQLite and lasts only until the next step, so it is copied. A
    // zero-length blob comes back as null and leaves the name empty.
    if (name != nullptr && size > 0) row.name.assign(static_cast<const char*>(name), size_t(size));
    row.score = sqlite3_column_int(best_, 1);
    row.level = sqlite3_column_int(best_, 2);
    row.received = sqlite3_column_int64(best_, 3);
    out->push_back(row);
  }
  sqlite3_reset(best_);
  // The loop also ends on an error; out may then hold some rows, but the result is false.
  return result == SQLITE_DONE;
}
