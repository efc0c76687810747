// The score server's storage: one SQLite database file. Every statement is
// prepared once with bound parameters; no request text is ever part of SQL.
#pragma once

#include <string>

#include "tools/scored/score_request.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteScoreStore : public ScoreStore {
 public:
  SqliteScoreStore() = default;
  ~SqliteScoreStore() override;
  SqliteScoreStore(const SqliteScoreStore&) = delete;
  SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

  // Opens or creates the database and its table. False with a message in
  // *error when the file cannot be opened or is not a score database.
  bool Open(const std::string& path, std::string* error);
  void Close();

  StoreResult Add(const ScoreRecord& record, int64_t received) override;
  bool Best(const std::string& mode, int limit, std::vector<StoredScore>* out) override;

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* best_ = nullptr;
};
