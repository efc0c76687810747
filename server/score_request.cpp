/*
 * Turns one HTTP request into one ScoreReply: HandleScoreRequest splits the target into path and
 * query, and path and method choose the handler. Submissions and replay uploads both pass their
 * query through ParseScoreQuery, so an upload names its entry with the same fields that stored it.
 * Handlers keep nothing between calls; entries, seeds and replays live in the ScoreStore, whose
 * result codes they map to HTTP statuses. An upload depends on call order: the seed is claimed
 * before the game is played, and released only when the verified replay could not be kept.
 */
#include "server/score_request.h"

#include <cstring>

#include "protocol/score_check.h"
#include "server/daily_request.h"
#include "server/replay_check.h"
#include "server/score_page.h"
#include "server/seed_token.h"

namespace {

// Gives 0 to 15 for a hex digit of either case and -1 for any other character, which PercentDecode
// takes as a bad escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes %XX escapes: "a%2Fb" gives "a/b". A "+" stays a "+", not a space. On false, *out holds
// what was decoded up to the bad escape. The result may contain any byte, even NUL, so callers
// still have to check the characters.
bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%2F" passes with i + 2 = 2 below size 3, while "%2"
    // stops here, before a read past its end.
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
  // The bytes are read as unsigned: with a signed char, a Latin-1 letter such as 0xE9 would be
  // negative and fail the test against 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  return true;
}

// True for 1 to maximum characters out of ASCII letters, digits, ".", "_" and "-". Unlike
// IsPrintableText it refuses empty text.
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
  // Refuses an empty text and a lone "-". Ten digits are enough for -2147483648, and at most
  // 9999999999 can build up in value, so the int64_t never overflows and the range test below sees
  // the true number.
  if (i == text.size() || text.size() - i > 10) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return false;
  *out = int32_t(value);
  return true;
}

// One expected key of the query. seen is kept apart from value because a field may be given empty
// ("n="), which is not the same as missing.
struct Field {
  const char* key;
  bool seen;
  std::string value;
};

// Indexes into the fields table of ParseScoreQuery, so both must list the keys in the same order.
// A new key goes into both: an enumerator without its table row would leave a null key to compare
// with.
enum FieldIndex { F_G, F_S, F_N, F_L, F_T, F_P, F_X, F_I, F_X2, F_X3, F_D, F_D2, F_V, FIELD_COUNT };

ScoreReply PlainReply(int status, const std::string& body) {
  ScoreReply reply;
  reply.status = status;
  reply.contentType = "text/plain; charset=us-ascii";
  reply.body = body;
  return reply;
}

}  // namespace

// Fills *record from the query, or returns false with *reason set. Every key in the table must
// appear exactly once. The numbers are written straight into *record as they parse, so after false
// it may be partly filled and must not be used.
bool ParseScoreQuery(const std::string& query, ScoreRecord* record, std::string* reason) {
  Field fields[FIELD_COUNT] = {{"g", false, {}},  {"s", false, {}},  {"n", false, {}},  {"l", false, {}},
                               {"t", false, {}},  {"p", false, {}},  {"x", false, {}},  {"i", false, {}},
                               {"x2", false, {}}, {"x3", false, {}}, {"d", false, {}},  {"d2", false, {}},
                               {"v", false, {}}};
  size_t start = 0;
  // "<=" gives an empty last pair its turn: an empty query, or one ending in "&", yields a pair
  // without "=" and is refused as malformed.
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
    for (Field& f : fields) {
      if (key != f.key) continue;
      // A second value is refused rather than letting the first or last one win, so a query can be
      // read in one way only.
      if (f.seen) {
        *reason = "field " + key + " given twice";
        return false;
      }
      f.seen = true;
      // Decoding comes after the split at "&" and "=", so an escaped %26 or %3D inside a value
      // stays part of it. Keys are compared as sent, without decoding.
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
  // The bounds lie within int32_t, which makes the narrowing at the end of ParseNumber lossless.
  // Adding a numeric field takes one row here.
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
  // Name and note may be empty, only not too long or unprintable; platform and version go through
  // IsWord and need at least one character. The sizes count decoded bytes.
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
  for (const char* mode : SCORED_MODES) knownMode = knownMode || record->mode == mode;
  if (!knownMode) {
    *reason = "unknown game mode";
    return false;
  }
  // The check value covers id, level, score and extra alone, so a changed name, mode or minutes
  // does not show here. The cast is exact because the table above keeps check at 0 or more.
  if (uint32_t(record->check) != ScoreCheckValue(record->id, record->level, record->score, record->extra)) {
    *reason = "check value does not match";
    return false;
  }
  return true;
}

namespace {

// Reasons come from the checks and the replay player: printable ASCII on
// one line, and no brackets, so a reply line holds the one marker put in
// front of it.
std::string OneLine(const std::string& text) {
  // Replaces byte for byte, so the length stays the same: "bad [x]" followed by a newline becomes
  // "bad (x)" and a space.
  std::string out = text;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = ' ';
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  return out;
}

// "MARKER text\n", with "[VERIFIED]" after the marker when verified.
ScoreReply MarkerReply(int status, const char* marker, bool verified, const std::string& text) {
  std::string line = marker;
  if (verified) line += std::string(" ") + SCORE_MARKER_VERIFIED;
  return PlainReply(status, line + " " + OneLine(text) + "\n");
}

ScoreReply Unavailable() { return PlainReply(503, "score store unavailable, try again later\n"); }

// A 405 with the Allow header naming the methods served. marker picks the form: a marker line for
// the paths that answer with markers, plain text for the pages and downloads.
ScoreReply NotAllowed(const char* allow, bool marker) {
  ScoreReply reply = marker ? MarkerReply(405, SCORE_MARKER_BAD, false, std::string("only ") + allow + " is served")
                            : PlainReply(405, "only GET is served\n");
  reply.headers.emplace_back("Allow", allow);
  return reply;
}

ScoreReply ServeSubmission(const std::string& query, const ScoreRequest& request, ScoreStore& store) {
  ScoreRecord record;
  std::string reason;
  if (!ParseScoreQuery(query, &record, &reason)) return MarkerReply(400, SCORE_MARKER_BAD, false, reason);
  // Add decides in one step whether the entry is new. Looking first and adding afterwards would
  // let two equal requests both find nothing.
  switch (store.Add(record, request.now)) {
    case STORE_ADDED:
      return MarkerReply(200, SCORE_MARKER_OK, false, "score stored");
    case STORE_KNOWN: {
      StoredEntry entry;
      const LookupResult found = store.Find(record, &entry);
      if (found == LOOKUP_FAILED) return Unavailable();
      // An entry that Find no longer sees still gets the "already stored" answer, just without the
      // verified mark; only a failed lookup turns into a 503.
      const bool verified = found == LOOKUP_FOUND && entry.verified;
      return MarkerReply(200, SCORE_MARKER_KNOWN, verified,
                         verified ? "score already stored, its replay verified" : "score already stored");
    }
    case STORE_TAKEN:  // not an answer of Add
    case STORE_FAILED:
      break;
  }
  return Unavailable();
}

// A new seed for the client, within its limits.
ScoreReply ServeSeed(const ScoreRequest& request, ScoreStore& store, const ScoredPolicy& policy) {
  uint8_t token[SCORED_SEED_BYTES];
  if (!SeedTokenDraw(token)) return PlainReply(503, "no random numbers to draw a seed from, try again later\n");
  // The hex text is the token's form both in the store and in the reply, which reads: marker, hex,
  // seconds of validity.
  const std::string hex = SeedTokenHex(token);
  int64_t retryAfter = 0;
  switch (store.IssueSeed(hex, request.client, request.now, policy.seeds, &retryAfter)) {
    case SEED_ISSUED:
      return PlainReply(200, std::string(SCORE_MARKER_SEED) + " " + hex + " " +
                                 std::to_string(policy.seeds.validSeconds) + "\n");
    case SEED_LIMITED: {
      ScoreReply reply =
          MarkerReply(429, SCORE_MARKER_BAD, false,
                      "this address has all the seeds it may have for now (" +
                          std::to_string(policy.seeds.perMinute) + " a minute, " +
                          std::to_string(policy.seeds.perHour) + " an hour): the next in " +
                          std::to_string(retryAfter) + " s");
      // The same wait as in the text, in the header where HTTP clients look for it.
      reply.headers.emplace_back("Retry-After", std::to_string(retryAfter));
      return reply;
    }
    case SEED_FAILED:
      break;
  }
  return Unavailable();
}

ScoreReply Refused(int status, const std::string& reason) { return MarkerReply(status, SCORE_MARKER_BAD, false, reason); }

// The checks run from the cheapest: the query, the entry it names, the
// replay read without playing it (its seed, its claimed end), the seed as
// issued, then, once its one check is spent, the whole game played again.
// Every refusal before the seed is spent costs a read at most; the play
// costs at most the verifier's bound (replay_check.h).
ScoreReply ServeReplayUpload(const std::string& query, const ScoreRequest& request, ScoreStore& store,
                             const ScoredPolicy& policy) {
  ScoreRecord record;
  std::string reason;
  if (!ParseScoreQuery(query, &record, &reason)) return Refused(400, reason);
  StoredEntry entry;
  // The query must match a stored entry. From here on entry.id, the store's own number, names it
  // in AddReplay, not the id field of the query.
  switch (store.Find(record, &entry)) {
    case LOOKUP_FOUND:
      break;
    case LOOKUP_MISSING:
      return Refused(409, "no such entry on this server: its score must be shared first");
    case LOOKUP_FAILED:
      return Unavailable();
  }
  if (entry.verified) return MarkerReply(409, SCORE_MARKER_BAD, true, "the entry's replay is verified already");
  if (entry.earlierReplay)
    return Refused(409, "the entry keeps a replay verified before this server issued seeds: it stays unverified");
  if (request.body.size() > SCORED_REPLAY_MAX)
    return Refused(413, "the replay is over the limit of " + std::to_string(SCORED_REPLAY_MAX) + " bytes");
  const auto* bytes = reinterpret_cast<const uint8_t*>(request.body.data());
  EntryReplay claimed;
  // Fills claimed with the seed token and play time the replay states. Nothing has been played
  // yet, so these are claims; the same struct goes to PlayEntryReplay later.
  if (!ReadEntryReplay(record, bytes, request.body.size(), &claimed, &reason)) return Refused(422, reason);

  StoredSeed seed;
  switch (store.FindSeed(claimed.token, &seed)) {
    case LOOKUP_FOUND:
      break;
    case LOOKUP_MISSING:
      return Refused(422, "its seed was not issued by this server (or expired and was dropped)");
    case LOOKUP_FAILED:
      return Unavailable();
  }
  if (seed.checked)
    return Refused(409, "its seed was spent by an upload already: a seed's game is checked once");
  // Negative when the seed was issued by a clock ahead of this one. Such a seed passes the expiry
  // test, and the refusal text below shows 0 instead.
  const int64_t since = request.now - seed.issued;
  if (since > policy.seeds.validSeconds)
    return Refused(422, "its seed expired: issued " + std::to_string(since / 3600) + " hours ago, valid for " +
                            std::to_string(policy.seeds.validSeconds / 3600));
  // Both clocks count whole seconds: the game had at most since + 1 of
  // them, and a little for two clocks that run apart.
  const int64_t allowedMs = (since + SCORED_SEED_CLOCK_SLACK) * 1000;
  if (int64_t(claimed.playMs) > allowedMs)
    return Refused(422, "its game has " + std::to_string(claimed.playMs / 1000) +
                            " s of play, more than the " + std::to_string(since < 0 ? 0 : since) +
                            " s since its seed was issued");

  // The seed.checked test above is only a cheap early exit: two uploads can both pass it.
  // ClaimSeed settles the race, and just the one that gets STORE_ADDED goes on to play.
  switch (store.ClaimSeed(claimed.token, request.now)) {
    case STORE_ADDED:
      break;
    case STORE_KNOWN:  // another upload spent it meanwhile
      return Refused(409, "its seed was spent by an upload already: a seed's game is checked once");
    case STORE_TAKEN:
    case STORE_FAILED:
      return Unavailable();
  }
  std::string game;
  uint64_t playMs = 0;
  // A game that fails here leaves its seed spent, so the costly play cannot be repeated on the
  // same seed.
  if (!PlayEntryReplay(record, bytes, request.body.size(), claimed, &game, &playMs, &reason))
    return Refused(422, reason);
  // Only STORE_FAILED leaves the switch and gives the seed back. The other outcomes are final
  // answers and keep it spent.
  switch (store.AddReplay(entry.id, request.body, game, claimed.token, request.now)) {
    case STORE_ADDED:
      return MarkerReply(200, SCORE_MARKER_OK, true,
                         "replay verified: score " + std::to_string(record.score) + ", level " +
                             std::to_string(record.level) + ", minutes " + std::to_string(record.minutes));
    case STORE_KNOWN:  // another request verified it meanwhile
      return MarkerReply(409, SCORE_MARKER_BAD, true, "the entry's replay is verified already");
    case STORE_TAKEN:
      return Refused(409, "this game's replay verifies another entry already");
    case STORE_FAILED:
      break;
  }
  // The check passed and could not be kept: its seed may be checked again.
  store.ReleaseSeed(claimed.token);
  return Unavailable();
}

// "/replay/ID.rpl": ID in decimal without a leading zero, 1 to 18 digits.
bool ParseReplayPath(const std::string& path, int64_t* id) {
  const size_t prefix = std::strlen(SCORED_REPLAY_PREFIX), suffix = std::strlen(SCORED_REPLAY_SUFFIX);
  // The size test comes first: it keeps path.size() - suffix from wrapping below zero and ensures
  // at least one character between prefix and suffix, so digits[0] exists.
  if (path.size() <= prefix + suffix || path.compare(0, prefix, SCORED_REPLAY_PREFIX) != 0 ||
      path.compare(path.size() - suffix, suffix, SCORED_REPLAY_SUFFIX) != 0)
    return false;
  const std::string digits = path.substr(prefix, path.size() - prefix - suffix);
  // Eighteen digits stay below the int64_t maximum of about 9.2e18, so the sum cannot overflow.
  // Refusing a leading zero gives each id a single path and rules out id 0.
  if (digits.size() > 18 || digits[0] == '0') return false;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *id = value;
  return true;
}

ScoreReply ServeReplayDownload(int64_t id, ScoreStore& store) {
  ScoreReply reply;
  // The replay is read straight into the reply's body; type and headers are set only once it was
  // found.
  switch (store.Replay(id, &reply.body)) {
    case LOOKUP_FOUND:
      break;
    case LOOKUP_MISSING:
      return PlainReply(404, "no verified replay of that entry\n");
    case LOOKUP_FAILED:
      return Unavailable();
  }
  reply.contentType = "application/octet-stream";
  reply.headers.emplace_back("Content-Disposition",
                             "attachment; filename=\"yolkshaper-" + std::to_string(id) + SCORED_REPLAY_SUFFIX + "\"");
  return reply;
}

bool IsRead(const std::string& method) { return method == "GET" || method == "HEAD"; }

}  // namespace

ScoreReply HandleScoreRequest(const ScoreRequest& request, ScoreStore& store, const ScoredPolicy& policy) {
  const std::string& target = request.target;
  if (target.size() > SCORED_TARGET_MAX)
    return MarkerReply(414, SCORE_MARKER_BAD, false, "request too long");
  const size_t question = target.find('?');
  // Without a "?", question is npos and substr takes the whole target as the path.
  const std::string path = target.substr(0, question);
  const std::string query = question == std::string::npos ? std::string() : target.substr(question + 1);

  if (path == SCORE_REQUEST_PATH) {
    if (request.method != "GET") return NotAllowed("GET", true);
    return ServeSubmission(query, request, store);
  }
  if (path == SCORE_REPLAY_PATH) {
    if (request.method != "POST") return NotAllowed("POST", true);
    return ServeReplayUpload(query, request, store, policy);
  }
  if (path == SCORE_SEED_PATH) {
    if (request.method != "GET") return NotAllowed("GET", true);
    return ServeSeed(request, store, policy);
  }
  if (IsDailyPath(path)) {
    if (IsDailyEntryPath(path)) {
      if (request.method != "POST") return NotAllowed("POST", true);
      return ServeDailyEntry(query, request.body, request.now, policy.dailyGraceSeconds, store);
    }
    if (!IsRead(request.method)) return NotAllowed("GET, HEAD", true);
    return ServeDailyTable(path, query, request.now, store);
  }
  const bool page = path == "/" || path == "/index.html";
  const bool json = path == "/scores.json";
  const bool health = path == SCORED_HEALTH_PATH;
  int64_t replay = 0;
  const bool download = ParseReplayPath(path, &replay);
  // Unknown paths get their 404 before the method is looked at, so a POST to one is a 404 and not
  // a 405.
  if (!page && !json && !health && !download) return PlainReply(404, "not found\n");
  if (!IsRead(request.method)) return NotAllowed("GET, HEAD", false);
  // Ping attempts a write, so a database that can only be read reports as unavailable too.
  if (health) return store.Ping() ? PlainReply(200, "ok\n") : PlainReply(503, "database unavailable\n");
  if (download) return ServeReplayDownload(replay, store);
  return json ? RenderScoresJson(store, policy.verifiedOnly, policy.seeds)
              : RenderScoresPage(store, policy.verifiedOnly, policy.seeds);
}

// True for a POST to the replay upload or daily entry path, whatever its query or body. The path
// is cut at the first "?" as in HandleScoreRequest, so the two must change together; without a
// "?", the npos count compares the whole target.
bool ScoreRequestIsCheck(const ScoreRequest& request) {
  const std::string& target = request.target;
  return request.method == "POST" && (target.compare(0, target.find('?'), SCORE_REPLAY_PATH) == 0 ||
                                      target.compare(0, target.find('?'), DAILY_ENTRY_PATH) == 0);
}
