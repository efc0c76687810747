// The local high-score table and its file "scores.vhs".
//
// One table for every kind of game, sorted by score, best first. Its length
// is set once at start-up (30 in this game; 5 to 200 possible). Storage holds
// 201 entries: the table and, after it, the scratch entry in which a new
// entry is composed before it is inserted.
//
// The file is sealed (sealed_file.h) and read as hostile input: a record
// that runs past the payload, a text longer than 255 characters or a wrong
// game key refuses the whole file and leaves the table as it was.
// All integers in the file are little-endian; texts are scrambled.
#pragma once

#include <cstdint>

constexpr int SCORE_STORAGE = 201;            // entries, the scratch entry included
constexpr int SCORE_LIST_MIN = 5;
constexpr int SCORE_LIST_MAX = 200;
constexpr int SCORE_LIST_GAME = 30;           // the game's list length
constexpr int SCORE_SHOWN = 15;               // entries on the high-score screen
constexpr int SCORE_TEXTS = 5;
constexpr int SCORE_VALUES = 5;
constexpr int SCORE_TEXT_CHARS = 255;         // longest text, terminator not counted
constexpr int32_t SCORE_EMPTY = 2147483647;   // empty marker: no value / empty entry id
constexpr int32_t SCORE_DEFAULT_LOW = 300;    // default scores run 300, 310, ... 500
constexpr int32_t SCORE_DEFAULT_HIGH = 500;
constexpr int SCORE_DEFAULT_NAMES = 19;
constexpr uint8_t SCORE_SCRAMBLE_START = 0x6B;  // first offset added to each text byte
constexpr const char* SCORE_FILE_NAME = "scores.vhs";
// Where the start keeps a "scores.vhs" that did not load before it writes a
// new table (one generation: an older one is replaced).
constexpr const char* SCORE_DAMAGED_FILE_NAME = "scores.vhs.damaged";
// A file larger than this is refused unread. The game's own table of 30
// entries takes a few kilobytes, and some more with the replays of its
// games as attachments (a 10-minute game's takes a few kilobytes); 200
// entries of the longest texts about 330 KB. A table whose attachments
// would take it past this limit is saved without those of its lowest
// entries, so the file always loads again.
constexpr int32_t SCORE_FILE_LIMIT = 4 << 20;  // bytes
constexpr const char* SCORE_GAME_KEY = "YOLKSHAPER1";  // "Yolkshaper1" in upper case
constexpr const char* SCORE_VERSION_TEXT = "111";

// Text and value places of an entry.
enum ScoreField : int {
  SCORE_TEXT_NAME = 0,
  SCORE_TEXT_MODE = 1,     // "Easy", "Medium", "Hard" or "Relaxed"
  SCORE_TEXT_VERSION = 2,  // "111"
  SCORE_VALUE_SCORE = 0,
  SCORE_VALUE_LEVEL = 1,
  SCORE_VALUE_MINUTES = 3,
};

struct ScoreEntry {
  char texts[SCORE_TEXTS][SCORE_TEXT_CHARS + 1];
  int32_t values[SCORE_VALUES];  // SCORE_EMPTY: absent (read as 0)
  uint8_t* attachment;           // memory block carried along from a file; null: none
  uint32_t attachmentSize;       // bytes
  char tag[SCORE_TEXT_CHARS + 1];  // lowercase hex MD5 of "" for inserted entries
  int32_t id;                    // SCORE_EMPTY: empty entry; 0: default; 1 to 32767: a player's
  int32_t spare;                 // kept as read
  int32_t shareStatus;           // 0: not shared in this run; else the last submission's result
  int32_t verifyStatus;          // 0: its replay not checked by the server in this run; else the result
};

// Where the table's random numbers come from (default names and scores,
// entry and file ids): an integer from low to high, both included. The game
// hands over its generator at start-up; without one every draw gives low.
using ScoreRandomRange = int32_t (*)(int32_t low, int32_t high);
void ScoresUseRandom(ScoreRandomRange range);

// Stores length limited to 5..200; the table's length L (200 until set).
void SetScoreListLength(int32_t length);
int32_t ScoreListLength();
// Clears the first 200 entries, releasing their attachments.
void ScoresClear();
// Reads a sealed file from the user folder into the table (inserting every
// record, so the best L stay, sorted, without duplicates). False, with the
// table unchanged, when the file is missing, not a regular file, larger than
// SCORE_FILE_LIMIT, unsealed, foreign or damaged.
bool ScoresLoad(const char* name);
// Adds default entries (random names, scores from a to b in steps of 10)
// until the last entry of the table is no longer empty.
void ScoresFillDefaults(int32_t a, int32_t b);
// Replaces the sealed file in the user folder with all L entries. False
// (the old file kept) when it could not be written whole. Attachments that
// would take the file past SCORE_FILE_LIMIT are dropped first, lowest
// entry first.
bool ScoresSave(const char* name);

// Composing a new entry in the scratch entry.
void ScoreBegin();  // cleared, with a random id from 1 to 32767
void ScoreSetTexts(const char* t0, const char* t1, const char* t2, const char* t3, const char* t4);
void ScoreSetValues(int32_t v0, int32_t v1, int32_t v2, int32_t v3, int32_t v4);
void ScoreSetId(int32_t id);
// Sets the tag and sorts the scratch entry into the table; an entry equal
// to one present (id, texts, values, tag) is ignored. Whatever ends in the
// scratch place is out of the table.
void ScoreInsert();

// Reading the table. Ranks count from 0.
const char* ScoreText(uint32_t rank, uint32_t index);    // "" outside the table
int32_t ScoreValue(uint32_t rank, uint32_t index);       // 0 for SCORE_EMPTY or outside
int32_t ScoreShareStatus(uint32_t rank);                 // 0 outside
void SetScoreShareStatus(uint32_t rank, int32_t status); // ignored outside
int32_t ScoreVerifyStatus(uint32_t rank);                // 0 outside
void SetScoreVerifyStatus(uint32_t rank, int32_t status);// ignored outside
const ScoreEntry* ScoreEntryAt(uint32_t rank);           // null outside the table
// A finished game's score earns a place when it beats rank 15.
bool ScoreQualifies(int32_t score);

// A player's entry: name, the kind's mode name, "111"; score, level, 0,
// minutes played, empty; the game's replay (replaySize bytes, copied) as its
// attachment when there is one. Inserted and saved to "scores.vhs"; false
// (errno holding the reason, the entry kept in the table) when the file
// could not be written.
bool ScoreEnterPlayer(const char* name, int16_t gameKind, int32_t score, int32_t level, uint32_t ticks,
                      const uint8_t* replay = nullptr, uint32_t replaySize = 0);
// "Easy", "Medium", "Hard", "Relaxed" for kinds 1 to 4; "" otherwise.
const char* ScoreModeName(int16_t gameKind);
// The minutes played an entry stores, from play frames: (ticks / 16 + 30)
// / 60. This counts 16 ticks a second where the game makes about 32, so it
// is about twice the time played; "scores.vhs", the score server (which
// checks it against the entry's replay) and the replay tools all keep this
// number, so it stays as it is and is not what the player is shown.
int32_t ScoreMinutesPlayed(uint32_t ticks);
// A tick is one play frame: SCORE_TICK_MS at the game's 30 frames a second.
constexpr uint32_t SCORE_TICK_MS = 31;
// The minutes of play the player is shown ("Minutes Played"), to the
// nearest minute: ticks of SCORE_TICK_MS.
int32_t ScoreMinutesShown(uint32_t ticks);
// The default names, for tests.
const char* ScoreDefaultName(int index);

// Start-up: clear, load "scores.vhs", defaults (300 to 500) when that
// fails, and save in every case, so the file exists and is sound. Whatever
// is there under that name but does not load (a damaged file, a FIFO, a
// folder) is first renamed SCORE_DAMAGED_FILE_NAME, with one line on
// standard error naming it; when even that fails, it is left as it is and
// not written over. False when the table could not be written.
bool ScoresStartup();
// "Reset Scores": clear, defaults, save. False (errno holding the reason)
// when the table could not be written.
bool ScoresReset();
