// Reads the score server's table of a day as JSON (protocol/daily_entry.h):
//
//   {"date":"2027-01-02","entries":[{"rank":1,"name":"Ann","score":1950,
//    "level":6,"placements":41}, ...]}
//
// The reader is strict about what it uses and bounded in all it does: the
// text at most DAILY_TABLE_JSON_BYTES, values nested at most
// DAILY_TABLE_JSON_DEPTH deep, at most DAILY_TABLE_ROWS_MAX entries. Keys
// it does not know are passed over (any JSON value), so a server may add
// fields. Names come back in Latin-1, the game's single-byte text: a code
// point above 255 or below 32 becomes "?", and a name longer than the row
// holds is cut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/scores/daily_screen.h"

constexpr size_t DAILY_TABLE_JSON_BYTES = 65536;
constexpr int DAILY_TABLE_JSON_DEPTH = 8;

// Reads text (length bytes, no terminator needed) as date's table
// (YYYYMMDD). True with up to capacity rows, best first, in rows and their
// number in *count. False, rows and *count untouched, when the text is not
// one JSON object of that shape: malformed, too long or too deep, another
// date, an entry without its rank, name, score or level, a score below 0,
// a level outside 1 to 16, a rank below 1 or out of order, more entries
// than the table may have, or anything after the object but spaces.
bool DailyTableJsonRead(const char* text, size_t length, uint32_t date, DailyOnlineRow* rows, int capacity,
                        int* count);
