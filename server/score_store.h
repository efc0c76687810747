// Where the score server keeps its entries and their verified replays: the
// game and its modes, the records the request handling and the storage
// exchange, and the storage interface. The server uses SQLite (score_db.h) or PostgreSQL
// (score_pg.h), chosen by score_open.h; the tests and the fuzz targets an
// in-memory double.
//
// Every operation may be called from several request threads at once;
// each is atomic on its own, so no caller holds a lock around one. Several
// servers may share one PostgreSQL database: what makes an entry known and
// a replay's game taken are constraints of the database itself, so racing
// requests on any number of servers store each once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The game this server stores scores for, and its game modes in page order:
// a record's mode is one of them.
constexpr const char* SCORED_GAME = "Yolkshaper";
constexpr const char* SCORED_MODES[] = {"Easy", "Medium", "Hard", "Relaxed"};
constexpr int SCORED_MODE_COUNT = 4;

// The version of the tables every back end keeps (its table
// schema_version): 0 the scores alone, 1 with the verified replays.
constexpr int SCORE_DB_VERSION = 1;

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
  bool verified = false; // its replay was played again and gave its score, level and minutes
};

// What the store knows of one entry.
struct StoredEntry {
  int64_t id = 0;
  bool verified = false;
};

// STORE_TAKEN: the replay's game verifies another entry already.
enum StoreResult { STORE_ADDED, STORE_KNOWN, STORE_TAKEN, STORE_FAILED };
enum LookupResult { LOOKUP_FOUND, LOOKUP_MISSING, LOOKUP_FAILED };

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // STORE_KNOWN when an entry with the same game, id, name, score, level,
  // spare values, minutes, mode, note and version is already stored.
  virtual StoreResult Add(const ScoreRecord& record, int64_t received) = 0;
  // The stored entry equal to record in the fields Add compares.
  virtual LookupResult Find(const ScoreRecord& record, StoredEntry* entry) = 0;
  // Keeps the verified replay of the stored entry id; the entry is verified
  // from then on. game names the game the replay plays (replay_check.h): a
  // game verifies one entry at most, so a downloaded replay cannot verify
  // a copy of its entry under another name. Nothing changes when the entry
  // has a replay already (STORE_KNOWN), when game verifies another entry
  // (STORE_TAKEN), when there is no such entry or the store cannot be
  // written (STORE_FAILED).
  virtual StoreResult AddReplay(int64_t id, const std::string& replay, const std::string& game,
                                int64_t verifiedAt) = 0;
  // The verified replay of entry id; LOOKUP_MISSING when it has none.
  virtual LookupResult Replay(int64_t id, std::string* replay) = 0;
  // The best at most limit entries of one mode (only verified ones when
  // verifiedOnly): highest score first, earlier entries first among equal
  // scores. False when the store cannot be read.
  virtual bool Best(const std::string& mode, int limit, bool verifiedOnly, std::vector<StoredScore>* out) = 0;
  // True when the store can be read and written now (the health check):
  // false while the database is away, refuses writes or has no room to
  // store. A store whose database went away reconnects by itself, so Ping
  // turns true again once the database is back.
  virtual bool Ping() = 0;
};
