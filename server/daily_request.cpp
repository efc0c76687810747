/*
 * Takes uploaded replays of the day's game as table entries and answers requests for the tables.
 * An upload passes its checks from cheap to costly: the query, the body's size, the replay's
 * header, the name's stored entry, the day's time window, a read through the replay, and last the
 * full play. The first check that fails ends the request with a one-line reply. Only after the
 * play is the entry stored, then read back for its rank. Table requests turn path and query into a
 * day and a format for the renderers. Nothing is kept here between requests; the ScoreStore holds
 * what they share.
 */
#include "server/daily_request.h"

#include <cstdio>
#include <cstring>

#include "game/rules/replay_player.h"
#include "protocol/daily_entry.h"
#include "protocol/score_check.h"
#include "server/daily_table.h"
#include "server/replay_check.h"
#include "server/seed_token.h"

namespace {

ScoreReply PlainReply(int status, const std::string& body) {
  ScoreReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = body;
  return reply;
}

// Reasons come from the checks and the replay player: printable ASCII on
// one line and no brackets, so the line holds the one marker before it.
ScoreReply Refused(int status, const std::string& reason) {
  // Bytes are replaced one for one, so a reason such as "bad [OK]" followed by a newline goes out
  // as "bad (OK) " and can add neither a second marker nor a second line.
  std::string line = reason;
  for (char& c : line) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = ' ';
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  return PlainReply(status, std::string(SCORE_MARKER_BAD) + " " + line + "\n");
}

ScoreReply Unavailable() { return PlainReply(503, "score store unavailable, try again later\n"); }

// "MARKER RANK SCORE LEVEL PLACEMENTS".
ScoreReply Ranked(const char* marker, const StoredDaily& row) {
  // The figures come from the stored row, not from the upload: rank 3 with score 1950, level 6 and
  // 41 placements reads "3 1950 6 41" after the marker.
  return PlainReply(200, std::string(marker) + " " + std::to_string(row.rank) + " " +
                             std::to_string(row.entry.score) + " " + std::to_string(row.entry.level) + " " +
                             std::to_string(row.entry.placements) + "\n");
}

// Gives -1 for anything but a hex digit, so that PercentDecode can tell a bad escape from the
// digit 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; "+" stays a plus, as in the score submissions.
bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, while "%4" is
    // refused before text[i + 2] is read.
    if (i + 2 >= text.size()) return false;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    // "%E9" gives 14 * 16 + 9 = 233, one Latin-1 byte. The two digits are skipped next and the
    // loop's own step passes the percent sign.
    out->push_back(char(high * 16 + low));
    i += 2;
  }
  return true;
}

// The value of key in a query ("k=v&k=v"), percent-decoded: 1 found, 0 not
// there, -1 given twice, malformed or badly escaped.
int QueryValue(const std::string& query, const char* key, std::string* value) {
  int found = 0;
  size_t start = 0;
  while (start < query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    // After the last pair this lies one past the query's end, which ends the loop.
    start = end + 1;
    if (pair.empty()) continue;
    const size_t equals = pair.find('=');
    // A pair without "=" fails the whole query, even if its key is not the one looked for.
    if (equals == std::string::npos) return -1;
    // Keys are compared as sent, without decoding, so "n%61me=x" counts as an unknown key and is
    // passed over. Values of unknown keys are not checked for bad escapes either.
    if (pair.compare(0, equals, key) != 0 || equals != std::strlen(key)) continue;
    // A second pair with the key fails even when both values are equal. After -1 the value may
    // hold the first one or a part of a decoded text, so callers must not use it.
    if (found != 0 || !PercentDecode(pair.substr(equals + 1), value)) return -1;
    found = 1;
  }
  return found;
}

std::string Seconds(int64_t seconds) { return std::to_string(seconds) + " s"; }

}  // namespace

bool IsDailyPath(const std::string& path) {
  const std::string table = DAILY_TABLE_PATH;  // "/daily/"
  // Without its last slash the prefix has to match the whole path, so "/daily" is taken but
  // "/dailyx" is not.
  return path == table.substr(0, table.size() - 1) || path.compare(0, table.size(), table) == 0;
}

// The entry's path lies under the table's prefix too, so IsDailyPath alone does not tell them
// apart. ServeDailyTable would read "entry" as a malformed day and answer 400.
bool IsDailyEntryPath(const std::string& path) { return path == DAILY_ENTRY_PATH; }

bool ParseDailyQuery(const std::string& query, std::string* name, std::string* reason) {
  switch (QueryValue(query, "name", name)) {
    case 1:
      break;
    case 0:
      *reason = "field name missing";
      return false;
    default:
      *reason = "malformed query: the name given twice or badly escaped";
      return false;
  }
  if (name->empty() || name->size() > SCORED_DAILY_NAME_MAX) {
    *reason = "bad name: 1 to " + std::to_string(SCORED_DAILY_NAME_MAX) + " bytes";
    return false;
  }
  // The bytes have to be unsigned here: as a signed char, 0xE9 would be negative and count as
  // below 0x20. The second range is DEL and the upper control codes of Latin-1; letters from 0xC0
  // on pass.
  for (unsigned char c : *name)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      *reason = "bad name: control characters";
      return false;
    }
  return true;
}

// The one now passed in serves the day's window, the play time bound and the stored time of
// receipt, so they cannot disagree within a request.
ScoreReply ServeDailyEntry(const std::string& query, const std::string& body, int64_t now, int64_t graceSeconds,
                           ScoreStore& store) {
  std::string name, reason;
  if (!ParseDailyQuery(query, &name, &reason)) return Refused(400, reason);
  if (body.size() > SCORED_REPLAY_MAX)
    return Refused(413, "the replay is over the limit of " + std::to_string(SCORED_REPLAY_MAX) + " bytes");
  if (body.empty()) return Refused(400, "no replay in the request body");
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  // The same limits go to the opening, the inspection and the play.
  const ReplayLimits limits = VerifyLimits();
  char why[REPLAY_REASON_CAPACITY];
  ReplayReader header;
  if (!ReplayReaderOpen(header, bytes, body.size(), limits.maxBytes, why, sizeof why))
    return Refused(400, std::string("not a replay: ") + why);
  // A date of 0 marks a game that is not a day's game. Its seed's origin only picks the wording of
  // the refusal.
  if (header.dailyDate == 0)
    return Refused(403, header.seededByToken ? "a game of a seed this server issued, not the day's game: it is shared "
                                               "as a high score"
                                             : "not the day's game: its start clock seeded it");

  const uint32_t day = header.dailyDate;
  const std::string date = DailyDayText(day);
  // The name's one try of the day: the same replay again is a resend (told
  // its rank even once the day is over), any other a practice game.
  StoredDaily taken;
  std::string kept;
  // This lookup has to come before the day's window is checked, or a resend after the day's end
  // would be refused instead of told its rank.
  switch (store.FindDaily(day, name, &taken, &kept)) {
    case LOOKUP_FOUND:
      if (kept == body) return Ranked(SCORE_MARKER_KNOWN, taken);
      return Refused(409, "a practice game: this name's try of " + date + " is taken (rank " +
                              std::to_string(taken.rank) + ", score " + std::to_string(taken.entry.score) + ")");
    case LOOKUP_MISSING:
      break;
    case LOOKUP_FAILED:
      return Unavailable();
  }

  // The day, by the server's clock.
  const int64_t start = DailyDayStart(day);
  if (now < start)
    return Refused(403, "the day " + date + " has not begun on this server's clock (UTC), which says " +
                            DailyDayText(DailyDayOf(now)));
  // The end is exclusive: with a grace of 3600 the last second taken is start + 89999, and start +
  // 90000 is refused.
  if (now >= start + 86400 + graceSeconds)
    return Refused(403, "the day " + date + " is over: its entries were taken until " + Seconds(graceSeconds) +
                            " after its end (UTC); today is " + DailyDayText(DailyDayOf(now)));

  ReplayInfo info;
  if (!ReplayInspect(bytes, body.size(), limits, &info, why, sizeof why))
    return Refused(400, std::string("not a replay: ") + why);
  // The end record is consulted only once the replay is known to be whole.
  if (!info.whole) return Refused(400, "the replay has no end: its game is not finished");
  if (info.end.mode != 0) return Refused(400, "the replay ends with a saved game, not a finished one");
  // Both clocks count whole seconds, and run a little apart.
  const int64_t since = now - start;
  // The bound is in milliseconds. With a slack of 1 and 600 seconds since the day began, a game of
  // 600500 ms passes, as the bound is 601000. This stands before the play, so an impossible length
  // is refused without the cost of playing.
  if (int64_t(info.milliseconds) > (since + SCORED_SEED_CLOCK_SLACK) * 1000)
    return Refused(403, "its game has " + Seconds(info.milliseconds / 1000) + " of play, more than the " +
                            Seconds(since) + " since its day began (00:00 UTC)");

  ReplayResult result;
  if (!ReplayPlay(bytes, body.size(), limits, &result, why, sizeof why))
    return Refused(400, std::string("the replay does not play back: ") + why);
  // The window was checked for the header's day and the entry is stored under it, so the played
  // game must be of that same day.
  if (result.dailyDate != day || result.mode != 0)
    return Refused(400, "the replay's game is not the finished game of " + date + " its header names");

  // One game, one entry: its kind, score, level, placements and the digest
  // of how it ended name it (replay_check.h).
  char game[96];
  // A game on 2027-03-14 with score 1950, level 6 and 41 placements gives
  // "daily-20270314-1950-6-41-" and eight hex digits. The name is left out, so the same game sent
  // under two names gives the same text, which lets the store answer STORE_TAKEN.
  std::snprintf(game, sizeof game, "daily-%08u-%d-%d-%d-%08x", unsigned(day), int(result.score), int(result.level),
                int(result.placements), unsigned(info.end.digest));
  DailyRecord entry;
  entry.day = day;
  entry.name = name;
  entry.score = result.score;
  entry.level = result.level;
  entry.placements = result.placements;
  entry.received = now;
  // The store has the last word: the lookup above ran before the play, and another request may
  // have stored an entry since.
  switch (store.AddDaily(entry, game, body)) {
    case STORE_ADDED:
      break;
    case STORE_KNOWN:  // another request of the name was taken meanwhile
      if (store.FindDaily(day, name, &taken, &kept) != LOOKUP_FOUND) return Unavailable();
      if (kept == body) return Ranked(SCORE_MARKER_KNOWN, taken);
      return Refused(409, "a practice game: this name's try of " + date + " is taken (rank " +
                              std::to_string(taken.rank) + ", score " + std::to_string(taken.entry.score) + ")");
    case STORE_TAKEN:
      return Refused(409, "this game is another name's entry of " + date + " already");
    case STORE_FAILED:
      return Unavailable();
  }
  StoredDaily added;
  // The rank is known only from the stored row. If this read fails the entry stays stored despite
  // the 503, and sending the same replay again finds it and gets the reply for a known entry.
  if (store.FindDaily(day, name, &added, nullptr) != LOOKUP_FOUND) return Unavailable();
  // The joined string is a temporary that lives until Ranked has returned, so its c_str() stays
  // valid for the call.
  return Ranked((std::string(SCORE_MARKER_OK) + " " + SCORE_MARKER_VERIFIED).c_str(), added);
}

ScoreReply ServeDailyTable(const std::string& path, const std::string& query, int64_t now, ScoreStore& store) {
  const uint32_t today = DailyDayOf(now);
  std::string format;
  const int given = QueryValue(query, "format", &format);
  // An empty "format=" is refused as well, and so is a format given twice.
  if (given < 0 || (given == 1 && format != "json" && format != "html"))
    return Refused(400, "bad query: format=json for the JSON table, format=html or none for the page");
  const bool json = given == 1 && format == "json";

  uint32_t day = today;
  const size_t prefix = std::strlen(DAILY_TABLE_PATH);
  // The path must have passed IsDailyPath, as its prefix is cut off by length and not compared
  // again. "/daily" and "/daily/" are not longer than the prefix and keep today.
  if (path.size() > prefix) {
    switch (ParseDailyDay(path.substr(prefix), &day)) {
      case DAY_PARSED:
        break;
      case DAY_MALFORMED:
        return Refused(400, "not a day: the table of a day is at " + std::string(DAILY_TABLE_PATH) + "YYYY-MM-DD");
      case DAY_UNKNOWN:
        return Refused(404, "no day's game on that day: the days run from 2000-01-01 to 2199-12-31");
    }
    // Days as YYYYMMDD numbers sort like dates: 20270301 is greater than 20270228.
    if (day > today)
      return Refused(404, "the day " + DailyDayText(day) + " has not begun on this server's clock (UTC)");
  }
  return json ? RenderDailyJson(store, day) : RenderDailyPage(store, day, today);
}
