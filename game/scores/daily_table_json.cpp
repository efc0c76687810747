/*
 * Checks a day's score table in JSON and turns its entries into rows for the daily screen. The
 * readers share one cursor by reference: each moves it past what it accepts and returns false at
 * the first thing it does not, with no way back, so a false has to end the whole read.
 * DailyTableJsonRead walks the outer object and hands each entry to ReadEntry, while SkipValue
 * passes over keys nobody asks for. Rows gather in a buffer of their own and reach the caller only
 * once the text has passed to its last byte.
 */
#include "game/scores/daily_table_json.h"

#include "engine/core/calendar.h"
#include "game/rules/game_state.h"
#include "protocol/daily_entry.h"

namespace {

// A cursor over the text; every step checks the end, so no read passes it.
struct Reader {
  const char* at;
  const char* end;
};

void SkipSpaces(Reader& r) {
  while (r.at < r.end && (*r.at == ' ' || *r.at == '\t' || *r.at == '\n' || *r.at == '\r')) ++r.at;
}

// A miss consumes only the spaces, so the call also serves as a question: is there a comma, or
// does the container close here?
bool Take(Reader& r, char c) {
  SkipSpaces(r);
  if (r.at >= r.end || *r.at != c) return false;
  ++r.at;
  return true;
}

int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// One UTF-8 sequence at r.at (its first byte taken already as lead): the
// code point, or -1 for a malformed one.
int32_t Utf8Rest(Reader& r, uint8_t lead) {
  int more;
  int32_t cp;
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass 0x10FFFF, so neither is
  // accepted as a lead. Example: C3 A9 keeps 3 from the lead, then (3 << 6) | 0x29 = 233.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    cp = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 0; i < more; ++i) {
    if (r.at >= r.end || (uint8_t(*r.at) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (uint8_t(*r.at++) & 0x3F);
  }
  // Overlong forms and surrogates are not UTF-8.
  if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return -1;
  return cp;
}

// A JSON string; its text in Latin-1 into out (capacity bytes, terminated,
// cut; out may be null to pass it over).
bool ReadString(Reader& r, char* out, size_t capacity) {
  if (!Take(r, '"')) return false;
  // n stays below capacity, which leaves room for the terminator; characters past that are still
  // checked but dropped. Control characters are stored as '?', so an escaped zero cannot end the
  // text early for KeyIs.
  size_t n = 0;
  auto put = [&](int32_t cp) {
    if (out && n + 1 < capacity) out[n++] = char(cp < 32 || cp > 255 ? '?' : cp);
  };
  while (true) {
    if (r.at >= r.end) return false;
    const uint8_t c = uint8_t(*r.at++);
    if (c == '"') break;
    // JSON allows control characters in a string only as escapes.
    if (c < 32) return false;
    if (c == '\\') {
      if (r.at >= r.end) return false;
      const char e = *r.at++;
      int32_t cp;
      switch (e) {
        case '"': cp = '"'; break;
        case '\\': cp = '\\'; break;
        case '/': cp = '/'; break;
        case 'b': cp = 8; break;
        case 'f': cp = 12; break;
        case 'n': cp = 10; break;
        case 'r': cp = 13; break;
        case 't': cp = 9; break;
        case 'u': {
          // Checked once for all four digits, since the loop below reads without looking at the
          // end. Example: 00e9 gives 14 * 16 + 9 = 233.
          if (r.end - r.at < 4) return false;
          cp = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(*r.at++);
            if (d < 0) return false;
            cp = cp * 16 + d;
          }
          // Either half of a surrogate pair stands for a character the
          // font has not; the pair's second half is passed over as such.
          break;
        }
        default:
          return false;
      }
      put(cp);
    } else if (c < 0x80) {
      put(c);
    } else {
      const int32_t cp = Utf8Rest(r, c);
      if (cp < 0) return false;
      put(cp);
    }
  }
  if (out && capacity > 0) out[n] = 0;
  return true;
}

// A JSON number that is an integer within low..high (no fraction, no
// exponent, no leading zeros).
bool ReadInteger(Reader& r, int64_t low, int64_t high, int64_t* value) {
  SkipSpaces(r);
  bool negative = false;
  if (r.at < r.end && *r.at == '-') {
    negative = true;
    ++r.at;
  }
  if (r.at >= r.end || *r.at < '0' || *r.at > '9') return false;
  // A lone 0 passes, 07 does not.
  if (*r.at == '0' && r.end - r.at > 1 && r.at[1] >= '0' && r.at[1] <= '9') return false;
  int64_t n = 0;
  // Twelve digits at most keep n below 10^12, so it cannot overflow before the range is checked.
  int digits = 0;
  for (; r.at < r.end && *r.at >= '0' && *r.at <= '9'; ++r.at)
    if (++digits > 12) return false;
    else n = n * 10 + (*r.at - '0');
  if (r.at < r.end && (*r.at == '.' || *r.at == 'e' || *r.at == 'E')) return false;
  if (negative) n = -n;
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

// Does not look at what follows the word: "truex" passes here and fails at the caller's next Take,
// which wants a comma or a closing bracket.
bool ReadWord(Reader& r, const char* word) {
  SkipSpaces(r);
  for (; *word; ++word, ++r.at)
    if (r.at >= r.end || *r.at != *word) return false;
  return true;
}

// Any JSON value, passed over; depth counts the containers around it.
bool SkipValue(Reader& r, int depth) {
  // Bounds the recursion, and with it the stack, whatever the text nests. The count starts at 1
  // for a value in the outer object and at 3 for one in an entry: outer object, entries array,
  // entry.
  if (depth > DAILY_TABLE_JSON_DEPTH) return false;
  SkipSpaces(r);
  if (r.at >= r.end) return false;
  const char c = *r.at;
  if (c == '"') return ReadString(r, nullptr, 0);
  if (c == 't') return ReadWord(r, "true");
  if (c == 'f') return ReadWord(r, "false");
  if (c == 'n') return ReadWord(r, "null");
  if (c == '{' || c == '[') {
    const bool object = c == '{';
    ++r.at;
    // An empty container has to be settled here, because the loop demands a value first; for the
    // same reason a comma before the closing bracket is refused.
    if (Take(r, object ? '}' : ']')) return true;
    do {
      if (object && (!ReadString(r, nullptr, 0) || !Take(r, ':'))) return false;
      if (!SkipValue(r, depth + 1)) return false;
    } while (Take(r, ','));
    return Take(r, object ? '}' : ']');
  }
  // A number: an optional sign, digits, a fraction, an exponent.
  if (c == '-') ++r.at;
  const char* digits = r.at;
  while (r.at < r.end && *r.at >= '0' && *r.at <= '9') ++r.at;
  if (r.at == digits) return false;
  if (r.at < r.end && *r.at == '.') {
    const char* fraction = ++r.at;
    while (r.at < r.end && *r.at >= '0' && *r.at <= '9') ++r.at;
    if (r.at == fraction) return false;
  }
  if (r.at < r.end && (*r.at == 'e' || *r.at == 'E')) {
    ++r.at;
    if (r.at < r.end && (*r.at == '+' || *r.at == '-')) ++r.at;
    const char* exponent = r.at;
    while (r.at < r.end && *r.at >= '0' && *r.at <= '9') ++r.at;
    if (r.at == exponent) return false;
  }
  return true;
}

// True only when both texts end together, so "ranks" is not "rank".
bool KeyIs(const char* key, const char* name) {
  for (; *key && *key == *name; ++key, ++name) {
  }
  return *key == 0 && *name == 0;
}

// One entry: its rank, name, score and level (placements and other keys
// passed over), each once.
bool ReadEntry(Reader& r, DailyOnlineRow* row, int64_t* rank) {
  if (!Take(r, '{')) return false;
  bool haveRank = false, haveName = false, haveScore = false, haveLevel = false;
  // Filled apart from *row, which stays as it was if the entry turns out bad or incomplete.
  DailyOnlineRow read = {};
  if (!Take(r, '}')) {
    do {
      // A longer key is cut to 15 characters, still longer than any name compared with it, so
      // cutting cannot make a false match.
      char key[16];
      if (!ReadString(r, key, sizeof key) || !Take(r, ':')) return false;
      int64_t n = 0;
      if (KeyIs(key, "rank")) {
        if (haveRank || !ReadInteger(r, 1, DAILY_TABLE_ROWS_MAX, rank)) return false;
        haveRank = true;
      } else if (KeyIs(key, "name")) {
        if (haveName || !ReadString(r, read.name, sizeof read.name)) return false;
        haveName = true;
      } else if (KeyIs(key, "score")) {
        if (haveScore || !ReadInteger(r, 0, INT32_MAX, &n)) return false;
        read.score = int32_t(n);
        haveScore = true;
      } else if (KeyIs(key, "level")) {
        if (haveLevel || !ReadInteger(r, LEVEL_FIRST, LEVEL_LAST, &n)) return false;
        read.level = int16_t(n);
        haveLevel = true;
      } else if (!SkipValue(r, 3)) {
        return false;
      }
    } while (Take(r, ','));
    if (!Take(r, '}')) return false;
  }
  if (!haveRank || !haveName || !haveScore || !haveLevel) return false;
  *row = read;
  return true;
}

}  // namespace

// On false, rows and *count are untouched. On true, *count is the smaller of the entries read and
// capacity, which may be 0 with rows null.
bool DailyTableJsonRead(const char* text, size_t length, uint32_t date, DailyOnlineRow* rows, int capacity,
                        int* count) {
  char wanted[11];
  if (!text || !count || length > DAILY_TABLE_JSON_BYTES || capacity < 0 || (capacity > 0 && !rows) ||
      !CalendarDayText(date, wanted, sizeof wanted))
    return false;
  Reader r = {text, text + length};
  // Shared by all calls, so two must not overlap.
  static DailyOnlineRow read[DAILY_TABLE_ROWS_MAX];
  int entries = 0;
  bool haveDate = false, haveEntries = false;
  if (!Take(r, '{')) return false;
  if (!Take(r, '}')) {
    do {
      char key[16];
      if (!ReadString(r, key, sizeof key) || !Take(r, ':')) return false;
      if (KeyIs(key, "date")) {
        char day[16];
        if (haveDate || !ReadString(r, day, sizeof day) || !KeyIs(day, wanted)) return false;
        haveDate = true;
      } else if (KeyIs(key, "entries")) {
        if (haveEntries || !Take(r, '[')) return false;
        haveEntries = true;
        int64_t lastRank = 0;
        if (!Take(r, ']')) {
          do {
            int64_t rank = 0;
            // The full check comes first, so read[entries] stays inside the buffer; a longer table
            // is refused, not cut. Ranks may repeat for ties but not fall: 1, 2, 2, 4 passes, 1,
            // 3, 2 does not.
            if (entries == DAILY_TABLE_ROWS_MAX || !ReadEntry(r, &read[entries], &rank) || rank < lastRank)
              return false;
            lastRank = rank;
            ++entries;
          } while (Take(r, ','));
          if (!Take(r, ']')) return false;
        }
      } else if (!SkipValue(r, 1)) {
        return false;
      }
    } while (Take(r, ','));
    if (!Take(r, '}')) return false;
  }
  SkipSpaces(r);
  // Keys may come in either order, so whether both were there is known only now. Anything but
  // spaces after the object fails the read.
  if (r.at != r.end || !haveDate || !haveEntries) return false;
  const int kept = entries < capacity ? entries : capacity;
  for (int i = 0; i < kept; ++i) rows[i] = read[i];
  *count = kept;
  return true;
}
