/*
 * Converts between YYYYMMDD numbers and a count of days since 1970-01-01, which turns adding days
 * into plain addition. The two conversion helpers work on unchecked input; the public functions
 * stand in front of them and refuse or clamp what lies outside 0 to LAST_DAY_NUMBER.
 */
#include "engine/core/calendar.h"

namespace {

// Days from 1970-01-01 to year-month-day, and back: the proleptic
// Gregorian calendar in eras of 400 years (146097 days each).
int64_t DaysFromCivil(int64_t y, uint32_t m, uint32_t d) {
  // The year is taken to start in March, so January and February count to the year before and the
  // leap day comes last.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const uint32_t yoe = uint32_t(y - era * 400);
  // Days before the month, counted from March: April is month 1, so (153 * 1 + 2) / 5 = 31.
  const uint32_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

uint32_t CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const uint32_t doe = uint32_t(z - era * 146097);
  // Leap days are taken out before the division: the era's last day, 146096, gives (146096 - 100 +
  // 4 - 1) / 365 = 399, not 400.
  const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const uint32_t mp = (5 * doy + 2) / 153;
  const uint32_t d = doy - (153 * mp + 2) / 5 + 1;
  const uint32_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = int64_t(yoe) + era * 400 + (m <= 2);
  return uint32_t(y) * 10000 + m * 100 + d;
}

constexpr int64_t LAST_DAY_NUMBER = 2932896;  // 9999-12-31

}  // namespace

uint32_t CalendarDay(int64_t unixSeconds) {
  if (unixSeconds < 0) return 19700101;
  const int64_t days = unixSeconds / 86400;
  return CivilFromDays(days > LAST_DAY_NUMBER ? LAST_DAY_NUMBER : days);
}

bool CalendarDayExists(uint32_t day) {
  const uint32_t y = day / 10000, m = day / 100 % 100, d = day % 100;
  if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  static const uint8_t DAYS[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // DAYS holds 29 for February, so 20280229 passes and 20270229 is refused.
  return d <= (m == 2 && !leap ? 28u : DAYS[m - 1]);
}

int64_t CalendarDayNumber(uint32_t day) {
  if (!CalendarDayExists(day)) return -1;
  return DaysFromCivil(day / 10000, day / 100 % 100, day % 100);
}

uint32_t CalendarAddDays(uint32_t day, int64_t n) {
  const int64_t from = CalendarDayNumber(day);
  if (from < 0) return 0;
  const int64_t to = from + n;
  if (to < 0 || to > LAST_DAY_NUMBER) return 0;
  return CivilFromDays(to);
}

bool CalendarDayText(uint32_t day, char* text, int capacity) {
  if (!CalendarDayExists(day) || capacity < 11) return false;
  const uint32_t parts[3] = {day / 10000, day / 100 % 100, day % 100};
  const int widths[3] = {4, 2, 2};
  int at = 0;
  for (int p = 0; p < 3; ++p) {
    if (p > 0) text[at++] = '-';
    uint32_t v = parts[p];
    for (int i = widths[p] - 1; i >= 0; --i) {
      text[at + i] = char('0' + v % 10);
      v /= 10;
    }
    at += widths[p];
  }
  text[at] = '\0';
  return true;
}
