/*
 * Picks the storage back end by the form of db, a PostgreSQL URI or else a SQLite path, and hands
 * out a store only once its Open has succeeded.
 */
#include "server/score_open.h"

#include "server/score_db.h"
#include "server/score_pg.h"

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int connections, std::string* error) {
  if (IsPostgresUri(db)) {
    auto store = std::make_unique<PgScoreStore>(connections);
    if (!store->Open(db, error)) return nullptr;
    return store;
  }
  auto store = std::make_unique<SqliteScoreStore>();
  if (!store->Open(db, error)) return nullptr;
  return store;
}

std::string ScoreStoreNameForLog(const std::string& db) { return IsPostgresUri(db) ? PgUriForLog(db) : db; }

int ScoreStoreWorkers(const std::string& db) { return IsPostgresUri(db) ? SCORE_PG_POOL_MAX : 0; }
