// Where the score server keeps its entries and their verified replays: the
// game and its modes, the records the request handling and the storage
// exchange, and the storage interface. The server uses SQLite (score_db.h) or PostgreSQL
// (score_pg.h), chosen by score_open.h; the tests and the fuzz targets an
// in-memory double.
//
// Every operation may be called from several request threads at once;
// each is atomic on its own, so no caller holds a lock around one. Several
// servers may share one PostgreSQL database: what makes an entry known, a
// replay's game taken, a seed's one check spent and a client's seeds
// counted are held by the database itself, so racing requests on any
// number of servers store each once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/seed_token.h"

// The game this server stores scores for, and its game modes in page order:
// a record's mode is one of them.
constexpr const char* SCORED_GAME = "Yolkshaper";
constexpr const char* SCORED_MODES[] = {"Easy", "Medium", "Hard", "Relaxed"};
constexpr int SCORED_MODE_COUNT = 4;

// The version of the tables every back end keeps (its table
// schema_version): 0 the scores alone, 1 with the verified replays, 2 with
// the seeds the server issues (an entry is verified from then on only by a
// replay of a game started from one; replays kept before stay, and their
// entries show as verified no more), 3 with the day's tables (the entries
// of the daily game, one per name and day).
constexpr int SCORE_DB_VERSION = 3;

// One submitted entry, as the query carries it.
struct ScoreRecord {
  std::string game;      // g
  std::string name;      // n, Latin-1 bytes
  std::string platform;  // p
  std::string mode;      // d
  std::string note;      // d2
  std::string version;   // v
  int32_t score = 0;     // s
  int32_t level = 0;     // l
  int32_t extra = 0;     // t
  int32_t check = 0;     // x
  int32_t id = 0;        // i
  int32_t spare = 0;     // x2
  int32_t minutes = 0;   // x3
};

// A stored entry as the page and the JSON list show it.
struct StoredScore {
  int64_t id = 0;        // the entry's number on this server (1 up), the name of its replay
  std::string name;
  int32_t score = 0;
  int32_t level = 0;
  int32_t minutes = 0;
  int64_t received = 0;  // seconds since 1970, UTC
  // Its replay, of a game started from a seed this server issued, was
  // played again and gave its score, level and minutes.
  bool verified = false;
  // It holds a replay verified before the server issued seeds (a game whose
  // start its player could choose): kept, no longer counted as verified.
  bool earlierReplay = false;
};

// What the store knows of one entry.
struct StoredEntry {
  int64_t id = 0;
  bool verified = false;
  bool earlierReplay = false;
};

// A seed the server issued: the token as 32 lower-case hex digits.
struct StoredSeed {
  int64_t issued = 0;    // seconds since 1970
  bool checked = false;  // an upload's check was run with it (its one check is spent)
  int64_t entry = 0;     // the entry it verified, 0 for none
};

// An entry of a day's table: the day's game (YYYYMMDD) as its verified
// replay played, under the name that sent it.
struct DailyRecord {
  uint32_t day = 0;       // YYYYMMDD, UTC
  std::string name;       // Latin-1 bytes
  int32_t score = 0;
  int32_t level = 0;
  int32_t placements = 0;
  int64_t received = 0;   // seconds since 1970, UTC
};

// A stored entry of a day's table, with its place in it (from 1): best
// score first, then fewer placements, then the earlier entry.
struct StoredDaily {
  DailyRecord entry;
  int64_t rank = 0;
};

// STORE_TAKEN: the replay's game verifies another entry already.
enum StoreResult { STORE_ADDED, STORE_KNOWN, STORE_TAKEN, STORE_FAILED };
enum LookupResult { LOOKUP_FOUND, LOOKUP_MISSING, LOOKUP_FAILED };
// SEED_LIMITED: the client has all the seeds its limits allow for now.
enum SeedIssue { SEED_ISSUED, SEED_LIMITED, SEED_FAILED };

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // STORE_KNOWN when an entry with the same game, id, name, score, level,
  // spare values, minutes, mode, note and version is already stored.
  virtual StoreResult Add(const ScoreRecord& record, int64_t received) = 0;
  // The stored entry equal to record in the fields Add compares.
  virtual LookupResult Find(const ScoreRecord& record, StoredEntry* entry) = 0;
  // Keeps the verified replay of the stored entry id, played from the seed
  // token, and the seed's entry; the entry is verified from then on. game
  // names the game the replay plays (replay_check.h). A seed and a game
  // verify one entry at most, so a downloaded replay cannot verify a copy
  // of its entry under another name. Nothing changes (all or nothing)
  // when the entry has a replay already (STORE_KNOWN), when game or the
  // seed verifies another entry or the seed is not held (STORE_TAKEN),
  // when there is no such entry or the store cannot be written
  // (STORE_FAILED).
  virtual StoreResult AddReplay(int64_t id, const std::string& replay, const std::string& game,
                                const std::string& token, int64_t verifiedAt) = 0;
  // The verified replay of entry id; LOOKUP_MISSING when it has none.
  virtual LookupResult Replay(int64_t id, std::string* replay) = 0;
  // The best at most limit entries of one mode (only verified ones when
  // verifiedOnly): highest score first, earlier entries first among equal
  // scores. False when the store cannot be read.
  virtual bool Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) = 0;
  // Keeps a new seed token for client (an address or an IPv6 /64, as text)
  // issued at now, unless client had limits.perMinute seeds issued in the
  // 60 s before now or limits.perHour in the 3600 s before (SEED_LIMITED,
  // *retryAfter: the seconds until it may ask again). Seeds that verified
  // nothing and are past limits.validSeconds may be dropped meanwhile.
  virtual SeedIssue IssueSeed(const std::string& token, const std::string& client, int64_t now,
                              const SeedLimits& limits, int64_t* retryAfter) = 0;
  // The seed token, as issued; LOOKUP_MISSING when the server never issued
  // it (or dropped it, expired).
  virtual LookupResult FindSeed(const std::string& token, StoredSeed* seed) = 0;
  // Spends the seed's one check at now: STORE_ADDED for the one caller
  // that spends it, STORE_KNOWN when it was spent already, STORE_FAILED
  // when there is no such seed or the store cannot be written.
  virtual StoreResult ClaimSeed(const std::string& token, int64_t now) = 0;
  // Gives a spent check back, for a check that passed and could not be
  // kept (the store failed): false when nothing changed.
  virtual bool ReleaseSeed(const std::string& token) = 0;
  // Keeps entry in its day's table with its verified replay; game names
  // the game it plays (replay_check.h). All or nothing: STORE_KNOWN when
  // the name has an entry of that day already (its day's try is taken),
  // STORE_TAKEN when the game is another name's entry of that day,
  // STORE_FAILED when the store cannot be written.
  virtual StoreResult AddDaily(const DailyRecord& entry, const std::string& game, const std::string& replay) = 0;
  // The name's entry of day with its rank, and its replay when replay is
  // given.
  virtual LookupResult FindDaily(uint32_t day, const std::string& name, StoredDaily* entry, std::string* replay) = 0;
  // The best at most limit entries of day, in rank order. False when the
  // store cannot be read.
  virtual bool DailyBest(uint32_t day, int limit, std::vector<StoredDaily>* out) = 0;
  // The latest at most limit days before day that have entries, latest
  // first. False when the store cannot be read.
  virtual bool DailyDays(uint32_t before, int limit, std::vector<uint32_t>* out) = 0;
  // True when the store can be read and written now (the health check):
  // false while the database is away, refuses writes or has no room to
  // store. A store whose database went away reconnects by itself, so Ping
  // turns true again once the database is back.
  virtual bool Ping() = 0;
};
