// Request handling of the score server, without sockets: a request line in,
// a reply out. Every request is treated as hostile: fields are checked
// against fixed bounds before anything is stored, storage goes through the
// ScoreStore interface (parameterised SQL in the real one) and every text
// that reaches the page is escaped.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// Bounds of a request and of its fields, in bytes after percent-decoding.
constexpr size_t SCORED_TARGET_MAX = 4096;   // path and query
constexpr size_t SCORED_NAME_MAX = 20;       // what the game's name entry allows
constexpr size_t SCORED_NOTE_MAX = 255;      // the spare text (d2)
constexpr size_t SCORED_VERSION_MAX = 15;
constexpr size_t SCORED_PLATFORM_MAX = 31;
constexpr int32_t SCORED_ID_MAX = 32767;     // player ids run 1 .. 32767
constexpr int32_t SCORED_LEVEL_MAX = 100000;
constexpr int32_t SCORED_VALUE_MAX = 2147483646;  // below the empty marker
constexpr int SCORED_PAGE_ROWS = 20;         // best scores shown per game mode

// The game this server stores scores for, and its game modes in page order.
constexpr const char* SCORED_GAME = "Yolkshaper";
constexpr const char* SCORED_MODES[] = {"Easy", "Medium", "Hard", "Relaxed"};
constexpr int SCORED_MODE_COUNT = 4;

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

// A stored entry as the page shows it.
struct StoredScore {
  std::string name;
  int32_t score = 0;
  int32_t level = 0;
  int64_t received = 0;  // seconds since 1970, UTC
};

enum StoreResult { STORE_ADDED, STORE_KNOWN, STORE_FAILED };

// Where entries are kept. The server uses SQLite; the fuzz target an
// in-memory double.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // STORE_KNOWN when an entry with the same game, id, name, score, level,
  // spare values, minutes, mode, note and version is already stored.
  virtual StoreResult Add(const ScoreRecord& record, int64_t received) = 0;
  // The best at most limit entries of one mode: highest score first, earlier
  // entries first among equal scores. False when the store cannot be read.
  virtual bool Best(const std::string& mode, int limit, std::vector<StoredScore>* out) = 0;
};

struct ScoreReply {
  int status = 200;  // HTTP status
  std::string contentType;
  std::string body;
};

// Decodes a query ("k=v&k=v", values percent-encoded; "+" is a plain plus)
// and checks every field. On failure returns false with a short reason in
// *reason (ASCII, no marker) and leaves *record unspecified.
bool ParseScoreQuery(const std::string& query, ScoreRecord* record, std::string* reason);

// method and target as they appear in the request line ("GET",
// "/sendscores.php?g=..."); now is the time stored with a new entry.
// "/sendscores.php" answers one line holding "[OK]", "[BAD_GOT]" or "[BAD]"
// (503 without a marker when the store fails, so the game retries later);
// "/" is the high-score page.
ScoreReply HandleScoreRequest(const std::string& method, const std::string& target, ScoreStore& store,
                              int64_t now);

// The page: the best scores of each mode with name, score, level and date.
ScoreReply RenderScoresPage(ScoreStore& store);

// Escapes &, <, >, " and ' for HTML; bytes from 0x80 up (Latin-1) become
// numeric character references, so the page is valid UTF-8 whatever names
// hold.
std::string HtmlEscape(const std::string& text);
