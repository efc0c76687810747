/*
 * Counts what happens in a game, adds finished games to lasting totals and stores the record in a
 * sealed file. StatsTakeEvents turns play events into counts on s.playing; a game then moves
 * either to s.saved, to be continued, or through FinishGame into the totals and the lists of last
 * games. StatsEncode writes these as tagged blocks and StatsDecode reads them back, carrying along
 * blocks of unknown tags. The functions for start, events and exit share g_stats and the two flags
 * beside it. StatsStartup has to run before the first StatsSave, since it decides whether the file
 * may be replaced.
 */
#include "game/scores/player_stats.h"

#include <cerrno>
#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/core/text.h"
#include "engine/os/os_environment.h"
#include "engine/storage/file_table.h"
#include "engine/storage/mem_block.h"
#include "engine/storage/sealed_file.h"

namespace {

constexpr char kMarker[4] = {'Y', 'S', 'S', 'T'};
constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kBlockHeadBytes = 6;       // tag, body length
// WriteTotals must put out exactly this many bytes, because Block writes the length ahead of the
// body; a field added there has to be added here. The same goes for kInProgressBytes and
// WriteInProgress.
constexpr uint32_t kTotalsBytes = 144;
constexpr uint32_t kRecentEntryBytes = 8;
constexpr uint32_t kInProgressBytes = 64;
constexpr uint32_t kBlockBodyLimit = 16 << 10;  // no block of any version needs more
constexpr uint32_t kOwnBytesMax = kHeaderBytes + STATS_KINDS * (kBlockHeadBytes + kTotalsBytes) +
                                  (STATS_KINDS + 1) * (kBlockHeadBytes + kRecentEntryBytes * STATS_RECENT_GAMES) +
                                  kBlockHeadBytes + kInProgressBytes;
static_assert(kOwnBytesMax + STATS_KEPT_CAPACITY + SEAL_BYTES <= uint32_t(STATS_FILE_LIMIT),
              "what the game writes back fits the file's limit");

// --- counting -------------------------------------------------------------------

uint32_t AddCount(uint32_t a, uint64_t b) { return b > uint64_t(UINT32_MAX - a) ? UINT32_MAX : uint32_t(a + b); }
// The room left is tested before adding, so the sum cannot wrap: 5 added to UINT64_MAX - 2 gives
// UINT64_MAX.
uint64_t AddSum(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Adds the figures of from into into: counts and sums stop at their
// largest, bests keep the larger. A finished game is added as totals of
// one game, and the totals over all kinds are those of every kind added.
void AddTotals(StatsTotals& into, const StatsTotals& from) {
  into.games = AddCount(into.games, from.games);
  into.ticks = AddSum(into.ticks, from.ticks);
  into.scoreSum = AddSum(into.scoreSum, from.scoreSum);
  if (from.bestScore > into.bestScore) into.bestScore = from.bestScore;
  if (from.bestLevel > into.bestLevel) into.bestLevel = from.bestLevel;
  into.rows = AddCount(into.rows, from.rows);
  for (int i = 0; i < STATS_AT_ONCE; ++i) into.atOnce[i] = AddCount(into.atOnce[i], from.atOnce[i]);
  into.eggsPlaced = AddCount(into.eggsPlaced, from.eggsPlaced);
  into.eggsCracked = AddCount(into.eggsCracked, from.eggsCracked);
  into.undos = AddCount(into.undos, from.undos);
  into.continued = AddCount(into.continued, from.continued);
  for (int i = 0; i < STATS_LEVELS; ++i) into.levels[i] = AddCount(into.levels[i], from.levels[i]);
}
uint32_t TakeBack(uint32_t a, uint32_t b) { return a > b ? a - b : 0; }

// Kinds count from 1, so totals sit at kind - 1. The recent lists are indexed by the kind itself,
// with 0 holding the last games of all kinds together.
bool KnownKind(int kind) { return kind >= 1 && kind <= STATS_KINDS; }

// The placement being scored is done: how many rows it cleared at once.
void EndPlacement(StatsGame& g) {
  if (g.placementRows > 0) {
    // Bucket 0 holds single rows: 3 rows at once add to atOnce[2], and STATS_AT_ONCE rows or more
    // go to the last bucket.
    const uint32_t bucket = g.placementRows < uint32_t(STATS_AT_ONCE) ? g.placementRows - 1 : STATS_AT_ONCE - 1;
    g.atOnce[bucket] = AddCount(g.atOnce[bucket], 1);
  }
  // Cleared so that a second call for the same placement adds nothing.
  g.placementRows = 0;
}

void ForgetSinceUndo(StatsGame& g) { g.sinceUndoEggs = g.sinceUndoRows = g.sinceUndoCracks = 0; }

// The running game's score (the points still flowing in included), level,
// placements and ticks as the game state holds them now.
void Observe(StatsGame& g, const GameState& game) {
  // Summed in 64 bits, then held to 0 through INT32_MAX, the range the file readers accept:
  // 2,000,000,000 with 500,000,000 still pending is stored as 2,147,483,647.
  const int64_t score = int64_t(game.score) + int64_t(game.pendingScore);
  g.score = uint32_t(score < 0 ? 0 : score > INT32_MAX ? INT32_MAX : score);
  // FinishGame uses level - 1 as an index into levels, so the clamp matters beyond display.
  g.level = uint8_t(Clamp(game.level, LEVEL_FIRST, LEVEL_LAST));
  g.placements = uint32_t(game.placedInGame < 0 ? 0 : game.placedInGame);
  g.ticks = game.ticks;
}

// Starts a fresh record. A kind outside 1 to STATS_KINDS leaves it closed, and the events that
// follow are ignored until the next start.
void OpenGame(StatsGame& g, const GameState& game, uint16_t sessions) {
  g = StatsGame{};
  g.open = KnownKind(StatsKindOf(game));
  if (!g.open) return;
  g.kind = uint8_t(StatsKindOf(game));
  g.sessions = sessions;
  Observe(g, game);
}

// The list runs oldest first: once it is full, the first entry drops out and the rest move down,
// so the new game goes last.
void PushRecent(StatsRecent& r, const StatsRecentGame& game) {
  if (r.count >= uint32_t(STATS_RECENT_GAMES)) {
    memmove(r.games, r.games + 1, sizeof r.games[0] * (STATS_RECENT_GAMES - 1));
    r.count = STATS_RECENT_GAMES - 1;
  }
  r.games[r.count++] = game;
}

// The game's end: its counts go into its kind's totals and the lists of
// last games, when anything was placed in it.
void FinishGame(PlayerStats& s, StatsGame& g) {
  // The last placement has no later one to close it, so its rows are counted here.
  EndPlacement(g);
  // A game without a placement is dropped uncounted, which keeps a start given up at once out of
  // the mean score.
  if (g.open && KnownKind(g.kind) && g.placements > 0) {
    StatsTotals one = {};
    one.games = 1;
    one.ticks = g.ticks;
    one.scoreSum = one.bestScore = g.score;
    one.bestLevel = g.level;
    one.rows = g.rows;
    for (int i = 0; i < STATS_AT_ONCE; ++i) one.atOnce[i] = g.atOnce[i];
    one.eggsPlaced = g.eggsPlaced;
    one.eggsCracked = g.eggsCracked;
    one.undos = g.undos;
    one.continued = g.sessions > 1 ? 1 : 0;
    one.levels[g.level - 1] = 1;
    AddTotals(s.kinds[g.kind - 1], one);
    const StatsRecentGame last = {g.score, g.kind, g.level};
    PushRecent(s.recent[0], last);
    PushRecent(s.recent[g.kind], last);
  }
  // Reset even when nothing was counted, so the record is closed either way and cannot be finished
  // twice.
  g = StatsGame{};
}

// A continued game goes on from the saved one when it is that game: the
// same kind, at the same tick.
bool ContinuesSaved(const StatsGame& saved, const GameState& game) {
  return saved.open && saved.kind == StatsKindOf(game) && saved.ticks == game.ticks;
}

// --- the file image --------------------------------------------------------------

struct Writer {
  uint8_t* bytes;
  size_t capacity;
  size_t at;
  bool ok;

  // The first write that does not fit clears ok and the later ones are skipped, so StatsEncode
  // needs to check ok only once, at the end. at stays within capacity, which keeps capacity - at
  // from wrapping.
  void Raw(const void* source, size_t count) {
    if (!ok || count > capacity - at) {
      ok = false;
      return;
    }
    memcpy(bytes + at, source, count);
    at += count;
  }
  void U8(uint8_t value) { Raw(&value, 1); }
  void U16(uint16_t value) {
    uint8_t b[2];
    PutU16LE(b, value);
    Raw(b, 2);
  }
  void U32(uint32_t value) {
    uint8_t b[4];
    PutU32LE(b, value);
    Raw(b, 4);
  }
  void U64(uint64_t value) {
    U32(uint32_t(value));
    U32(uint32_t(value >> 32));
  }
  // A block's head with its body length.
  void Block(uint16_t tag, uint32_t length) {
    U16(tag);
    U32(length);
  }
};

// A cursor over one block's body: fields past its end read as 0.
struct Fields {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t at;

  // True when count more bytes are there; past the end, the cursor stays there.
  bool Has(uint32_t count) {
    if (count <= size - at) return true;
    at = size;
    return false;
  }
  uint32_t U8() { return Has(1) ? bytes[at++] : 0; }
  uint32_t U16() {
    if (!Has(2)) return 0;
    const uint32_t v = GetU16LE(bytes + at);
    at += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    const uint32_t v = GetU32LE(bytes + at);
    at += 4;
    return v;
  }
  uint64_t U64() {
    // Read in a statement of its own because the low half comes first in the file, and the order
    // of two calls within one expression is not fixed.
    const uint64_t low = U32();
    return low | (uint64_t(U32()) << 32);
  }
};

void WriteTotals(Writer& w, const StatsTotals& t) {
  w.U32(t.games);
  w.U64(t.ticks);
  w.U64(t.scoreSum);
  w.U32(t.bestScore);
  w.U32(t.bestLevel);
  w.U32(t.rows);
  for (uint32_t n : t.atOnce) w.U32(n);
  w.U32(t.eggsPlaced);
  w.U32(t.eggsCracked);
  w.U32(t.undos);
  w.U32(t.continued);
  for (uint32_t n : t.levels) w.U32(n);
}

// Works on its own copy of the cursor. A shorter body leaves the missing fields at 0 and extra
// bytes at the end are ignored; only the best level and best score are checked for range. A best
// level of 0 passes, since a kind not yet played has none.
bool ReadTotals(Fields f, StatsTotals* t) {
  t->games = f.U32();
  t->ticks = f.U64();
  t->scoreSum = f.U64();
  t->bestScore = f.U32();
  t->bestLevel = f.U32();
  t->rows = f.U32();
  for (uint32_t& n : t->atOnce) n = f.U32();
  t->eggsPlaced = f.U32();
  t->eggsCracked = f.U32();
  t->undos = f.U32();
  t->continued = f.U32();
  for (uint32_t& n : t->levels) n = f.U32();
  return t->bestLevel <= uint32_t(LEVEL_LAST) && t->bestScore <= uint32_t(INT32_MAX);
}

void WriteRecent(Writer& w, uint16_t tag, const StatsRecent& r) {
  // The number of games is not stored by itself; ReadRecent gets it back from the body length: 24
  // bytes are 3 games.
  w.Block(tag, r.count * kRecentEntryBytes);
  for (uint32_t i = 0; i < r.count; ++i) {
    w.U32(r.games[i].score);
    w.U8(r.games[i].kind);
    w.U8(r.games[i].level);
    w.U16(0);
  }
}

bool ReadRecent(Fields f, StatsRecent* r) {
  if (f.size % kRecentEntryBytes != 0 || f.size / kRecentEntryBytes > uint32_t(STATS_RECENT_GAMES)) return false;
  r->count = f.size / kRecentEntryBytes;
  for (uint32_t i = 0; i < r->count; ++i) {
    StatsRecentGame& g = r->games[i];
    g.score = f.U32();
    const uint32_t kind = f.U8(), level = f.U8();
    f.U16();
    // The kind has no upper limit here, so a list may hold games of kinds above STATS_KINDS and
    // still load.
    if (g.score > uint32_t(INT32_MAX) || kind < 1 || level < uint32_t(LEVEL_FIRST) || level > uint32_t(LEVEL_LAST))
      return false;
    g.kind = uint8_t(kind);
    g.level = uint8_t(level);
  }
  return true;
}

// The counts since the undo point and placementRows are not stored; both ways of saving a game
// close the placement and forget the undo counts first.
void WriteInProgress(Writer& w, const StatsGame& g) {
  w.Block(STATS_TAG_IN_PROGRESS, kInProgressBytes);
  w.U8(g.kind);
  w.U8(g.level);
  w.U16(g.sessions);
  w.U32(g.placements);
  w.U32(g.ticks);
  w.U32(g.score);
  w.U32(g.rows);
  for (uint32_t n : g.atOnce) w.U32(n);
  w.U32(g.eggsPlaced);
  w.U32(g.eggsCracked);
  w.U32(g.undos);
}

// The game in progress; its kind told apart first (a newer game's kind is
// kept as an unknown block). False when a field is out of range.
bool ReadInProgress(Fields f, StatsGame* g) {
  *g = StatsGame{};
  g->kind = uint8_t(f.U8());
  const uint32_t level = f.U8();
  g->sessions = uint16_t(f.U16());
  g->placements = f.U32();
  g->ticks = f.U32();
  g->score = f.U32();
  g->rows = f.U32();
  for (uint32_t& n : g->atOnce) n = f.U32();
  g->eggsPlaced = f.U32();
  g->eggsCracked = f.U32();
  g->undos = f.U32();
  g->level = uint8_t(level);
  g->open = true;
  return KnownKind(g->kind) && level >= uint32_t(LEVEL_FIRST) && level <= uint32_t(LEVEL_LAST) && g->sessions >= 1 &&
         g->score <= uint32_t(INT32_MAX);
}

// An empty body gives 0, which is no known kind, so Parse treats that block as unknown and not as
// out of range.
int InProgressKind(const uint8_t* body, uint32_t length) { return length >= 1 ? body[0] : 0; }

void SetReason(char* reason, size_t capacity, const char* text) {
  if (reason && capacity > 0) TextCopy(reason, capacity, text);
}

// Walks the payload; with into set, fills it (the first walk, into null,
// proves the file sound before anything is changed).
bool Parse(const uint8_t* p, size_t size, PlayerStats* into, char* reason, size_t capacity) {
  if (size < kHeaderBytes || memcmp(p, kMarker, sizeof kMarker) != 0) {
    SetReason(reason, capacity, "it is no statistics file");
    return false;
  }
  const uint32_t version = GetU16LE(p + 4), blocks = GetU16LE(p + 6);
  if (version != STATS_FILE_VERSION) {
    TextFormat(reason, capacity, "its version %u is not %u", unsigned(version), unsigned(STATS_FILE_VERSION));
    return false;
  }
  if (blocks > uint32_t(STATS_FILE_BLOCKS)) {
    TextFormat(reason, capacity, "it has %u blocks, more than %d", unsigned(blocks), STATS_FILE_BLOCKS);
    return false;
  }
  if (into) StatsClear(*into);
  bool seenTotals[STATS_KINDS + 1] = {}, seenRecent[STATS_KINDS + 1] = {}, seenInProgress = false;
  size_t at = kHeaderBytes;
  for (uint32_t b = 0; b < blocks; ++b) {
    if (size - at < kBlockHeadBytes) {
      SetReason(reason, capacity, "a block runs past its end");
      return false;
    }
    const uint16_t tag = GetU16LE(p + at);
    const uint32_t length = GetU32LE(p + at + 2);
    // Testing length against what is left, instead of adding it to at, keeps a huge length from
    // wrapping past the check.
    if (length > kBlockBodyLimit || length > size - at - kBlockHeadBytes) {
      TextFormat(reason, capacity, "block %u (tag 0x%04x) runs past its end", unsigned(b), unsigned(tag));
      return false;
    }
    const uint8_t* body = p + at + kBlockHeadBytes;
    const Fields fields = {body, length, 0};
    // The low byte of a totals or recent tag is the kind: STATS_TAG_TOTALS + 2 holds the totals of
    // kind 2. A kind that is not known falls through to the last branch and is kept.
    const int kind = tag & 0xFF;
    bool known = true, sound = true, repeated = false;
    if ((tag & 0xFF00) == STATS_TAG_TOTALS && KnownKind(kind)) {
      repeated = seenTotals[kind];
      seenTotals[kind] = true;
      StatsTotals t;
      sound = ReadTotals(fields, &t);
      // Stored before sound is tested, which relies on StatsDecode having walked the same bytes
      // with into null first.
      if (into) into->kinds[kind - 1] = t;
    } else if ((tag & 0xFF00) == STATS_TAG_RECENT && (kind == 0 || KnownKind(kind))) {
      repeated = seenRecent[kind];
      seenRecent[kind] = true;
      StatsRecent r;
      sound = ReadRecent(fields, &r);
      if (into) into->recent[kind] = r;
    } else if (tag == STATS_TAG_IN_PROGRESS && KnownKind(InProgressKind(body, length))) {
      repeated = seenInProgress;
      seenInProgress = true;
      StatsGame g;
      sound = ReadInProgress(fields, &g);
      if (into) into->saved = g;
    } else {
      known = false;
    }
    if (repeated || !sound) {
      TextFormat(reason, capacity, "block %u (tag 0x%04x) is %s", unsigned(b), unsigned(tag),
                 repeated ? "there twice" : "out of range");
      return false;
    }
    const uint32_t whole = kBlockHeadBytes + length;
    // A newer game's block, kept to be written back as it was.
    if (!known && into && whole <= STATS_KEPT_CAPACITY - into->keptBytes) {
      // Head and body are copied together, so StatsEncode can append the buffer as it stands.
      memcpy(into->kept + into->keptBytes, p + at, whole);
      into->keptBytes += whole;
    }
    at += whole;
  }
  if (at != size) {
    SetReason(reason, capacity, "bytes follow its last block");
    return false;
  }
  return true;
}

// --- the game's record and its file -----------------------------------------------

PlayerStats g_stats;
bool g_saveFailed = false;
// A file that did not load and could not be kept aside: never written over.
bool g_fileLeftAlone = false;

// What became of whatever stood as "stats.dat" and did not load.
enum KeptStats { STATS_NONE_THERE, STATS_KEPT, STATS_LEFT };

// Renames whatever stands as "stats.dat" and did not load (a damaged file,
// a FIFO, a folder) out of the way of the new record, and says so in one
// line. Only a name that holds nothing at all is no damage.
KeptStats KeepDamagedStats(const char* why) {
  char kept[FILE_PATH_CAPACITY];
  if (!FileResolveName(STATS_DAMAGED_FILE_NAME, FILE_USER, kept, sizeof kept)) kept[0] = 0;
  // Reset so that an ENOENT from an earlier call is not taken for this rename's.
  errno = 0;
  const bool moved = FileRename(STATS_FILE_NAME, STATS_DAMAGED_FILE_NAME, FILE_USER);
  // With no file at all there is nothing to report, and later saves may create it.
  if (!moved && errno == ENOENT) return STATS_NONE_THERE;
  char line[FILE_PATH_CAPACITY + 320];
  if (moved)
    TextFormat(line, sizeof line,
               "Yolkshaper: %s could not be read (%s); it is kept as %s and the statistics start afresh",
               STATS_FILE_NAME, why, kept);
  else
    TextFormat(line, sizeof line,
               "Yolkshaper: %s could not be read (%s), nor renamed to %s (%s); it is left as it is and the "
               "statistics of this run are not saved",
               STATS_FILE_NAME, why, kept, strerror(errno ? errno : ENAMETOOLONG));
  Os().OsShowError(line);
  return moved ? STATS_KEPT : STATS_LEFT;
}

}  // namespace

void StatsClear(PlayerStats& stats) {
  memset(stats.kinds, 0, sizeof stats.kinds);
  memset(stats.recent, 0, sizeof stats.recent);
  stats.playing = StatsGame{};
  stats.saved = StatsGame{};
  stats.keptBytes = 0;
}

// Applies the events in order and returns true when the record is due to be saved, that is, when a
// game ended or was put aside. One game state serves the whole batch: score, level, placements and
// ticks are taken from it, while rows, eggs and cracks are counted from the events. s.playing and
// s.saved are not open together, because a start empties saved and saving a game closes playing.
bool StatsTakeEvents(PlayerStats& s, const PlayEvent* events, int count, const GameState& game) {
  bool due = false;
  StatsGame& g = s.playing;
  for (int i = 0; i < count; ++i) {
    const PlayEvent& e = events[i];
    switch (e.kind) {
      case PLAY_EVENT_GAME_STARTED:
        // A game still open was given up for this one (Restart).
        if (g.open) {
          // The state passed in already belongs to the new game, so the old one ends with the
          // figures of the last Observe.
          FinishGame(s, g);
          due = true;
        }
        if (e.value == 1 && ContinuesSaved(s.saved, game)) {
          g = s.saved;
          g.sessions = uint16_t(g.sessions < UINT16_MAX ? g.sessions + 1 : g.sessions);
          s.saved = StatsGame{};
        } else {
          // Every start uses up the saved game: one that is not continued
          // here has ended where it was saved.
          if (s.saved.open) {
            FinishGame(s, s.saved);
            due = true;
          }
          // A continued game of which nothing was kept (saved before the
          // statistics) counts from here.
          OpenGame(g, game, e.value == 1 ? 2 : 1);
        }
        break;
      case PLAY_EVENT_PLACED:
        if (!g.open) break;
        EndPlacement(g);
        g.eggsPlaced = AddCount(g.eggsPlaced, uint32_t(e.value < 0 ? 0 : e.value));
        g.sinceUndoEggs = AddCount(g.sinceUndoEggs, uint32_t(e.value < 0 ? 0 : e.value));
        break;
      case PLAY_EVENT_LINE_SCORED:
        if (!g.open) break;
        g.rows = AddCount(g.rows, 1);
        g.sinceUndoRows = AddCount(g.sinceUndoRows, 1);
        g.placementRows = AddCount(g.placementRows, 1);
        break;
      case PLAY_EVENT_EGG_CRACKED:
        if (!g.open) break;
        g.eggsCracked = AddCount(g.eggsCracked, 1);
        g.sinceUndoCracks = AddCount(g.sinceUndoCracks, 1);
        break;
      case PLAY_EVENT_UNDO_POINT:
        if (!g.open) break;
        // What came before this point survives an undo, so its rows go into their bucket now.
        EndPlacement(g);
        ForgetSinceUndo(g);
        break;
      case PLAY_EVENT_UNDONE:
        // The game is as it was at the undo point: what came after goes.
        if (!g.open) break;
        // With 40 eggs placed, 3 of them since the undo point, 37 remain.
        g.eggsPlaced = TakeBack(g.eggsPlaced, g.sinceUndoEggs);
        g.rows = TakeBack(g.rows, g.sinceUndoRows);
        g.eggsCracked = TakeBack(g.eggsCracked, g.sinceUndoCracks);
        // Dropping these rows here keeps them out of atOnce, as EndPlacement then finds nothing to
        // count.
        g.placementRows = 0;
        ForgetSinceUndo(g);
        g.undos = AddCount(g.undos, 1);
        break;
      case PLAY_EVENT_GAME_OVER:
        if (!g.open) break;
        // The final figures have to be taken now, since both branches below empty the record.
        Observe(g, game);
        if (e.value == 1) {
          // Saved: it waits to be continued.
          EndPlacement(g);
          ForgetSinceUndo(g);
          s.saved = g;
          g = StatsGame{};
        } else {
          FinishGame(s, g);
        }
        due = true;
        break;
      default:
        break;
    }
  }
  // Keeps the figures current for a later call, which may have to end this game when only the next
  // one's state is at hand.
  if (g.open && !game.gameOver) Observe(g, game);
  return due;
}

// Does for a game broken off by leaving what a saved game over does in StatsTakeEvents. False
// without an open game, when there is nothing to write.
bool StatsGameSavedAtExit(PlayerStats& s, const GameState& game) {
  StatsGame& g = s.playing;
  if (!g.open) return false;
  Observe(g, game);
  EndPlacement(g);
  ForgetSinceUndo(g);
  s.saved = g;
  g = StatsGame{};
  return true;
}

int StatsKindOf(const GameState& game) { return game.daily ? STATS_KIND_DAILY : game.gameKind; }

StatsTotals StatsTotalsOf(const PlayerStats& s, int kind) {
  StatsTotals all = {};
  if (KnownKind(kind)) return s.kinds[kind - 1];
  // An unknown kind gives all zeros. For STATS_KIND_ALL the sum is made afresh on each call, so no
  // stored total has to be kept in step.
  if (kind != STATS_KIND_ALL) return all;
  for (const StatsTotals& t : s.kinds) AddTotals(all, t);
  return all;
}

const StatsRecent& StatsRecentOf(const PlayerStats& s, int kind) {
  static const StatsRecent none = {};
  return kind >= STATS_KIND_ALL && kind <= STATS_KINDS ? s.recent[kind] : none;
}

// Rounds down, and gives 0 without games: 1001 points in 2 games make 500.
uint32_t StatsMeanScore(const StatsTotals& t) { return t.games ? uint32_t(t.scoreSum / t.games) : 0; }

uint64_t StatsPlayedMs(const StatsTotals& t) {
  constexpr uint64_t kTickMs = 31;  // a play frame
  // 100 ticks make 3,100 ms; dividing the limit first finds an overflow before the multiplication
  // could wrap.
  return t.ticks > UINT64_MAX / kTickMs ? UINT64_MAX : t.ticks * kTickMs;
}

// Returns the payload's size, or 0 when it does not fit or has too many blocks. The seal is not
// included, so StatsSave holds back room for it.
size_t StatsEncode(const PlayerStats& s, uint8_t* out, size_t capacity) {
  if (!out) return 0;
  Writer w = {out, capacity, 0, true};
  uint16_t blocks = 0;
  w.Raw(kMarker, sizeof kMarker);
  w.U16(STATS_FILE_VERSION);
  w.U16(0);  // the block count, once known
  for (int k = 1; k <= STATS_KINDS; ++k) {
    w.Block(uint16_t(STATS_TAG_TOTALS + k), kTotalsBytes);
    WriteTotals(w, s.kinds[k - 1]);
    ++blocks;
  }
  for (int k = 0; k <= STATS_KINDS; ++k) {
    if (s.recent[k].count == 0) continue;
    WriteRecent(w, uint16_t(STATS_TAG_RECENT + k), s.recent[k]);
    ++blocks;
  }
  if (s.saved.open) {
    WriteInProgress(w, s.saved);
    ++blocks;
  }
  // The kept blocks, whole; counted by walking their heads.
  for (uint32_t at = 0; at + kBlockHeadBytes <= s.keptBytes; at += kBlockHeadBytes + GetU32LE(s.kept + at + 2))
    ++blocks;
  w.Raw(s.kept, s.keptBytes);
  if (!w.ok || blocks > STATS_FILE_BLOCKS) return 0;
  // Offset 6 lies after the 4 marker bytes and the 2 version bytes; ok has shown that they were
  // written.
  PutU16LE(out + 6, blocks);
  return w.at;
}

bool StatsDecode(const uint8_t* payload, size_t size, PlayerStats* stats, char* reason, size_t capacity) {
  if (!payload || !stats || size > size_t(STATS_FILE_LIMIT)) {
    SetReason(reason, capacity, "it is too large");
    return false;
  }
  return Parse(payload, size, nullptr, reason, capacity) && Parse(payload, size, stats, reason, capacity);
}

const PlayerStats& Stats() { return g_stats; }

bool StatsLoad(const char* name, char* reason, size_t capacity) {
  const int32_t length = FileLength(name, FILE_USER);
  if (length < 0) {
    SetReason(reason, capacity, "it cannot be opened");
    return false;
  }
  if (length > STATS_FILE_LIMIT) {
    TextFormat(reason, capacity, "it is larger than %d bytes", int(STATS_FILE_LIMIT));
    return false;
  }
  if (!CheckSealedFile(name)) {
    SetReason(reason, capacity, "its seal does not hold");
    return false;
  }
  auto* image = static_cast<uint8_t*>(FileLoadWhole(name, nullptr, FILE_USER));
  if (!image) {
    SetReason(reason, capacity, "it cannot be read");
    return false;
  }
  const uint32_t size = MemSize(image);
  // The seal takes the last SEAL_BYTES, so the payload is the image without them.
  const bool ok = size > uint32_t(SEAL_BYTES) && StatsDecode(image, size - SEAL_BYTES, &g_stats, reason, capacity);
  MemFree(image);
  return ok;
}

// Tries the stored record and falls back to an empty one. A file that did not load is moved aside
// here, because the next StatsSave writes to the same name.
void StatsStartup() {
  StatsClear(g_stats);
  g_saveFailed = false;
  g_fileLeftAlone = false;
  char reason[160] = "it cannot be opened";
  if (StatsLoad(STATS_FILE_NAME, reason, sizeof reason)) return;
  StatsClear(g_stats);
  g_fileLeftAlone = KeepDamagedStats(reason) == STATS_LEFT;
}

bool StatsSave() {
  if (g_fileLeftAlone) {
    g_saveFailed = true;  // the start said why, once
    errno = EEXIST;
    return false;
  }
  auto* image = static_cast<uint8_t*>(MemAlloc(uint32_t(STATS_FILE_LIMIT), 0));
  // Room for the seal is held back, so payload and seal together stay within STATS_FILE_LIMIT.
  const size_t size = image ? StatsEncode(g_stats, image, size_t(STATS_FILE_LIMIT) - SEAL_BYTES) : 0;
  // Reset so that a failure which sets no errno shows as "unknown reason" and not as some older
  // error.
  errno = 0;
  const bool written = size > 0 && WriteSealedFile(STATS_FILE_NAME, image, int32_t(size));
  // Taken before MemFree and the message, which may change errno, and put back for the caller
  // below.
  const int reason = image ? errno : ENOMEM;
  MemFree(image);
  if (!written) {
    char line[FILE_PATH_CAPACITY + 160];
    TextFormat(line, sizeof line, "Yolkshaper could not save the statistics in %s: %s", UserFolder(),
               reason ? strerror(reason) : "unknown reason");
    Os().OsShowError(line);
  }
  g_saveFailed = !written;
  errno = reason;
  return written;
}

void StatsOnEvents(const PlayEventList& events, const GameState& game) {
  // Writes the file only when a game ended or was put aside, not for each batch of events.
  if (StatsTakeEvents(g_stats, events.items, events.count, game)) StatsSave();
}

void StatsOnSavedAtExit(const GameState& game) {
  if (StatsGameSavedAtExit(g_stats, game)) StatsSave();
}

bool StatsSaveFailed() { return g_saveFailed; }

void StatsResetForTest() {
  StatsClear(g_stats);
  g_saveFailed = false;
  g_fileLeftAlone = false;
}
