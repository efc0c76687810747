// The score server's stores as the tests meet them: the memory double, a
// SQLite file in a fresh folder, and a PostgreSQL database when
// YS_TEST_PG_URI names one (tests/e2e/scored_postgres.sh starts a
// throwaway cluster, sets it and runs the Postgres cases; without it they
// are not instantiated). Each opened store starts empty.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_score_store.h"
#include "server/score_db.h"
#include "server/score_pg.h"

enum ScoreBackend { BACKEND_MEMORY, BACKEND_SQLITE, BACKEND_POSTGRES };

inline const char* ScoreBackendName(ScoreBackend backend) {
  return backend == BACKEND_MEMORY ? "Memory" : backend == BACKEND_SQLITE ? "Sqlite" : "Postgres";
}

inline const char* TestPostgresUri() { return std::getenv("YS_TEST_PG_URI"); }

// The back ends to run: the database ones only (databaseOnly) for what
// needs real connections side by side.
inline std::vector<ScoreBackend> ScoreBackends(bool databaseOnly) {
  std::vector<ScoreBackend> out;
  if (!databaseOnly) out.push_back(BACKEND_MEMORY);
  out.push_back(BACKEND_SQLITE);
  if (TestPostgresUri() != nullptr) out.push_back(BACKEND_POSTGRES);
  return out;
}

// Runs SQL on the test database; false with the reason in *error.
inline bool TestPostgresRun(const std::string& sql, std::string* error = nullptr) {
  PGconn* connection = PQconnectdb(TestPostgresUri());
  bool done = PQstatus(connection) == CONNECTION_OK;
  if (done) {
    PQsetNoticeProcessor(connection, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    done = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    PQclear(result);
  }
  if (!done && error != nullptr) *error = PQerrorMessage(connection);
  PQfinish(connection);
  return done;
}

// Where one test's SQLite files live; removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ys-scored-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes the back end's storage empty (the PostgreSQL tables dropped, a new
// SQLite file name) and opens a store on it; more stores on the same
// storage with OpenAnother. None when it cannot be opened (*error says why).
class ScoreBackendFixture {
 public:
  explicit ScoreBackendFixture(ScoreBackend backend) : backend_(backend) {}

  std::unique_ptr<ScoreStore> OpenFresh(std::string* error) {
    if (backend_ == BACKEND_POSTGRES &&
        !TestPostgresRun("DROP TABLE IF EXISTS daily, seeds, replays, scores, schema_version CASCADE;", error))
      return nullptr;
    return OpenAnother(error);
  }
  std::unique_ptr<ScoreStore> OpenAnother(std::string* error, int connections = 4) {
    switch (backend_) {
      case BACKEND_MEMORY:
        return std::make_unique<MemoryScoreStore>();
      case BACKEND_SQLITE: {
        auto store = std::make_unique<SqliteScoreStore>();
        if (!store->Open(folder_.File("scores.db"), error)) return nullptr;
        return store;
      }
      case BACKEND_POSTGRES: {
        auto store = std::make_unique<PgScoreStore>(connections);
        if (!store->Open(TestPostgresUri(), error)) return nullptr;
        return store;
      }
    }
    return nullptr;
  }
  std::string SqlitePath() const { return folder_.File("scores.db"); }

 private:
  ScoreBackend backend_;
  ScratchFolder folder_;
};
