// The player's statistics and their file "stats.dat".
//
// Per kind of game and over all kinds: games played, time played, best and
// mean score, best level, rows cleared (and how many at once), eggs placed
// and cracked, undos and games that were saved and continued; the scores of
// the last 50 games and how many games ended at each level.
//
// They are counted from the rules' events as the play screen shows them
// (StatsTakeEvents, connected by the game at start-up; a watched replay is
// no game of the player's and is not shown to it). A game counts once, at
// its real end: out of space, "Quit", or given up by starting another game
// (Restart, a new game over a saved one). A game saved to be continued is
// kept as the game in progress, in the file, and goes on when it is
// continued; it counts as saved-and-continued when it ends. A game in which
// no formation was placed (or whose only placement was undone) does not
// count. An undone placement's eggs, rows and
// cracks are taken back (the game is as it was before it); the undo counts.
//
// "stats.dat" (user folder) is sealed (sealed_file.h) and replaced whole at
// each game's end and save. All integers are little-endian:
//
//   offset  size  content
//   0       4     "YSST"
//   4       2     version, 1
//   6       2     block count N, at most STATS_FILE_BLOCKS
//   8       ...   N blocks: tag (2), body length L (4), L body bytes
//   ...     32    the seal
//
// Blocks, each tag at most once:
//   0x0100 + k  totals of game kind k (1 Easy, 2 Medium, 3 Hard, 4 Relaxed):
//               games (4), ticks (8), score sum (8), best score (4), best
//               level (4), rows (4), placements that cleared 1 .. 7 rows and
//               8 or more (8 x 4), eggs placed (4), eggs cracked (4), undos
//               (4), saved-and-continued games (4), games that ended at level
//               1 .. 16 (16 x 4): 144 bytes
//   0x0200 + k  the last games of kind k, oldest first; 0x0200 alone: of all
//               kinds. Each 8 bytes: score (4), kind (1), level (1), 0 (2);
//               at most 50
//   0x0300      the game in progress (saved, to be continued): kind (1),
//               level (1), sessions (2), placements (4), ticks (4), score
//               (4), rows (4), the 8 counts of rows at once (8 x 4), eggs
//               placed (4), eggs cracked (4), undos (4): 64 bytes
//
// A reader takes the fields a block's length holds and counts the missing
// ones as 0, so later versions append fields to a block without a new file
// version; a known block longer than this version writes is read and
// written back at this length. Blocks with tags this version does not know
// (a newer game's) are kept and written back as they were. The daily game
// is kind 5 here (STATS_KIND_DAILY), whatever rules it plays by: its block
// and list are tags 0x0105 and 0x0205 in the same file version, and a game
// that knew only four kinds keeps them untouched.
//
// The file is read as hostile input: a wrong marker or version, a block
// running past the payload, a repeated tag, a block count above the
// limit, a count or value the game cannot make refuses the whole file.
// Unknown blocks beyond STATS_KEPT_CAPACITY bytes are dropped, not kept, so
// what the game writes back always fits STATS_FILE_LIMIT.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/game_state.h"

constexpr int STATS_KINDS = 5;                  // kinds 1 to STATS_KINDS: the game kinds, then the daily game
constexpr int STATS_KIND_DAILY = 5;             // the day's game, counted apart from the kind of its rules
constexpr int STATS_KIND_ALL = 0;               // over all kinds, for the readers below
constexpr int STATS_RECENT_GAMES = 50;
constexpr int STATS_AT_ONCE = 8;                // [n - 1]: placements that cleared n rows; the last, 8 or more
constexpr int STATS_LEVELS = LEVEL_LAST;        // levels 1 to 16
constexpr uint16_t STATS_FILE_VERSION = 1;
constexpr int STATS_FILE_BLOCKS = 64;
constexpr int32_t STATS_FILE_LIMIT = 64 << 10;  // bytes; the game's own blocks take 2712 at most
constexpr uint32_t STATS_KEPT_CAPACITY = 32 << 10;  // bytes of unknown blocks kept
constexpr const char* STATS_FILE_NAME = "stats.dat";
// Where the start keeps a "stats.dat" that did not load (one generation).
constexpr const char* STATS_DAMAGED_FILE_NAME = "stats.dat.damaged";

constexpr uint16_t STATS_TAG_TOTALS = 0x0100;   // + kind
constexpr uint16_t STATS_TAG_RECENT = 0x0200;   // + kind, or alone for all kinds
constexpr uint16_t STATS_TAG_IN_PROGRESS = 0x0300;

struct StatsTotals {
  uint32_t games;
  uint64_t ticks;                    // play frames of SCORE_TICK_MS (31 ms)
  uint64_t scoreSum;
  uint32_t bestScore;
  uint32_t bestLevel;                // 0 before the first game, else 1 to 16
  uint32_t rows;                     // rows cleared
  uint32_t atOnce[STATS_AT_ONCE];    // placements that cleared 1 .. 7 rows, 8 or more
  uint32_t eggsPlaced;
  uint32_t eggsCracked;
  uint32_t undos;
  uint32_t continued;                // games saved and continued
  uint32_t levels[STATS_LEVELS];     // [l - 1]: games that ended at level l
};

struct StatsRecentGame {
  uint32_t score;
  uint8_t kind;   // 1 to 255 (a newer game's kinds are kept)
  uint8_t level;  // 1 to 16
};

struct StatsRecent {
  uint32_t count;                                // 0 to STATS_RECENT_GAMES
  StatsRecentGame games[STATS_RECENT_GAMES];     // oldest first
};

// A game's own counts while it runs, and while it waits saved.
struct StatsGame {
  bool open;
  uint8_t kind;       // 1 to STATS_KINDS
  uint8_t level;      // as last seen
  uint16_t sessions;  // 1, and 1 more for each time it was continued
  uint32_t placements;  // formations placed, as the rules count them, last seen; 0: the game does not count
  uint32_t ticks;     // as last seen
  uint32_t score;     // as last seen, the points still flowing in included
  uint32_t rows;
  uint32_t atOnce[STATS_AT_ONCE];
  uint32_t eggsPlaced;
  uint32_t eggsCracked;
  uint32_t undos;
  // Not stored: the placement being scored and what happened since the
  // last undo point, which an undo takes back.
  uint32_t placementRows;
  uint32_t sinceUndoEggs, sinceUndoRows, sinceUndoCracks;
};

struct PlayerStats {
  StatsTotals kinds[STATS_KINDS];            // [kind - 1]
  StatsRecent recent[STATS_KINDS + 1];       // [0]: all kinds, [kind]: that kind
  StatsGame playing;                         // the game being played (never stored)
  StatsGame saved;                           // the saved game, waiting to be continued
  uint32_t keptBytes;                        // blocks of tags this version does not know,
  uint8_t kept[STATS_KEPT_CAPACITY];            // whole (tag, length, body), in file order
};

// --- counting (no files) ----------------------------------------------------------
// Clears everything: zero games, no game in progress, nothing kept.
void StatsClear(PlayerStats& stats);
// The events of one drain of the game's event list, in their order, with
// the game state as it is after them (its score, level, ticks and kind are
// the running game's). True when a game ended or was saved: the file is
// due.
bool StatsTakeEvents(PlayerStats& stats, const PlayEvent* events, int count, const GameState& game);
// The running game was saved without ending it (the program closed during
// a game): it waits as the game in progress, as saving from the game menu
// does. True when there was one.
bool StatsGameSavedAtExit(PlayerStats& stats, const GameState& game);
// The kind a game counts under: STATS_KIND_DAILY for the day's game, else
// its game kind.
int StatsKindOf(const GameState& game);
// The totals of one kind (1 to STATS_KINDS), or of all kinds together
// (STATS_KIND_ALL); zero for any other.
StatsTotals StatsTotalsOf(const PlayerStats& stats, int kind);
// The last games of one kind or of all; empty for any other.
const StatsRecent& StatsRecentOf(const PlayerStats& stats, int kind);
// The mean score of the totals, rounded down; 0 without games.
uint32_t StatsMeanScore(const StatsTotals& totals);
// Milliseconds of play the totals hold.
uint64_t StatsPlayedMs(const StatsTotals& totals);

// --- the file image ----------------------------------------------------------------
// The payload of "stats.dat" (no seal) into out; its size, or 0 when it
// does not fit capacity (STATS_FILE_LIMIT always fits what StatsDecode
// accepted and the game counted).
size_t StatsEncode(const PlayerStats& stats, uint8_t* out, size_t capacity);
// Reads a payload (no seal). False, with stats untouched and one line of
// reason in reason, when it is no statistics file of this version or any
// field is out of range.
bool StatsDecode(const uint8_t* payload, size_t size, PlayerStats* stats, char* reason, size_t capacity);

// --- the game's record and its file --------------------------------------------------
// The game's statistics.
const PlayerStats& Stats();
// Start-up: the record from "stats.dat", or zero when there is none (a
// player from before the statistics starts at zero, silently). A file that
// does not load (damaged, refused, anything but a regular file) is first
// renamed STATS_DAMAGED_FILE_NAME and the statistics start at zero, with
// one line on standard error; when even the rename fails, the file is left
// as it is, never written over in this run, and the line says so.
void StatsStartup();
// The game's events of one drain (StatsTakeEvents on the game's record),
// writing the file when a game ended or was saved.
void StatsOnEvents(const PlayEventList& events, const GameState& game);
// The game was saved at the program's end (StatsGameSavedAtExit), writing
// the file.
void StatsOnSavedAtExit(const GameState& game);
// Replaces "stats.dat" with the record. False (errno holding the reason,
// one line on standard error, the record kept for the next write) when it
// could not be written, or when a damaged file stands there that could not
// be kept aside.
bool StatsSave();
// Loads a sealed statistics file from the user folder into the record.
// False, with the record unchanged, when it is missing, larger than
// STATS_FILE_LIMIT, unsealed or refused (reason says which).
bool StatsLoad(const char* name, char* reason, size_t capacity);
// True when the last write of the file failed (the statistics screen says
// so).
bool StatsSaveFailed();
// Zero statistics, nothing written (tests).
void StatsResetForTest();
