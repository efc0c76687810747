/*
 * Turns the best scores of a ScoreStore into an HTML page or a JSON text. Both renderers read all
 * modes through ReadTable before they build any output, so a failing store gives a plain 503 and
 * not half a table. Player names pass through HtmlEscape or JsonString on their way out, numbers
 * and dates through AppendNumber and FormatDate. Nothing is kept between calls: each request reads
 * the store anew.
 */
#include "server/score_page.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "game/rules/replay_player.h"

namespace {

// The longest value, -9223372036854775808, takes 20 characters and its closing zero one more, so
// 24 bytes never cut a number short.
void AppendNumber(std::string* out, int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  out->append(text);
}

// gmtime_r fills the local parts instead of a buffer shared by the process, so request threads can
// format dates side by side. Time 0 gives 1970-01-01; a time that has no calendar form gives "-",
// which needs no escaping in either output.
std::string FormatDate(int64_t seconds) {
  time_t t = time_t(seconds);
  tm parts;
  char text[32];
  if (gmtime_r(&t, &parts) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0) return "-";
  return text;
}

ScoreReply Unavailable() {
  ScoreReply reply;
  reply.status = 503;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = "score store unavailable, try again later\n";
  return reply;
}

// Reads the best rows of every mode, in page order; false when the store fails.
bool ReadTable(ScoreStore& store, bool verifiedOnly, std::vector<StoredScore> (&modes)[SCORED_MODE_COUNT]) {
  // The index ties modes[m] to SCORED_MODES[m], and both renderers rely on that pairing for their
  // headings. The first failure ends the loop with the later modes unread, so the caller must drop
  // the whole array.
  for (int m = 0; m < SCORED_MODE_COUNT; ++m)
    if (!store.Best(SCORED_MODES[m], SCORED_PAGE_ROWS, verifiedOnly, &modes[m])) return false;
  return true;
}

}  // namespace

// The figures come from the constants, so the sentence follows when a limit changes. It is plain
// text: the caller escapes it for its own format.
std::string VerifiedPromises() {
  return "A verified score is a game started from a seed this server issued, the only game of that seed, played "
         "again here with the game's own rules to that very score, level and minutes, at a person's pace (at most " +
         std::to_string(REPLAY_VERIFY_ACTIONS_PER_SECOND) + " actions in a second and " +
         std::to_string(REPLAY_VERIFY_PLACEMENTS_PER_MINUTE) +
         " placements in a minute of play), in no more play time than passed between the seed's issue and the "
         "upload.";
}

std::string VerifiedDoesNotPromise(const SeedLimits& seeds) {
  // The hourly limit is named when there is one, even beside a limit per minute: 20 an hour and 5
  // a minute read "up to 20 seeds an hour". Zero or less counts as no limit.
  std::string limit = seeds.perHour > 0 ? "up to " + std::to_string(seeds.perHour) + " seeds an hour"
                      : seeds.perMinute > 0 ? "up to " + std::to_string(seeds.perMinute) + " seeds a minute"
                                            : "any number of seeds";
  return "It does not say who played: a program can play an issued seed at a person's pace, and a player can ask "
         "for " + limit + " from one address, try each one and share the best game.";
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: as a signed char, 0xE9 would be negative, miss the test for 0x80
  // and up, and be taken for a control character.
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        if (c >= 0x80) {
          out += "&#";
          // Byte 0xE9 becomes "&#233;", pure ASCII in the output.
          AppendNumber(&out, c);
          out += ';';
        } else if (c < 0x20 || c == 0x7F) {
          // Control characters, tab and line break among them, show as the replacement character.
          out += "&#xFFFD;";
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

std::string JsonString(const std::string& latin1) {
  static const char HEX[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : latin1) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else if (c >= 0x80) {
      // A Latin-1 byte is the code point itself: two bytes of UTF-8.
      out += char(0xC0 | (c >> 6));
      // For 0xE9 the lead byte is 0xC0 | 3 = 0xC3 and this one 0x80 | 0x29 = 0xA9, the UTF-8 form
      // of that character.
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(c);
    }
  }
  out += '"';
  return out;
}

// Built from two constants and a number, so both renderers insert it without escaping.
std::string ReplayAddress(int64_t id) {
  std::string address = SCORED_REPLAY_PREFIX;
  AppendNumber(&address, id);
  return address + SCORED_REPLAY_SUFFIX;
}

ScoreReply RenderScoresPage(ScoreStore& store, bool verifiedOnly, const SeedLimits& seeds) {
  std::vector<StoredScore> modes[SCORED_MODE_COUNT];
  if (!ReadTable(store, verifiedOnly, modes)) return Unavailable();
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Yolkshaper Online High Scores</title>\n<style>\n"
      "body{margin:0;padding:2em 1em;background:#14281a;color:#f2efe0;"
      "font-family:\"DejaVu Sans\",Verdana,sans-serif}\n"
      "h1{text-align:center;color:#f6d84a;font-weight:normal;letter-spacing:.05em}\n"
      "p.about{text-align:center;color:#a8b8a0;margin:-.5em 0 1.5em}\n"
      ".modes{display:flex;flex-wrap:wrap;gap:1.5em;justify-content:center}\n"
      "section{background:#1f3d26;border:2px solid #d4d428;border-radius:12px;padding:1em 1.5em;min-width:20em}\n"
      "h2{margin:.2em 0 .6em;color:#f6d84a;font-weight:normal}\n"
      "table{border-collapse:collapse;width:100%}\n"
      "th{text-align:left;border-bottom:2px solid #d4d428;padding:.3em .6em;font-weight:normal;color:#d4d428}\n"
      "td{padding:.25em .6em}\ntr:nth-child(even) td{background:#24472c}\n"
      "td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "span.verified{color:#14281a;background:#f6d84a;border-radius:.6em;padding:0 .5em;font-size:.85em}\n"
      "span.earlier{color:#a8b8a0;font-size:.85em}\n"
      "a{color:#f6d84a}\n"
      "p.empty{color:#a8b8a0;font-style:italic}\n"
      "</style>\n</head>\n<body>\n<h1>Yolkshaper Online High Scores</h1>\n<p class=\"about\">";
  if (verifiedOnly) page += "Only verified scores are shown. ";
  page += HtmlEscape(VerifiedPromises()) + " " + HtmlEscape(VerifiedDoesNotPromise(seeds));
  page += " The table is also at <a href=\"/scores.json\">/scores.json</a>. The day's game, the same for "
          "every player, has its own table: <a href=\"/daily\">the daily table</a>.</p>\n<div class=\"modes\">\n";
  // Set by the first row marked with an asterisk, so the footnote that explains the mark appears
  // once below all modes, or not at all.
  bool earlier = false;
  for (int m = 0; m < SCORED_MODE_COUNT; ++m) {
    page += "<section>\n<h2>";
    page += SCORED_MODES[m];
    page += "</h2>\n";
    // An empty mode keeps its heading. This text closes the section itself, because continue skips
    // the closing tags at the end of the loop.
    if (modes[m].empty()) {
      page += verifiedOnly ? "<p class=\"empty\">No verified scores yet.</p>\n</section>\n"
                           : "<p class=\"empty\">No scores yet.</p>\n</section>\n";
      continue;
    }
    page += "<table>\n<tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Date</th><th></th></tr>\n";
    int rank = 1;
    // Ranks count the rows in the order the store gave them, so equal scores get different ranks:
    // two of 4730 at the top are 1 and 2.
    for (const StoredScore& row : modes[m]) {
      page += "<tr><td class=\"n\">";
      AppendNumber(&page, rank++);
      page += "</td><td>";
      page += HtmlEscape(row.name);
      page += "</td><td class=\"n\">";
      AppendNumber(&page, row.score);
      page += "</td><td class=\"n\">";
      AppendNumber(&page, row.level);
      page += "</td><td>";
      page += FormatDate(row.received);
      page += "</td><td>";
      // Only a verified row links to its replay. A row that was never verified leaves the cell
      // empty.
      if (row.verified) {
        page += "<span class=\"verified\">verified</span> <a href=\"";
        page += ReplayAddress(row.id);
        page += "\" download>replay</a>";
      } else if (row.earlierReplay) {
        page += "<span class=\"earlier\">no longer verified*</span>";
        earlier = true;
      }
      page += "</td></tr>\n";
    }
    page += "</table>\n</section>\n";
  }
  page += "</div>\n";
  if (earlier) page += "<p class=\"about\">* No longer verified: " + HtmlEscape(SCORED_EARLIER_REASON) + ".</p>\n";
  page += "</body>\n</html>\n";
  ScoreReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = page;
  return reply;
}

ScoreReply RenderScoresJson(ScoreStore& store, bool verifiedOnly, const SeedLimits& seeds) {
  std::vector<StoredScore> modes[SCORED_MODE_COUNT];
  if (!ReadTable(store, verifiedOnly, modes)) return Unavailable();
  std::string json = "{\"game\": ";
  json += JsonString(SCORED_GAME);
  json += verifiedOnly ? ", \"verifiedOnly\": true" : ", \"verifiedOnly\": false";
  json += ",\n \"verification\": {\"promises\": " + JsonString(VerifiedPromises()) +
          ", \"doesNotPromise\": " + JsonString(VerifiedDoesNotPromise(seeds)) + "}";
  json += ",\n \"modes\": [";
  for (int m = 0; m < SCORED_MODE_COUNT; ++m) {
    // The comma goes before each element but the first, since JSON allows none after the last.
    json += m == 0 ? "\n  {\"mode\": " : ",\n  {\"mode\": ";
    json += JsonString(SCORED_MODES[m]);
    json += ", \"scores\": [";
    int rank = 1;
    for (const StoredScore& row : modes[m]) {
      // Tests rank before the next line raises it: only the first row goes without a comma.
      json += rank == 1 ? "\n    {\"rank\": " : ",\n    {\"rank\": ";
      AppendNumber(&json, rank++);
      json += ", \"id\": ";
      AppendNumber(&json, row.id);
      json += ", \"name\": ";
      json += JsonString(row.name);
      json += ", \"score\": ";
      AppendNumber(&json, row.score);
      json += ", \"level\": ";
      AppendNumber(&json, row.level);
      json += ", \"minutes\": ";
      AppendNumber(&json, row.minutes);
      json += ", \"date\": \"";
      json += FormatDate(row.received);
      // Both branches begin with the quote that closes the date string opened above.
      json += row.verified ? "\", \"verified\": true, \"replay\": \"" + ReplayAddress(row.id) + "\""
                           : "\", \"verified\": false, \"replay\": null";
      json += ", \"unverifiedReason\": ";
      json += row.earlierReplay ? JsonString(SCORED_EARLIER_REASON) : "null";
      json += "}";
    }
    json += "]}";
  }
  json += "\n]}\n";
  ScoreReply reply;
  reply.contentType = "application/json";
  reply.body = json;
  return reply;
}
