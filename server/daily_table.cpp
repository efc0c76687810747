/*
 * Converts between the server's seconds and calendar days, and renders one day's stored entries as
 * a page or as JSON. A day travels as a YYYYMMDD number; the two civil-date helpers turn it into a
 * count of days and back, and ParseDailyDay is the way in for text from a path. Both renderers
 * read the store before they build any output, so a failed read gives a whole 503 reply and not a
 * partial table.
 */
#include "server/daily_table.h"

#include <cstdio>
#include <vector>

#include "game/rules/supply.h"
#include "protocol/daily_entry.h"
#include "server/score_page.h"

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's civil-from-days algorithms): eras of 400 years.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so that a leap day is its last day and shifts no later month.
  // January and February belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so 399 is taken off a negative year first to round the era
  // down.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // The fraction gives the days before a month counted from March: 0 for March, 155 / 5 = 31 for
  // April, 308 / 5 = 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the days from 0000-03-01 to 1970-01-01. For 2000-03-01 the era is 5 and doe is 0: 5
  // * 146097 - 719468 = 11017.
  return era * 146097 + int64_t(doe) - 719468;
}

// Undoes DaysFromCivil and packs the date into one number: 11017 gives era 5, day 0 of the era and
// so 20000301.
uint32_t CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The corrections keep a leap day in its own year: day 1460 ends the fourth year, and (1460 - 1)
  // / 365 gives 3 where 1460 / 365 would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Month 9 counted from March is December, month 10 is January. January and February then get
  // back the year that the March count took from them.
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return uint32_t((y + (m <= 2)) * 10000 + m * 100 + d);
}

ScoreReply Unavailable() {
  ScoreReply reply;
  reply.status = 503;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = "score store unavailable, try again later\n";
  return reply;
}

std::string Number(int64_t value) { return std::to_string(value); }

// The text is made of digits and dashes alone, so it goes into the link without escaping.
std::string DayLink(uint32_t day) {
  const std::string text = DailyDayText(day);
  return "<a href=\"" + std::string(DAILY_TABLE_PATH) + text + "\">" + text + "</a>";
}

}  // namespace

uint32_t DailyDayOf(int64_t seconds) {
  // Without this, the last second before 1970 would divide to day 0 and read as 1970-01-01.
  if (seconds < 0) return 0;
  return CivilFromDays(seconds / 86400);
}

int64_t DailyDayStart(uint32_t day) {
  // 20270314 splits into 2027, 3 and 14. The parts are not checked here, so the caller must pass a
  // real calendar day.
  return DaysFromCivil(day / 10000, day / 100 % 100, day % 100) * 86400;
}

std::string DailyDayText(uint32_t day) {
  char text[16];
  // The remainders hold the parts to 4, 2 and 2 digits, so the text is always 10 characters and
  // fits the buffer.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(day / 10000 % 10000), unsigned(day / 100 % 100),
                unsigned(day % 100));
  return text;
}

DailyDayParse ParseDailyDay(const std::string& text, uint32_t* day) {
  // The length is tested first, which makes the fixed positions below valid to read.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return DAY_MALFORMED;
  uint32_t value = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return DAY_MALFORMED;
    // Eight digits reach 99999999 at most, which fits 32 bits.
    value = value * 10 + uint32_t(text[i] - '0');
  }
  const uint32_t year = value / 10000, month = value / 100 % 100, date = value % 100;
  static const uint8_t DAYS[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month is checked before it indexes DAYS. February has 29 there and is cut to 28 outside
  // leap years, so 2100-02-29 is malformed while 2000-02-29 is a day.
  if (month < 1 || month > 12 || date < 1 || date > (month == 2 && !leap ? 28u : DAYS[month - 1]))
    return DAY_MALFORMED;
  // Asked only of real calendar days, so DAY_UNKNOWN never stands for a mistyped date. The
  // caller's day is left untouched unless the result is DAY_PARSED.
  if (!IsDailyDate(value)) return DAY_UNKNOWN;
  *day = value;
  return DAY_PARSED;
}

ScoreReply RenderDailyPage(ScoreStore& store, uint32_t day, uint32_t today) {
  std::vector<StoredDaily> rows;
  std::vector<uint32_t> earlier;
  // The second query asks for days relative to the page's day, not to today, so a reader can
  // follow the links further and further back.
  if (!store.DailyBest(day, DAILY_TABLE_ROWS_MAX, &rows) ||
      !store.DailyDays(day, SCORED_DAILY_DAYS_LINKED, &earlier))
    return Unavailable();
  const std::string date = DailyDayText(day);
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Yolkshaper Daily " + date + "</title>\n<style>\n"
      "body{margin:0;padding:2em 1em;background:#14281a;color:#f2efe0;"
      "font-family:\"DejaVu Sans\",Verdana,sans-serif}\n"
      "h1{text-align:center;color:#f6d84a;font-weight:normal;letter-spacing:.05em}\n"
      "p.about{text-align:center;color:#a8b8a0;margin:-.5em 0 1.5em}\n"
      "section{background:#1f3d26;border:2px solid #d4d428;border-radius:12px;padding:1em 1.5em;"
      "max-width:36em;margin:0 auto 1.5em}\n"
      "table{border-collapse:collapse;width:100%}\n"
      "th{text-align:left;border-bottom:2px solid #d4d428;padding:.3em .6em;font-weight:normal;color:#d4d428}\n"
      "td{padding:.25em .6em}\ntr:nth-child(even) td{background:#24472c}\n"
      "td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "a{color:#f6d84a}\n"
      "p.empty{color:#a8b8a0;font-style:italic}\n"
      "</style>\n</head>\n<body>\n<h1>Yolkshaper Daily " + date + "</h1>\n<p class=\"about\">";
  page += day == today ? "Today's game (UTC), the same for every player. " : "The day's game of " + date + " (UTC). ";
  page += "Every entry is the first game its player sent that day, played again here with the game's own rules to "
          "its score. The table is also at <a href=\"" + std::string(DAILY_TABLE_PATH) + date +
          "?format=json\">" + std::string(DAILY_TABLE_PATH) + date + "?format=json</a>; the high scores are on "
          "<a href=\"/\">the main page</a>.</p>\n<section>\n";
  if (rows.empty()) {
    page += "<p class=\"empty\">No entries for this day yet.</p>\n";
  } else {
    page += "<table>\n<tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Placements</th></tr>\n";
    for (const StoredDaily& row : rows) {
      // The name is text a player chose and must be escaped; the other cells are numbers.
      page += "<tr><td class=\"n\">" + Number(row.rank) + "</td><td>" + HtmlEscape(row.entry.name) +
              "</td><td class=\"n\">" + Number(row.entry.score) + "</td><td class=\"n\">" +
              Number(row.entry.level) + "</td><td class=\"n\">" + Number(row.entry.placements) + "</td></tr>\n";
    }
    page += "</table>\n";
  }
  page += "</section>\n<p class=\"about\">";
  if (day != today) page += "Today: " + DayLink(today) + ". ";
  if (earlier.empty()) {
    page += "No earlier days have entries.";
  } else {
    page += "Earlier days:";
    for (size_t i = 0; i < earlier.size(); ++i) page += (i == 0 ? " " : ", ") + DayLink(earlier[i]);
    page += ".";
  }
  page += "</p>\n</body>\n</html>\n";
  ScoreReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = page;
  return reply;
}

ScoreReply RenderDailyJson(ScoreStore& store, uint32_t day) {
  std::vector<StoredDaily> rows;
  if (!store.DailyBest(day, DAILY_TABLE_ROWS_MAX, &rows)) return Unavailable();
  std::string json = "{\"date\":\"" + DailyDayText(day) + "\",\"entries\":[";
  for (size_t i = 0; i < rows.size(); ++i) {
    const StoredDaily& row = rows[i];
    // The comma goes before every entry but the first, so a day without entries still gives valid
    // JSON with an empty list.
    json += i == 0 ? "{\"rank\":" : ",{\"rank\":";
    // JsonString has to supply the quotes around the name, as none are written here.
    json += Number(row.rank) + ",\"name\":" + JsonString(row.entry.name) + ",\"score\":" + Number(row.entry.score) +
            ",\"level\":" + Number(row.entry.level) + ",\"placements\":" + Number(row.entry.placements) + "}";
  }
  json += "]}\n";
  ScoreReply reply;
  reply.contentType = "application/json";
  reply.body = json;
  return reply;
}
