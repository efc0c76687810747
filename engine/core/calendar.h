// Days of the Gregorian calendar, for the day's game and its record.
//
// A day is written as one number YYYYMMDD (20270102 is 2 January 2027),
// from 1970-01-01 on; days are counted in UTC, as the day's game is one
// day for everyone.
#pragma once

#include <cstdint>

// The UTC day of a time in seconds since 1970-01-01 00:00 UTC (negative
// times give 19700101).
uint32_t CalendarDay(int64_t unixSeconds);
// True for a day that exists (YYYYMMDD, years 1970 to 9999).
bool CalendarDayExists(uint32_t day);
// Days from 1970-01-01 to day (0 for that day); -1 for one that does not
// exist.
int64_t CalendarDayNumber(uint32_t day);
// The day n days after day (before, for negative n); 0 when day does not
// exist or the result would leave the years 1970 to 9999.
uint32_t CalendarAddDays(uint32_t day, int64_t n);
// "YYYY-MM-DD" into text (capacity at least 11 bytes); false otherwise.
bool CalendarDayText(uint32_t day, char* text, int capacity);
