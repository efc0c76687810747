// The player's record of the day's games, and its file "daily.dat".
//
// The day's game (game/rules/supply.h, ChooseDailyGame) is one game a
// day, the same for every player. Of each day, the first of its games to
// end (out of space or quit; a saved game has not ended) is the day's
// counted try: its score, level and placements are kept, and whether it was
// played out to the end. Every later game of that day is practice: only
// their number is kept. A game belongs to the day of its formations, not to
// the clock it ends by: a game of 2 January saved, continued and ended on
// the 3rd is 2 January's (as the score server judges its replay by the day
// it names).
//
// Streaks count days with a counted try in a row. The current streak is
// the run that ends today, or yesterday while today has no counted try yet
// (a day not over breaks nothing); the best streak is the longest ever,
// also kept in the file, as the days it was counted from may have left the
// record.
//
// "daily.dat" (user folder) is sealed (sealed_file.h) and replaced whole
// when a day's game ends. Every integer is little-endian:
//
//   offset  size  content
//   0       4     "YSDR"
//   4       2     version, 1
//   6       2     N, the days kept: at most DAILY_DAYS_KEPT
//   8       4     the best streak, in days
//   12      4     the run the oldest day ends, in days, counting the days
//                 that left the record before it (1 or more; 0 without days)
//   16      16 N  the days, oldest first, each date once:
//                 date (4, YYYYMMDD), flags (1: bit 0 played out, the rest
//                 0), level (1, 1 to 16), practice games (2), score (4, 0
//                 or more), placements (4)
//   ...     32    the seal
//
// A file that is not exactly this (another marker or version, a length
// other than its days', dates out of order, repeated or no day of the day's
// game, a flag, level or count the game cannot make) is refused whole; the
// start keeps it beside the new one. A best streak below a run the days
// make is taken as that run.
//
// The streaks run on past the days the record keeps: the oldest day
// remembers the run it ends.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int DAILY_DAYS_KEPT = 400;          // the newest days; an older one leaves when a new one comes
constexpr int DAILY_STRIP_DAYS = 30;          // the days the strip shows, today the last
constexpr uint16_t DAILY_FILE_VERSION = 1;
constexpr size_t DAILY_FILE_HEADER = 16;      // bytes before the days
constexpr size_t DAILY_DAY_BYTES = 16;
constexpr size_t DAILY_FILE_PAYLOAD_MAX = DAILY_FILE_HEADER + DAILY_DAY_BYTES * DAILY_DAYS_KEPT;
constexpr const char* DAILY_FILE_NAME = "daily.dat";
// Where the start keeps a "daily.dat" that did not load (one generation).
constexpr const char* DAILY_DAMAGED_FILE_NAME = "daily.dat.damaged";
constexpr size_t DAILY_SHARE_CAPACITY = 160;  // bytes of the share line, terminator included

// One day of the record: its counted try and its practice games.
struct DailyDay {
  uint32_t date = 0;        // YYYYMMDD
  int32_t score = 0;        // of the counted try
  int16_t level = 0;        // 1 to 16
  int32_t placements = 0;
  bool playedOut = false;   // it ran out of space (not quit)
  uint16_t practice = 0;    // practice games ended that day (stops at 65535)
};

struct DailyRecord {
  int count = 0;                       // 0 to DAILY_DAYS_KEPT
  DailyDay days[DAILY_DAYS_KEPT];      // oldest first, each date once
  uint32_t bestStreak = 0;             // days; never below a run of days held
  uint32_t firstRun = 0;               // the run days[0] ends, days that left included (0 when empty)
};

// How a day's game that ended went into the record.
enum DailyOutcome : uint8_t {
  DAILY_NOT_KEPT = 0,   // no day of the day's game, or older than every day of a full record
  DAILY_COUNTED,        // the day's counted try
  DAILY_PRACTICE,       // the day had its counted try already
};

// A day's game as it ended.
struct DailyResult {
  int32_t score = 0;        // negative counts as 0
  int16_t level = 1;        // clamped to 1 to 16
  int32_t placements = 0;   // negative counts as 0
  bool playedOut = false;
};

struct DailyStreaks {
  uint32_t current = 0;     // days
  uint32_t best = 0;
};

// One cell of the strip of the last DAILY_STRIP_DAYS days.
struct DailyStripDay {
  uint32_t date = 0;        // YYYYMMDD; 0 for a day before 1970 or a today that does not exist
  bool counted = false;     // the day has its counted try
  int32_t score = 0;        // its score
  uint16_t practice = 0;
};

// --- the record in memory ------------------------------------------------------------

void DailyRecordClear(DailyRecord* record);
// Notes a day's game that ended on date (YYYYMMDD): the day's counted try
// when the day has none yet, otherwise one more practice game. A new day
// goes in its place by date; a record that is full loses its oldest day
// for it (a date older than all of a full record is not kept). The best
// streak grows with the run it makes.
DailyOutcome DailyRecordNote(DailyRecord* record, uint32_t date, const DailyResult& result);
// The day's entry, or null when the record has none for date.
const DailyDay* DailyRecordFind(const DailyRecord& record, uint32_t date);
// The streaks as of today (YYYYMMDD); days after today (a clock set back)
// count for the best streak only.
DailyStreaks DailyRecordStreaks(const DailyRecord& record, uint32_t today);
// The DAILY_STRIP_DAYS days ending with today, oldest first (out[29] is
// today).
void DailyRecordStrip(const DailyRecord& record, uint32_t today, DailyStripDay out[DAILY_STRIP_DAYS]);

// --- the file's bytes -------------------------------------------------------------------

// The payload (without the seal) into out; its size, or 0 when it does not
// fit capacity (DAILY_FILE_PAYLOAD_MAX always does).
size_t DailyRecordEncode(const DailyRecord& record, uint8_t* out, size_t capacity);
// A payload back into out. False, out untouched, for anything the layout
// above refuses.
bool DailyRecordDecode(const uint8_t* bytes, size_t size, DailyRecord* out);

// --- the player's record and its file (user folder) ------------------------------------

// Reads "daily.dat"; without one the record is empty. Whatever stands there
// and does not load (damaged, foreign, a folder) is renamed
// DAILY_DAMAGED_FILE_NAME, said in one line on standard error, and the
// record starts empty; it is written at the first day's game that ends.
void DailyRecordStartup();
const DailyRecord& PlayerDailyRecord();
// Notes the game into the player's record and writes "daily.dat" at once.
// The outcome; *written (may be null) tells whether the file was written
// (errno holds the reason when not). What stood there at start, did not
// load and could not be moved aside is never written over (EEXIST).
DailyOutcome DailyRecordNoteAndSave(uint32_t date, const DailyResult& result, bool* written);
// Empties the player's record (tests).
void DailyRecordResetForTest();

// --- text ----------------------------------------------------------------------------------

// value with the language's thousands separator: "1,950", "-12,000,000".
void DailyFormatNumber(int32_t value, char* out, size_t capacity);
// The line "Copy" puts on the clipboard for a day's counted try, in the
// player's language: "Yolkshaper Daily 2027-01-02: 1,950 points, level 6,
// 41 placements". Nothing about the player. False (out "") for a date that
// is no day.
bool DailyShareLine(const DailyDay& day, char* out, size_t capacity);
