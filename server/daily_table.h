// The day's tables of the score server: the days as the server counts them
// (UTC, by its own clock) and a day's table as a page for people and as
// JSON for the game (protocol/daily_entry.h). Names are the game's Latin-1
// bytes: escaped on the page, turned into UTF-8 in the JSON.
#pragma once

#include <cstdint>
#include <string>

#include "server/score_reply.h"
#include "server/score_store.h"

// Earlier days with entries linked from a day's page, latest first.
constexpr int SCORED_DAILY_DAYS_LINKED = 30;

// The UTC day (YYYYMMDD) of a time in seconds since 1970; 0 before 1970.
uint32_t DailyDayOf(int64_t seconds);
// 00:00 UTC of a day (YYYYMMDD, a day of the calendar), in seconds since 1970.
int64_t DailyDayStart(uint32_t day);
// "YYYY-MM-DD".
std::string DailyDayText(uint32_t day);

// How a day in a path reads.
enum DailyDayParse {
  DAY_PARSED,     // *day is set
  DAY_MALFORMED,  // not "YYYY-MM-DD" or no day of the calendar (2027-02-30)
  DAY_UNKNOWN,    // a day of the calendar whose game does not exist (before 2000, after 2199)
};
DailyDayParse ParseDailyDay(const std::string& text, uint32_t* day);

// The page of day's table, with links to the earlier days that have
// entries, to today's (today) and to the main page; 503 when the store
// cannot be read.
ScoreReply RenderDailyPage(ScoreStore& store, uint32_t day, uint32_t today);
// {"date":"YYYY-MM-DD","entries":[{"rank":1,"name":"...","score":1950,
// "level":6,"placements":41},...]}: at most DAILY_TABLE_ROWS_MAX entries in
// rank order; 503 when the store cannot be read.
ScoreReply RenderDailyJson(ScoreStore& store, uint32_t day);
