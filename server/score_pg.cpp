/*
 * Keeps scores, replays, seeds and the day's tables in PostgreSQL through libpq, over a pool of at
 * most size_ connections. Open checks the URI, upgrades the schema and puts the first connection
 * into the pool. From then on each operation hands its work as a lambda to WithConnection, which
 * borrows a connection with Acquire, runs the work and gives the connection back with Release. The
 * work runs statements by the names in STATEMENTS, which Prepare sets up on each new connection.
 * The pool's state is guarded by lock_, which is not held while the database is being talked to;
 * freed_ wakes the threads waiting for a connection.
 */
#include "server/score_pg.h"

#include <libpq-fe.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The SQLite store's tables (score_db.cpp) in PostgreSQL's types: names,
// notes and replays are bytes (Latin-1, not UTF-8), so BYTEA, compared and
// kept byte for byte. The unique key is what makes an entry "already
// stored", replays' primary key and game what make a replay the only one
// of its entry and its game.
constexpr const char* SCHEMA_VERSION_TABLE = "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);";

// The tables of versions 0 and 1 together. IF NOT EXISTS throughout lets Upgrade run this on a
// database of any older version. The column row is the id the store hands out for an entry;
// entry_id is the id that came with the record and is merely a part of the unique key.
constexpr const char* SCHEMA_1 =
    "CREATE TABLE IF NOT EXISTS scores ("
    " row BIGSERIAL PRIMARY KEY,"
    " game TEXT NOT NULL, entry_id INTEGER NOT NULL, name BYTEA NOT NULL,"
    " score INTEGER NOT NULL, level INTEGER NOT NULL, extra INTEGER NOT NULL,"
    " platform TEXT NOT NULL, spare INTEGER NOT NULL, minutes INTEGER NOT NULL,"
    " mode TEXT NOT NULL, note BYTEA NOT NULL, version TEXT NOT NULL,"
    " received BIGINT NOT NULL,"
    " UNIQUE (game, entry_id, name, score, level, extra, spare, minutes, mode, note, version));"
    "CREATE INDEX IF NOT EXISTS scores_by_mode ON scores (mode, score DESC, received);"
    "CREATE TABLE IF NOT EXISTS replays ("
    " entry BIGINT PRIMARY KEY REFERENCES scores (row),"
    " game TEXT NOT NULL UNIQUE, bytes BYTEA NOT NULL, verified BIGINT NOT NULL);";

// Version 2: the seeds, as in the SQLite store (score_db.cpp).
constexpr const char* SCHEMA_2 =
    "CREATE TABLE IF NOT EXISTS seeds ("
    " token TEXT PRIMARY KEY, client TEXT NOT NULL, issued BIGINT NOT NULL,"
    " checked BIGINT, entry BIGINT UNIQUE REFERENCES scores (row));"
    "CREATE INDEX IF NOT EXISTS seeds_by_client ON seeds (client, issued);"
    "CREATE INDEX IF NOT EXISTS seeds_unused_by_issue ON seeds (issued) WHERE entry IS NULL;";

// Version 3: the day's tables, as in the SQLite store (score_db.cpp).
constexpr const char* SCHEMA_3 =
    "CREATE TABLE IF NOT EXISTS daily ("
    " row BIGSERIAL PRIMARY KEY, day INTEGER NOT NULL, name BYTEA NOT NULL,"
    " score INTEGER NOT NULL, level INTEGER NOT NULL, placements INTEGER NOT NULL,"
    " received BIGINT NOT NULL, game TEXT NOT NULL, bytes BYTEA NOT NULL,"
    " UNIQUE (day, name), UNIQUE (day, game));"
    "CREATE INDEX IF NOT EXISTS daily_by_rank ON daily (day, score DESC, placements, received, row);";

// Servers opening one database side by side take turns at its schema
// (a transaction-scoped advisory lock; the number is this program's own).
constexpr const char* SCHEMA_LOCK = "SELECT pg_advisory_xact_lock(7955374641690731601);";
// A client's seeds are counted and one added under a lock of that client
// (the two-key form, a key space apart from the schema's), held to the
// transaction's end: servers side by side issue none past the limits.
constexpr int32_t SEED_LOCK_CLASS = 0x59534544;  // "YSED"

// The name is what Exec passes to PQexecPrepared; it is known only to connections that have been
// through Prepare.
struct Statement {
  const char* name;
  const char* sql;
};

// Parameters carry their types: a statement's text alone must not leave
// PostgreSQL to guess them.
constexpr const char* KEY_MATCH =
    " s.game = $1::text AND s.entry_id = $2::integer AND s.name = $3::bytea AND s.score = $4::integer"
    " AND s.level = $5::integer AND s.extra = $6::integer AND s.spare = $7::integer AND s.minutes = $8::integer"
    " AND s.mode = $9::text AND s.note = $10::bytea AND s.version = $11::text";

// Must stay above STATEMENTS, which keeps a pointer into this string: objects of one source file
// are initialised in the order they are defined.
const std::string FIND_SQL =
    std::string("SELECT s.row, EXISTS (SELECT 1 FROM seeds k WHERE k.entry = s.row),"
                " EXISTS (SELECT 1 FROM replays r WHERE r.entry = s.row) FROM scores s WHERE") +
    KEY_MATCH;

// The inserts end in ON CONFLICT DO NOTHING RETURNING, so a write gives back one row and a clash
// with a unique key gives none, without an error that would abort the transaction around it. The
// methods tell the two apart by the row count alone. The parameter order in each text must match
// the order in which its method fills Params.
const Statement STATEMENTS[] = {
    {"add",
     "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note,"
     " version, received) VALUES ($1::text, $2::integer, $3::bytea, $4::integer, $5::integer, $6::integer,"
     " $7::text, $8::integer, $9::integer, $10::text, $11::bytea, $12::text, $13::bigint)"
     " ON CONFLICT DO NOTHING RETURNING row"},
    {"find", FIND_SQL.c_str()},
    {"add_replay",
     "INSERT INTO replays (entry, game, bytes, verified) SELECT $1::bigint, $2::text, $3::bytea, $4::bigint"
     " WHERE EXISTS (SELECT 1 FROM scores WHERE row = $1::bigint) ON CONFLICT DO NOTHING RETURNING entry"},
    // Why add_replay wrote nothing: the entry's replay, the game's entry.
    // Replays are never removed, so what it finds still holds.
    {"replay_held",
     "SELECT EXISTS (SELECT 1 FROM replays WHERE entry = $1::bigint),"
     " EXISTS (SELECT 1 FROM replays WHERE game = $2::text)"},
    // In the transaction of add_replay.
    {"seed_to_entry", "UPDATE seeds SET entry = $1::bigint WHERE token = $2::text AND entry IS NULL RETURNING entry"},
    {"replay", "SELECT bytes FROM replays WHERE entry = $1::bigint"},
    {"best",
     "SELECT s.row, s.name, s.score, s.level, s.minutes, s.received, k.entry IS NOT NULL, r.entry IS NOT NULL"
     " FROM scores s LEFT JOIN replays r ON r.entry = s.row LEFT JOIN seeds k ON k.entry = s.row"
     " WHERE s.mode = $1::text AND ($3::integer = 0 OR k.entry IS NOT NULL)"
     " ORDER BY s.score DESC, s.received, s.row LIMIT $2::integer"},
    {"seed_lock", "SELECT pg_advisory_xact_lock($1::integer, $2::integer)"},
    {"seeds_of_client",
     "SELECT COUNT(*), COALESCE(SUM(CASE WHEN issued > $2::bigint - 60 THEN 1 ELSE 0 END), 0),"
     " COALESCE(MIN(issued), 0), COALESCE(MIN(CASE WHEN issued > $2::bigint - 60 THEN issued END), 0)"
     " FROM seeds WHERE client = $1::text AND issued > $2::bigint - 3600"},
    {"seed_insert",
     "INSERT INTO seeds (token, client, issued) VALUES ($1::text, $2::text, $3::bigint)"
     " ON CONFLICT DO NOTHING RETURNING issued"},
    {"seed_purge", "DELETE FROM seeds WHERE entry IS NULL AND issued < $1::bigint"},
    {"seed_find", "SELECT issued, checked IS NOT NULL, COALESCE(entry, 0) FROM seeds WHERE token = $1::text"},
    {"seed_claim",
     "UPDATE seeds SET checked = $2::bigint WHERE token = $1::text AND checked IS NULL RETURNING issued"},
    {"seed_release",
     "UPDATE seeds SET checked = NULL WHERE token = $1::text AND entry IS NULL RETURNING issued"},
    {"daily_add",
     "INSERT INTO daily (day, name, score, level, placements, received, game, bytes) VALUES ($1::integer,"
     " $2::bytea, $3::integer, $4::integer, $5::integer, $6::bigint, $7::text, $8::bytea)"
     " ON CONFLICT DO NOTHING RETURNING row"},
    // Why daily_add wrote nothing: the name's entry, the game's. Rows are
    // never removed, so what it finds still holds.
    {"daily_held",
     "SELECT EXISTS (SELECT 1 FROM daily WHERE day = $1::integer AND name = $2::bytea),"
     " EXISTS (SELECT 1 FROM daily WHERE day = $1::integer AND game = $3::text)"},
    {"daily_find",
     "SELECT d.score, d.level, d.placements, d.received, d.bytes, 1 + (SELECT COUNT(*) FROM daily o"
     " WHERE o.day = d.day AND (o.score, -o.placements, -o.received, -o.row) >"
     " (d.score, -d.placements, -d.received, -d.row))"
     " FROM daily d WHERE d.day = $1::integer AND d.name = $2::bytea"},
    {"daily_best",
     "SELECT name, score, level, placements, received FROM daily WHERE day = $1::integer"
     " ORDER BY score DESC, placements, received, row LIMIT $2::integer"},
    {"daily_days",
     "SELECT DISTINCT day FROM daily WHERE day < $1::integer ORDER BY day DESC LIMIT $2::integer"},
    // Reads a table and writes it without a change: a database that
    // refuses writes (a read-only standby, a full disk) fails it.
    {"ping", "UPDATE schema_version SET version = version RETURNING version"},
};

// The parameter count of "add", the longest statement. The arrays in Params have this size, so a
// statement with more parameters must raise it first.
constexpr int PARAMS_MAX = 13;

// A statement's parameters: numbers and words as text, bytes in binary
// form (a pointer into the caller's string, which outlives the call).
class Params {
 public:
  // In text form libpq reads up to the closing zero and ignores the length, hence c_str().
  void Text(const std::string& text) { Add(text.c_str(), int(text.size()), 0); }
  void Int(int64_t value) {
    // The digits need a home until the statement has run. An array keeps its strings in place,
    // while a growing vector would move them and leave earlier pointers dangling. For the same
    // reason a Params is handed on by reference: a copy would point into the original.
    numbers_[count_] = std::to_string(value);
    Add(numbers_[count_].c_str(), int(numbers_[count_].size()), 0);
  }
  // Binary form carries zero bytes and needs no escaping; here the length counts. An empty string
  // is sent as an empty value, not as NULL.
  void Bytes(const std::string& bytes) { Add(bytes.data(), int(bytes.size()), 1); }
  int count() const { return count_; }
  const char* const* values() const { return values_.data(); }
  const int* lengths() const { return lengths_.data(); }
  const int* formats() const { return formats_.data(); }

 private:
  void Add(const char* value, int length, int format) {
    values_[count_] = value;
    lengths_[count_] = length;
    formats_[count_] = format;
    ++count_;
  }
  std::array<std::string, PARAMS_MAX> numbers_;
  std::array<const char*, PARAMS_MAX> values_{};
  std::array<int, PARAMS_MAX> lengths_{};
  std::array<int, PARAMS_MAX> formats_{};
  int count_ = 0;
};

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// resultFormat 1: the columns as raw bytes (the replay), 0: as text.
Result Exec(PGconn* connection, const char* statement, const Params& params, int resultFormat = 0) {
  // Waits for the server's answer. The result can be null, for instance when memory runs out, so
  // callers test it with Rows before reading from it; PQclear runs when it goes out of scope.
  return Result(PQexecPrepared(connection, statement, params.count(), params.values(), params.lengths(),
                               params.formats(), resultFormat),
                &PQclear);
}

// True for an answer of zero rows as well. A statement without RETURNING, such as seed_purge,
// reports PGRES_COMMAND_OK instead and has to be tested separately.
bool Rows(const Result& result) { return result && PQresultStatus(result.get()) == PGRES_TUPLES_OK; }

// Runs SQL without parameters (the schema, transaction control).
bool Run(PGconn* connection, const char* sql, std::string* error) {
  // PQexec accepts several statements in one string, which the schema texts need; a prepared
  // statement holds just one.
  Result result(PQexec(connection, sql), &PQclear);
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  // Tuples count as success too, because the advisory lock is taken with a SELECT.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  if (error != nullptr) *error = PQerrorMessage(connection);
  return false;
}

// Reads the text form of a column. A NULL arrives as an empty string and so gives 0.
int64_t Number(const PGresult* result, int row, int column) {
  return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

// PostgreSQL writes a boolean as "t" or "f" in text form, so this works only on results asked for
// as text.
bool Flag(const PGresult* result, int row, int column) { return PQgetvalue(result, row, column)[0] == 't'; }

// A BYTEA column in text form ("\x4869").
std::string Bytes(const PGresult* result, int row, int column) {
  size_t size = 0;
  // The text \x4869 comes back as the two bytes "Hi". The size is taken from libpq because the
  // bytes may contain zeros, and the buffer is libpq's own, to be released with PQfreemem once
  // copied.
  unsigned char* bytes =
      PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &size);
  if (bytes == nullptr) return std::string();
  std::string out(reinterpret_cast<const char*>(bytes), size);
  PQfreemem(bytes);
  return out;
}

// libpq's messages end in a line break and may span several lines.
std::string OneLine(std::string text) {
  // Each break or tab becomes one space and those at the end are dropped. An empty message is
  // replaced by a fixed phrase, so a failure is never reported without a word.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "unknown database error" : text;
}

// The fields of the unique key, as $1 .. $11 of "find".
void KeyParams(const ScoreRecord& r, Params* p) {
  // The order is that of the $ numbers in KEY_MATCH. The platform and the time of receipt are not
  // in the key: the same entry sent again later, or from another platform, is the one already
  // stored.
  p->Text(r.game);
  p->Int(r.id);
  p->Bytes(r.name);
  p->Int(r.score);
  p->Int(r.level);
  p->Int(r.extra);
  p->Int(r.spare);
  p->Int(r.minutes);
  p->Text(r.mode);
  p->Bytes(r.note);
  p->Text(r.version);
}

// Brings the schema to SCORE_DB_VERSION in one transaction.
bool Upgrade(PGconn* connection, std::string* error) {
  std::string message;
  auto failed = [&](const std::string& why) {
    // The reason is a string copied before this call; the ROLLBACK would otherwise replace the
    // message held by the connection.
    Run(connection, "ROLLBACK;", nullptr);
    *error = OneLine(why);
    return false;
  };
  // The lock comes before the first CREATE, since two sessions creating the same table at once can
  // fail even with IF NOT EXISTS. It ends with the transaction, on COMMIT and ROLLBACK alike.
  if (!Run(connection, "BEGIN;", &message) || !Run(connection, SCHEMA_LOCK, &message) ||
      !Run(connection, SCHEMA_VERSION_TABLE, &message))
    return failed(message);
  // MAX over an empty table is NULL, so a database created a moment ago reads as version 0.
  Result read(PQexec(connection, "SELECT COALESCE(MAX(version), 0) FROM schema_version;"), &PQclear);
  if (!Rows(read) || PQntuples(read.get()) != 1) return failed(PQerrorMessage(connection));
  const int64_t version = Number(read.get(), 0, 0);
  // Refused before any of the score tables is touched; the rollback also undoes the creation of
  // schema_version.
  if (version > SCORE_DB_VERSION)
    return failed("its schema version " + std::to_string(version) + " is newer than this server's (" +
                  std::to_string(SCORE_DB_VERSION) + ")");
  // All versions run in order whatever was read: what exists is skipped. SCHEMA_2 refers to the
  // scores table, so SCHEMA_1 has to come first.
  if (!Run(connection, SCHEMA_1, &message) || !Run(connection, SCHEMA_2, &message) ||
      !Run(connection, SCHEMA_3, &message))
    return failed(message);
  // Delete and insert leave exactly one row, whether the table held none or an older version.
  if (version != SCORE_DB_VERSION) {
    const std::string set = "DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (" +
                            std::to_string(SCORE_DB_VERSION) + ");";
    if (!Run(connection, set.c_str(), &message)) return failed(message);
  }
  if (!Run(connection, "COMMIT;", &message)) return failed(message);
  return true;
}

// Prepared statements belong to one session, so this runs for each new connection. PostgreSQL
// checks table and column names while preparing, which is why Open upgrades the schema first. No
// parameter types are passed, as the casts in the SQL give them.
bool Prepare(PGconn* connection, std::string* error) {
  for (const Statement& s : STATEMENTS) {
    Result result(PQprepare(connection, s.name, s.sql, 0, nullptr), &PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
      if (error != nullptr) *error = OneLine(PQerrorMessage(connection));
      return false;
    }
  }
  return true;
}

// Notices ("relation already exists, skipping") are no errors: not shown.
void IgnoreNotice(void*, const char*) {}

// What CheckUri found. Open refuses the last two with different messages, and PgUriForLog
// withholds both.
enum UriCheck { URI_USABLE, URI_UNREADABLE, URI_SECRET };

// A password in the URI would stand on the command line and in the log.
UriCheck CheckUri(const std::string& uri) {
  char* parseError = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &parseError);
  // libpq's reason may quote a part of the URI, password and all.
  PQfreemem(parseError);
  if (options == nullptr) return URI_UNREADABLE;
  bool secret = false;
  // The list ends at a null keyword. The parser fills in only what the URI itself holds, whether
  // before the host or as an option after the question mark, so a password from the environment or
  // a password file does not count here.
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o)
    if ((std::strcmp(o->keyword, "password") == 0 || std::strcmp(o->keyword, "sslpassword") == 0) &&
        o->val != nullptr && o->val[0] != '\0')
      secret = true;
  PQconninfoFree(options);
  return secret ? URI_SECRET : URI_USABLE;
}

// FNV-1a of a client's text, for its seed lock.
uint32_t ClientHash(const std::string& client) {
  // Two clients with the same hash merely wait for each other: their seeds are still counted by
  // the full client text. The multiplication wraps around, as unsigned arithmetic does.
  uint32_t hash = 2166136261u;
  for (unsigned char c : client) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

bool IsPostgresUri(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string PgUriForLog(const std::string& uri) {
  if (CheckUri(uri) == URI_USABLE) return uri;
  // Expects a URI that IsPostgresUri accepted, so "://" is present and the scheme is kept up to
  // and including it. A URI that cannot be parsed is withheld as well, since it may hold a
  // password nobody could find.
  return uri.substr(0, uri.find("://") + 3) + "(withheld: it may hold a password)";
}

// Clamps the pool size: 0 gives 1, since a pool of none would leave Acquire waiting forever, and
// anything above SCORE_PG_POOL_MAX gives that maximum. No connection is made before Open.
PgScoreStore::PgScoreStore(int connections)
    : size_(connections < 1 ? 1 : connections > SCORE_PG_POOL_MAX ? SCORE_PG_POOL_MAX : connections) {}

PgScoreStore::~PgScoreStore() { Close(); }

pg_conn* PgScoreStore::Connect(std::string* error) {
  // Later keywords win: the URI (dbname, expanded) overrides these defaults.
  // tcp_user_timeout (ms) ends a request on a connection whose peer
  // vanished without a word instead of after the kernel's quarter hour.
  const std::string timeout = std::to_string(SCORE_PG_CONNECT_SECONDS);
  // keys and values run in parallel, and each ends with a null.
  const char* keys[] = {"connect_timeout", "tcp_user_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {timeout.c_str(), "10000", "yolkshaper-scored", uri_.c_str(), nullptr};
  // The final 1 lets dbname hold a whole URI, which is expanded in its place; with 0 it would be
  // taken as the bare name of a database.
  PGconn* connection = PQconnectdbParams(keys, values, 1);
  if (connection == nullptr) {
    if (error != nullptr) *error = "out of memory";
    return nullptr;
  }
  // A failed attempt still returns an object that must be finished. Its message is copied first,
  // because PQfinish frees it.
  if (PQstatus(connection) != CONNECTION_OK) {
    if (error != nullptr) *error = OneLine(PQerrorMessage(connection));
    PQfinish(connection);
    return nullptr;
  }
  // Replaces libpq's default, which prints notices to standard error.
  PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
  return connection;
}

bool PgScoreStore::Open(const std::string& uri, std::string* error) {
  // Allows a second Open: the idle connections of the first are closed and the store counts as
  // closed until this one succeeds.
  Close();
  switch (CheckUri(uri)) {
    case URI_USABLE:
      break;
    case URI_UNREADABLE:
      *error = "not a PostgreSQL connection URI libpq can read (postgresql://user@host:port/database?option=value)";
      return false;
    case URI_SECRET:
      *error = "the connection URI carries a password; give it in ~/.pgpass (or the file PGPASSFILE names), "
               "PGPASSWORD or a service file instead";
      return false;
  }
  uri_ = uri;
  PGconn* connection = Connect(error);
  if (connection == nullptr) return false;
  // On failure opened_ stays false, so later operations get no connection and report failure
  // instead of waiting.
  if (!Upgrade(connection, error) || !Prepare(connection, error)) {
    PQfinish(connection);
    return false;
  }
  // The connection that did the upgrade becomes the pool's first idle one. open_ is set rather
  // than raised, which presumes that no request still holds a connection from an earlier Open.
  std::lock_guard<std::mutex> hold(lock_);
  opened_ = true;
  idle_.push_back(connection);
  open_ = 1;
  return true;
}

// Closes the idle connections only. One that is lent out is finished by Release, which finds
// opened_ false. PQfinish runs outside the lock because it may talk to the server, and the wake-up
// at the end lets threads waiting in Acquire return empty-handed.
void PgScoreStore::Close() {
  std::vector<PGconn*> closing;
  {
    std::lock_guard<std::mutex> hold(lock_);
    opened_ = false;
    closing.swap(idle_);
    open_ -= int(closing.size());
  }
  for (PGconn* connection : closing) PQfinish(connection);
  freed_.notify_all();
}

// Waits until a connection is idle, the pool has room for another or the store is closed. Null
// means closed or unable to connect. The caller must hand a connection it gets to Release; *reused
// says whether it came from the pool, and is left alone when the store is closed.
pg_conn* PgScoreStore::Acquire(bool* reused) {
  std::unique_lock<std::mutex> hold(lock_);
  freed_.wait(hold, [&] { return !opened_ || !idle_.empty() || open_ < size_; });
  if (!opened_) return nullptr;
  if (!idle_.empty()) {
    PGconn* connection = idle_.back();  // the most recently used: the least likely to be stale
    idle_.pop_back();
    *reused = true;
    return connection;
  }
  // Takes the place before unlocking, so the slow connect holds up nobody and the limit still
  // stands: with size_ 4 and open_ 3, one thread connects as the fourth and the next one waits.
  ++open_;
  hold.unlock();
  PGconn* connection = Connect(nullptr);
  if (connection != nullptr && !Prepare(connection, nullptr)) {
    PQfinish(connection);
    connection = nullptr;
  }
  // The place is given back and one waiting thread woken, since exactly one came free.
  if (connection == nullptr) {
    hold.lock();
    --open_;
    hold.unlock();
    freed_.notify_one();
  }
  *reused = false;
  return connection;
}

void PgScoreStore::Release(pg_conn* connection) {
  // An open or failed transaction makes a connection unfit for the pool too: the next user's
  // statements would run inside it. This is also what cleans up after a ROLLBACK that did not get
  // through.
  const bool healthy = PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE;
  std::vector<PGconn*> closing;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (healthy && opened_) {
      idle_.push_back(connection);
    } else {
      closing.push_back(connection);
      // A dropped connection most often means the database restarted: the
      // idle ones are dropped too, and are replaced rather than tried.
      if (!healthy) {
        closing.insert(closing.end(), idle_.begin(), idle_.end());
        idle_.clear();
      }
      // Counts the returned connection and the idle ones dropped with it: one broken and three
      // idle lower open_ by 4. Connections lent to other threads stay counted until they come
      // back.
      open_ -= int(closing.size());
    }
  }
  for (PGconn* c : closing) PQfinish(c);
  // Wakes all waiting threads, as several places may have come free at once.
  freed_.notify_all();
}

template <typename Work>
bool PgScoreStore::WithConnection(Work work) {
  // The work returns true when it has an answer, even "not found", and false when a statement
  // failed. A second run happens only after a failure on a dropped connection from the pool; one
  // freshly opened that drops means trouble a retry will not cure. Since the work may run twice,
  // it must not build on what its first run left behind.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool reused = false;
    PGconn* connection = Acquire(&reused);
    if (connection == nullptr) return false;
    const bool done = work(connection);
    // Read before Release, which may finish the connection and leave the pointer dead.
    const bool dropped = PQstatus(connection) != CONNECTION_OK;
    Release(connection);
    // A statement that failed on a connection found dropped may have been
    // committed before the drop: run again, an Add finds its entry stored
    // and answers STORE_KNOWN, which the game counts as shared.
    if (done || !dropped || !reused) return done;
  }
  return false;
}

StoreResult PgScoreStore::Add(const ScoreRecord& r, int64_t received) {
  // Stands unless the work gets an answer, so a closed store, a failed connect and a failed
  // statement all end as STORE_FAILED.
  StoreResult answer = STORE_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    // The order of $1 to $13 in "add". KeyParams does not fit here: the platform stands between
    // extra and spare.
    p.Text(r.game);
    p.Int(r.id);
    p.Bytes(r.name);
    p.Int(r.score);
    p.Int(r.level);
    p.Int(r.extra);
    p.Text(r.platform);
    p.Int(r.spare);
    p.Int(r.minutes);
    p.Text(r.mode);
    p.Bytes(r.note);
    p.Text(r.version);
    p.Int(received);
    const Result result = Exec(connection, "add", p);
    if (!Rows(result)) return false;
    // No row back means the unique key was already there.
    answer = PQntuples(result.get()) == 1 ? STORE_ADDED : STORE_KNOWN;
    return true;
  });
  return answer;
}

LookupResult PgScoreStore::Find(const ScoreRecord& record, StoredEntry* entry) {
  LookupResult answer = LOOKUP_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    KeyParams(record, &p);
    const Result result = Exec(connection, "find", p);
    if (!Rows(result)) return false;
    // A missing entry is an answer, so the work reports success and is not run again.
    if (PQntuples(result.get()) == 0) {
      answer = LOOKUP_MISSING;
      return true;
    }
    entry->id = Number(result.get(), 0, 0);
    entry->verified = Flag(result.get(), 0, 1);
    // A replay without a seed naming the entry is what marks one verified before seeds were
    // issued.
    entry->earlierReplay = !entry->verified && Flag(result.get(), 0, 2);
    answer = LOOKUP_FOUND;
    return true;
  });
  return answer;
}

StoreResult PgScoreStore::AddReplay(int64_t id, const std::string& replay, const std::string& game,
                                    const std::string& token, int64_t verifiedAt) {
  StoreResult answer = STORE_FAILED;
  WithConnection([&](PGconn* connection) {
    // Reset for a second run: the first may have set STORE_TAKEN and then lost the connection
    // during its ROLLBACK.
    answer = STORE_FAILED;
    // The replay and the seed's link to the entry are kept together or not at all.
    if (!Run(connection, "BEGIN;", nullptr)) return false;
    // Returns false so that a failing step can end the work in one statement. Its own failure
    // needs no handling, because Release drops a connection still inside a transaction.
    auto rollback = [&] {
      Run(connection, "ROLLBACK;", nullptr);
      return false;
    };
    Params p;
    p.Int(id);
    p.Text(game);
    p.Bytes(replay);
    p.Int(verifiedAt);
    const Result added = Exec(connection, "add_replay", p);
    if (!Rows(added)) return rollback();
    if (PQntuples(added.get()) == 1) {
      Params seed;
      seed.Int(id);
      seed.Text(token);
      const Result named = Exec(connection, "seed_to_entry", seed);
      if (!Rows(named)) return rollback();
      // A seed not held, or naming another entry already: nothing is kept.
      if (PQntuples(named.get()) != 1) {
        answer = STORE_TAKEN;
        // The refusal is already the answer; a clean rollback makes the work count as done.
        return Run(connection, "ROLLBACK;", nullptr);
      }
      // The answer is set only after the commit. If the connection drops here although the commit
      // went through, the second run finds the replay stored and answers STORE_KNOWN.
      if (!Run(connection, "COMMIT;", nullptr)) return false;
      answer = STORE_ADDED;
      return true;
    }
    Params held;
    held.Int(id);
    held.Text(game);
    const Result why = Exec(connection, "replay_held", held);
    const bool read = Rows(why) && PQntuples(why.get()) == 1;
    // The entry's own replay is tested first: when the same replay is sent twice both flags are
    // true, and the answer has to be STORE_KNOWN.
    if (read && Flag(why.get(), 0, 0))
      answer = STORE_KNOWN;
    else if (read && Flag(why.get(), 0, 1))
      answer = STORE_TAKEN;  // else no such entry: STORE_FAILED
    Run(connection, "ROLLBACK;", nullptr);
    return read;
  });
  return answer;
}

LookupResult PgScoreStore::Replay(int64_t id, std::string* replay) {
  LookupResult answer = LOOKUP_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Int(id);
    // Asks for the column in binary, which spares the hex text of twice the size.
    const Result result = Exec(connection, "replay", p, 1);
    if (!Rows(result)) return false;
    if (PQntuples(result.get()) == 0) {
      answer = LOOKUP_MISSING;
      return true;
    }
    // The length comes from libpq, since a replay may contain zero bytes.
    replay->assign(PQgetvalue(result.get(), 0, 0), size_t(PQgetlength(result.get(), 0, 0)));
    answer = LOOKUP_FOUND;
    return true;
  });
  return answer;
}

bool PgScoreStore::Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) {
  // Cleared up front, so a failure leaves an empty list and not the caller's old rows.
  out->clear();
  return WithConnection([&](PGconn* connection) {
    Params p;
    p.Text(mode);
    p.Int(limit);
    // A 0 switches off the seed condition in the statement and lets unverified entries through.
    p.Int(verifiedOnly ? 1 : 0);
    const Result result = Exec(connection, "best", p);
    if (!Rows(result)) return false;
    out->clear();
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      StoredScore score;
      score.id = Number(result.get(), row, 0);
      score.name = Bytes(result.get(), row, 1);
      score.score = int32_t(Number(result.get(), row, 2));
      score.level = int32_t(Number(result.get(), row, 3));
      score.minutes = int32_t(Number(result.get(), row, 4));
      score.received = Number(result.get(), row, 5);
      score.verified = Flag(result.get(), row, 6);
      score.earlierReplay = !score.verified && Flag(result.get(), row, 7);
      out->push_back(score);
    }
    return true;
  });
}

SeedIssue PgScoreStore::IssueSeed(const std::string& token, const std::string& client, int64_t now,
                                  const SeedLimits& limits, int64_t* retryAfter) {
  // Asked before a connection is borrowed, so a refusal given here costs the database nothing.
  if (refusals_.Limited(client, now, retryAfter)) return SEED_LIMITED;
  SeedIssue answer = SEED_FAILED;
  WithConnection([&](PGconn* connection) {
    answer = SEED_FAILED;
    if (!Run(connection, "BEGIN;", nullptr)) return false;
    auto rollback = [&] {
      Run(connection, "ROLLBACK;", nullptr);
      return false;
    };
    Params lock;
    lock.Int(SEED_LOCK_CLASS);
    // The advisory lock takes signed 32-bit keys, so the hash is reinterpreted: 0xFFFFFFFF becomes
    // -1.
    lock.Int(int32_t(ClientHash(client)));
    // Must come before the count. Without it, two servers could both count 4 seeds under a limit
    // of 5 and both add one, making 6. The lock is held until the COMMIT or ROLLBACK.
    if (!Rows(Exec(connection, "seed_lock", lock))) return rollback();
    Params count;
    count.Text(client);
    count.Int(now);
    const Result counted = Exec(connection, "seeds_of_client", count);
    if (!Rows(counted) || PQntuples(counted.get()) != 1) return rollback();
    // With now at 10000 the hour covers seeds issued after 6400 and the minute those after 9940.
    // Seeds of 9930, 9950 and 9990 give lastHour 3, lastMinute 2, oldestOfHour 9930 and
    // oldestOfMinute 9950. An empty window gives 0 for its count and its oldest.
    SeedWindows windows;
    windows.lastHour = Number(counted.get(), 0, 0);
    windows.lastMinute = Number(counted.get(), 0, 1);
    windows.oldestOfHour = Number(counted.get(), 0, 2);
    windows.oldestOfMinute = Number(counted.get(), 0, 3);
    if (!SeedWindowsAllow(windows, now, limits, retryAfter)) {
      answer = SEED_LIMITED;
      // Nothing was written; the rollback only ends the transaction and frees the client's lock.
      return Run(connection, "ROLLBACK;", nullptr);
    }
    Params insert;
    insert.Text(token);
    insert.Text(client);
    insert.Int(now);
    const Result inserted = Exec(connection, "seed_insert", insert);
    // A token drawn twice (never, with 128 random bits) is no seed issued.
    if (!Rows(inserted) || PQntuples(inserted.get()) != 1) return rollback();
    if (!Run(connection, "COMMIT;", nullptr)) return false;
    answer = SEED_ISSUED;
    return true;
  });
  // Remembers the refusal for the check at the top of this method.
  if (answer == SEED_LIMITED) refusals_.Note(client, now, *retryAfter);
  // Dropping expired seeds is no part of the answer: at most once a minute
  // per server, after it.
  bool purge = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // lock_ guards purgedAt_ as well. The time is noted before the purge runs, so two threads
    // never start it for the same interval, and a purge that fails is left to the next one.
    if (answer == SEED_ISSUED && now - purgedAt_ >= SCORED_SEED_PURGE_EVERY) {
      purgedAt_ = now;
      purge = true;
    }
  }
  // Runs on a connection of its own turn, and its outcome does not change the answer: the seed is
  // already committed.
  if (purge)
    WithConnection([&](PGconn* connection) {
      Params p;
      p.Int(SeedPurgeBefore(now, limits));
      const Result result = Exec(connection, "seed_purge", p);
      return result && PQresultStatus(result.get()) == PGRES_COMMAND_OK;
    });
  return answer;
}

LookupResult PgScoreStore::FindSeed(const std::string& token, StoredSeed* seed) {
  LookupResult answer = LOOKUP_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Text(token);
    const Result result = Exec(connection, "seed_find", p);
    if (!Rows(result)) return false;
    if (PQntuples(result.get()) == 0) {
      answer = LOOKUP_MISSING;
      return true;
    }
    seed->issued = Number(result.get(), 0, 0);
    seed->checked = Flag(result.get(), 0, 1);
    // 0 stands for a seed no entry uses yet; rows of scores are numbered from 1.
    seed->entry = Number(result.get(), 0, 2);
    answer = LOOKUP_FOUND;
    return true;
  });
  return answer;
}

StoreResult PgScoreStore::ClaimSeed(const std::string& token, int64_t now) {
  StoreResult answer = STORE_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Text(token);
    p.Int(now);
    // The condition that checked is NULL makes the claim atomic: of two uploads with one token,
    // the first sets the time and the second matches no row.
    const Result claimed = Exec(connection, "seed_claim", p);
    if (!Rows(claimed)) return false;
    if (PQntuples(claimed.get()) == 1) {
      answer = STORE_ADDED;
      return true;
    }
    // Tells a seed claimed earlier (STORE_KNOWN) from a token the table does not hold
    // (STORE_FAILED). The latter is still a finished answer and is not tried again.
    Params find;
    find.Text(token);
    const Result held = Exec(connection, "seed_find", find);
    if (!Rows(held)) return false;
    answer = PQntuples(held.get()) == 1 ? STORE_KNOWN : STORE_FAILED;
    return true;
  });
  return answer;
}

// Undoes a claim so that the seed can be used again. A seed already linked to an entry matches no
// row and stays spent; the result is then false, as it is for an unknown token or a failed
// statement.
bool PgScoreStore::ReleaseSeed(const std::string& token) {
  bool released = false;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Text(token);
    const Result result = Exec(connection, "seed_release", p);
    if (!Rows(result)) return false;
    released = PQntuples(result.get()) == 1;
    return true;
  });
  return released;
}

bool PgScoreStore::Ping() {
  // Goes through the pool like any request, so it waits when all connections are lent out and
  // replaces one that was dropped while idle.
  return WithConnection([&](PGconn* connection) { return Rows(Exec(connection, "ping", Params())); });
}

StoreResult PgScoreStore::AddDaily(const DailyRecord& entry, const std::string& game, const std::string& replay) {
  StoreResult answer = STORE_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Int(entry.day);
    p.Bytes(entry.name);
    p.Int(entry.score);
    p.Int(entry.level);
    p.Int(entry.placements);
    p.Int(entry.received);
    p.Text(game);
    p.Bytes(replay);
    // A single statement commits by itself, so no BEGIN is needed here.
    const Result added = Exec(connection, "daily_add", p);
    if (!Rows(added)) return false;
    if (PQntuples(added.get()) == 1) {
      answer = STORE_ADDED;
      return true;
    }
    Params held;
    held.Int(entry.day);
    held.Bytes(entry.name);
    held.Text(game);
    const Result why = Exec(connection, "daily_held", held);
    if (!Rows(why) || PQntuples(why.get()) != 1) return false;
    // The name is tested first: a player sending the same game again matches both flags and gets
    // STORE_KNOWN. STORE_TAKEN is left for a game that stands under another name on that day.
    answer = Flag(why.get(), 0, 0) ? STORE_KNOWN : Flag(why.get(), 0, 1) ? STORE_TAKEN : STORE_FAILED;
    return true;
  });
  return answer;
}

LookupResult PgScoreStore::FindDaily(uint32_t day, const std::string& name, StoredDaily* entry, std::string* replay) {
  LookupResult answer = LOOKUP_FAILED;
  WithConnection([&](PGconn* connection) {
    Params p;
    p.Int(day);
    p.Bytes(name);
    const Result result = Exec(connection, "daily_find", p);
    if (!Rows(result)) return false;
    if (PQntuples(result.get()) == 0) {
      answer = LOOKUP_MISSING;
      return true;
    }
    entry->entry.day = day;
    entry->entry.name = name;
    entry->entry.score = int32_t(Number(result.get(), 0, 0));
    entry->entry.level = int32_t(Number(result.get(), 0, 1));
    entry->entry.placements = int32_t(Number(result.get(), 0, 2));
    entry->entry.received = Number(result.get(), 0, 3);
    // A caller that wants only the entry passes null. The replay comes as text here, because the
    // result format applies to all columns and the others are read as text.
    if (replay != nullptr) *replay = Bytes(result.get(), 0, 4);
    // One more than the number of better entries of the day. The statement compares score first,
    // then placements, time and row, negated because less is better there: behind a 900 and a 700
    // with 50 placements, a 700 with 60 placements is third.
    entry->rank = Number(result.get(), 0, 5);
    answer = LOOKUP_FOUND;
    return true;
  });
  return answer;
}

bool PgScoreStore::DailyBest(uint32_t day, int limit, std::vector<StoredDaily>* out) {
  out->clear();
  return WithConnection([&](PGconn* connection) {
    Params p;
    p.Int(day);
    p.Int(limit);
    const Result result = Exec(connection, "daily_best", p);
    if (!Rows(result)) return false;
    out->clear();
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      StoredDaily daily;
      daily.entry.day = day;
      daily.entry.name = Bytes(result.get(), row, 0);
      daily.entry.score = int32_t(Number(result.get(), row, 1));
      daily.entry.level = int32_t(Number(result.get(), row, 2));
      daily.entry.placements = int32_t(Number(result.get(), row, 3));
      daily.entry.received = Number(result.get(), row, 4);
      // The statement sorts by the same four columns that daily_find compares, so the position in
      // the list is the rank FindDaily gives.
      daily.rank = row + 1;
      out->push_back(daily);
    }
    return true;
  });
}

// Lists each day that has entries once, newest first and strictly earlier than before. Passing the
// last day of one list as before continues with the next older ones.
bool PgScoreStore::DailyDays(uint32_t before, int limit, std::vector<uint32_t>* out) {
  out->clear();
  return WithConnection([&](PGconn* connection) {
    Params p;
    p.Int(before);
    p.Int(limit);
    const Result result = Exec(connection, "daily_days", p);
    if (!Rows(result)) return false;
    out->clear();
    for (int row = 0; row < PQntuples(result.get()); ++row) out->push_back(uint32_t(Number(result.get(), row, 0)));
    return true;
  });
}
