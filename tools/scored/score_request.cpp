/*
 * Turns a request's method and target into a reply, with storage reached only through the
 * ScoreStore passed in. HandleScoreRequest picks the path: a submission goes through
 * ParseScoreQuery, which splits, decodes and checks it, and reaches the store only if everything
 * passed; the root path leads to RenderScoresPage, which queries the store once per mode. Nothing
 * is kept between calls, so the store is the only shared state. Text is stored as raw Latin-1 and
 * escaped only when the page is built.
 */
#include "tools/scored/score_request.h"

#include <cstdio>
#include <cstring>

#include "game/scores/score_check.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns each "%" and its two hex digits into one byte: "%E9" gives 14 * 16 + 9 = 233. On failure
// out holds the part decoded so far.
bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%41" passes with i + 2 = 2 and size 3, while "%4" has
    // size 2 and is refused.
    if (i + 2 >= text.size()) return false;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out->push_back(char(high * 16 + low));
    i += 2;
  }
  return true;
}

// Latin-1 printable: no C0 or C1 controls, no DEL.
bool IsPrintableText(const std::string& text) {
  // The bytes are read as unsigned, since a signed char would make 0xE9 negative and fail it as a
  // control. Empty text passes.
  for (unsigned char c : text)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return true;
}

// Accepts 1 to maximum ASCII letters, digits, dots, underscores or hyphens; unlike IsPrintableText
// it refuses empty text.
bool IsWord(const std::string& text, size_t maximum) {
  if (text.empty() || text.size() > maximum) return false;
  for (unsigned char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
          c == '-'))
      return false;
  return true;
}

// Decimal with an optional "-", at most 10 digits, inside [low, high].
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int32_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Refuses empty text and a lone "-". Ten digits reach at most 9999999999, so the 64-bit sum
  // cannot overflow before the range check. Leading zeros count as digits too.
  if (i == text.size() || text.size() - i > 10) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  // The callers' bounds lie within 32 bits, so the narrowing below loses nothing. out is written
  // only on success.
  if (value < low || value > high) return false;
  *out = int32_t(value);
  return true;
}

// One expected query field: seen catches repeated and missing keys, and value holds the decoded
// text.
struct Field {
  const char* key;
  bool seen;
  std::string value;
};

// The order must match the fields table in ParseScoreQuery, which is indexed with these values.
enum FieldIndex { F_G, F_S, F_N, F_L, F_T, F_P, F_X, F_I, F_X2, F_X3, F_D, F_D2, F_V, FIELD_COUNT };

ScoreReply PlainReply(int status, const std::string& body) {
  ScoreReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = body;
  return reply;
}

void AppendNumber(std::string* out, int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, plus the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  out->append(text);
}

// Gives the UTC day whatever the server's time zone, so 86400 becomes "1970-01-02". A time that
// cannot be converted shows as "-".
std::string FormatDate(int64_t seconds) {
  time_t t = time_t(seconds);
  tm parts;
  char text[32];
  if (gmtime_r(&t, &parts) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &parts) == 0) return "-";
  return text;
}

}  // namespace

bool ParseScoreQuery(const std::string& query, ScoreRecord* record, std::string* reason) {
  Field fields[FIELD_COUNT] = {{"g", false, {}},  {"s", false, {}},  {"n", false, {}},  {"l", false, {}},
                               {"t", false, {}},  {"p", false, {}},  {"x", false, {}},  {"i", false, {}},
                               {"x2", false, {}}, {"x3", false, {}}, {"d", false, {}},  {"d2", false, {}},
                               {"v", false, {}}};
  size_t start = 0;
  // The "<=" lets an empty query, or the empty piece after a trailing "&", run through the loop
  // once and be refused for lacking "=". After the last pair start is size + 1, which ends it.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    std::string pair = query.substr(start, end - start);
    size_t equals = pair.find('=');
    if (equals == std::string::npos) {
      *reason = "malformed query";
      return false;
    }
    std::string key = pair.substr(0, equals);
    // Keys are compared as sent, without decoding. The reasons below name a key only after it
    // matched, so no request text gets into the reply.
    for (Field& f : fields) {
      if (key != f.key) continue;
      if (f.seen) {
        *reason = "field " + key + " given twice";
        return false;
      }
      f.seen = true;
      // Only the first "=" separates key from value; later ones belong to the value.
      if (!PercentDecode(pair.substr(equals + 1), &f.value)) {
        *reason = "bad percent escape in field " + key;
        return false;
      }
    }
    start = end + 1;  // unknown keys are passed over
  }
  for (const Field& f : fields) {
    if (!f.seen) {
      *reason = std::string("field ") + f.key + " missing";
      return false;
    }
  }

  struct NumberField {
    FieldIndex index;
    int64_t low, high;
    int32_t* out;
  };
  // Each row gives a field's inclusive bounds and where its number goes. Values are written as
  // they pass, so a later refusal leaves the record partly filled.
  const NumberField numbers[] = {
      {F_S, 0, SCORED_VALUE_MAX, &record->score},
      {F_L, 1, SCORED_LEVEL_MAX, &record->level},
      {F_T, INT32_MIN, INT32_MAX, &record->extra},
      {F_X, 0, SCORE_CHECK_MODULUS - 1, &record->check},
      {F_I, 1, SCORED_ID_MAX, &record->id},
      {F_X2, INT32_MIN, INT32_MAX, &record->spare},
      {F_X3, 0, SCORED_VALUE_MAX, &record->minutes},
  };
  for (const NumberField& n : numbers) {
    if (!ParseNumber(fields[n.index].value, n.low, n.high, n.out)) {
      *reason = std::string("field ") + fields[n.index].key + " out of range";
      return false;
    }
  }

  record->game = fields[F_G].value;
  record->name = fields[F_N].value;
  record->platform = fields[F_P].value;
  record->mode = fields[F_D].value;
  record->note = fields[F_D2].value;
  record->version = fields[F_V].value;
  if (record->game != SCORED_GAME) {
    *reason = "unknown game";
    return false;
  }
  // The length is counted after decoding, so "%E9" is one byte. An empty name is accepted.
  if (record->name.size() > SCORED_NAME_MAX || !IsPrintableText(record->name)) {
    *reason = "bad name";
    return false;
  }
  if (record->note.size() > SCORED_NOTE_MAX || !IsPrintableText(record->note)) {
    *reason = "bad field d2";
    return false;
  }
  if (!IsWord(record->platform, SCORED_PLATFORM_MAX)) {
    *reason = "bad platform";
    return false;
  }
  if (!IsWord(record->version, SCORED_VERSION_MAX)) {
    *reason = "bad version";
    return false;
  }
  bool knownMode = false;
  // The match is exact, so "easy" is refused. The page queries these same strings, so an accepted
  // mode always has a section there.
  for (const char* mode : SCORED_MODES) knownMode = knownMode || record->mode == mode;
  if (!knownMode) {
    *reason = "unknown game mode";
    return false;
  }
  // The range check above kept check from being negative, so the cast to unsigned cannot change
  // its value.
  if (uint32_t(record->check) != ScoreCheckValue(record->id, record->level, record->score, record->extra)) {
    *reason = "check value does not match";
    return false;
  }
  return true;
}

ScoreReply HandleScoreRequest(const std::string& method, const std::string& target, ScoreStore& store,
                              int64_t now) {
  // The length is tested before the target is copied or split.
  if (target.size() > SCORED_TARGET_MAX) return PlainReply(414, std::string(SCORE_MARKER_BAD) + " request too long\n");
  size_t question = target.find('?');
  // Without a "?" the position is npos, and substr then returns the whole target.
  std::string path = target.substr(0, question);
  std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);

  if (path == SCORE_REQUEST_PATH) {
    if (method != "GET") return PlainReply(405, std::string(SCORE_MARKER_BAD) + " only GET is served\n");
    ScoreRecord record;
    std::string reason;
    if (!ParseScoreQuery(query, &record, &reason))
      return PlainReply(400, std::string(SCORE_MARKER_BAD) + " " + reason + "\n");
    // Every enumerator has its case and there is no default, so compilers can warn when a new
    // result is left out. STORE_FAILED falls out to the 503 below.
    switch (store.Add(record, now)) {
      case STORE_ADDED:
        return PlainReply(200, std::string(SCORE_MARKER_OK) + " score stored\n");
      case STORE_KNOWN:
        return PlainReply(200, std::string(SCORE_MARKER_KNOWN) + " score already stored\n");
      case STORE_FAILED:
        break;
    }
    return PlainReply(503, "score store unavailable, try again later\n");
  }
  // The query was cut off above, so "/?a=b" shows the page too. HEAD gets the same reply as GET,
  // body included.
  if (path == "/" || path == "/index.html") {
    if (method != "GET" && method != "HEAD") return PlainReply(405, "only GET is served\n");
    return RenderScoresPage(store);
  }
  return PlainReply(404, "not found\n");
}

std::string HtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // A Latin-1 byte equals its Unicode code point, so 0xE9 becomes "&#233;".
        if (c >= 0x80) {
          out += "&#";
          AppendNumber(&out, c);
          out += ';';
        } else if (c < 0x20 || c == 0x7F) {
          // HTML does not allow most control characters even as references, so the replacement
          // character stands in for them.
          out += "&#xFFFD;";
        } else {
          out += char(c);
        }
    }
  }
  return out;
}

ScoreReply RenderScoresPage(ScoreStore& store) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Yolkshaper Online High Scores</title>\n<style>\n"
      "body{margin:0;padding:2em 1em;background:#14281a;color:#f2efe0;"
      "font-family:\"DejaVu Sans\",Verdana,sans-serif}\n"
      "h1{text-align:center;color:#f6d84a;font-weight:normal;letter-spacing:.05em}\n"
      ".modes{display:flex;flex-wrap:wrap;gap:1.5em;justify-content:center}\n"
      "section{background:#1f3d26;border:2px solid #d4d428;border-radius:12px;padding:1em 1.5em;min-width:20em}\n"
      "h2{margin:.2em 0 .6em;color:#f6d84a;font-weight:normal}\n"
      "table{border-collapse:collapse;width:100%}\n"
      "th{text-align:left;border-bottom:2px solid #d4d428;padding:.3em .6em;font-weight:normal;color:#d4d428}\n"
      "td{padding:.25em .6em}\ntr:nth-child(even) td{background:#24472c}\n"
      "td.n{text-align:right;font-variant-numeric:tabular-nums}\n"
      "p.empty{color:#a8b8a0;font-style:italic}\n"
      "</style>\n</head>\n<body>\n<h1>Yolkshaper Online High Scores</h1>\n<div class=\"modes\">\n";
  for (const char* mode : SCORED_MODES) {
    std::vector<StoredScore> rows;
    // One failed read discards the page built so far, so a store error is never shown as an empty
    // or shortened table.
    if (!store.Best(mode, SCORED_PAGE_ROWS, &rows))
      return PlainReply(503, "score store unavailable, try again later\n");
    page += "<section>\n<h2>";
    // Mode names are constants from SCORED_MODES and go in unescaped.
    page += mode;
    page += "</h2>\n";
    if (rows.empty()) {
      page += "<p class=\"empty\">No scores yet.</p>\n</section>\n";
      continue;
    }
    page += "<table>\n<tr><th>#</th><th>Name</th><th>Score</th><th>Level</th><th>Date</th></tr>\n";
    // Ranks are plain positions starting again at 1 for each mode; equal scores get different
    // ranks.
    int rank = 1;
    for (const StoredScore& row : rows) {
      page += "<tr><td class=\"n\">";
      AppendNumber(&page, rank++);
      page += "</td><td>";
      // The name is the only text here that came from a request; the other cells are numbers and a
      // date made by this code.
      page += HtmlEscape(row.name);
      page += "</td><td class=\"n\">";
      AppendNumber(&page, row.score);
      page += "</td><td class=\"n\">";
      AppendNumber(&page, row.level);
      page += "</td><td>";
      page += FormatDate(row.received);
      page += "</td></tr>\n";
    }
    page += "</table>\n</section>\n";
  }
  page += "</div>\n</body>\n</html>\n";
  // The status keeps its default of 200.
  ScoreReply reply;
  reply.contentType = "text/html; charset=utf-8";
  reply.body = page;
  return reply;
}
