// Which store the server's --db names: a PostgreSQL connection URI
// ("postgresql://..." or "postgres://...") or else a SQLite file.
#pragma once

#include <memory>
#include <string>

#include "server/score_store.h"

// Opens the store db names, creating or upgrading its schema; connections:
// how many requests may use the store at once (the server's workers; the
// SQLite store serves one at a time whatever the number). None with a
// one-line message in *error, which never holds a password, when it cannot
// be opened.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int connections, std::string* error);

// Request threads the store db names is best served by, 0 for the front
// end's own default: PostgreSQL commits of many connections share one log
// flush, so a thread per pooled connection (SCORE_PG_POOL_MAX) keeps them
// busy; SQLite's writes take turns whatever the number.
int ScoreStoreWorkers(const std::string& db);

// db as the server's messages show it: a PostgreSQL URI that may hold a
// password is withheld (its scheme alone), anything else shown as given.
std::string ScoreStoreNameForLog(const std::string& db);
