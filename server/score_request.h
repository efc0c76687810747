// Request handling of the score server, without sockets: a request in, a
// reply out, so any HTTP front end can carry it. Every request is treated
// as hostile: fields are checked against fixed bounds before anything is
// stored, storage goes through the ScoreStore interface (parameterised SQL
// in the real one), replays are played again within fixed bounds
// (replay_check.h) and every text that reaches the page or the JSON list is
// escaped. Any number of threads may handle requests at once.
//
// A verified score is a game started from a seed this server issued
// (GET /seed), the one game of that seed, played again here to the
// entry's end at a person's pace. What each check of an upload costs is
// bounded (replay_check.h); the front end runs uploads on a pool of their
// own (check_pool.h), so the page and submissions never wait for one.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/daily_entry.h"
#include "server/score_reply.h"
#include "server/score_store.h"
#include "server/seed_token.h"

// Bounds of a request and of its fields, in bytes after percent-decoding.
constexpr size_t SCORED_TARGET_MAX = 4096;   // path and query
constexpr size_t SCORED_NAME_MAX = 20;       // what the game's name entry allows
constexpr size_t SCORED_NOTE_MAX = 255;      // the spare text (d2)
constexpr size_t SCORED_VERSION_MAX = 15;
constexpr size_t SCORED_PLATFORM_MAX = 31;
constexpr int32_t SCORED_ID_MAX = 32767;     // player ids run 1 .. 32767
constexpr int32_t SCORED_LEVEL_MAX = 100000;
constexpr int32_t SCORED_VALUE_MAX = 2147483646;  // below the empty marker

// What the server serves and how (its command line).
struct ScoredPolicy {
  bool verifiedOnly = false;  // the page and the JSON list show verified entries only
  SeedLimits seeds;           // how many seeds a client may ask for, how long one verifies
  int64_t dailyGraceSeconds = DAILY_GRACE_SECONDS;  // a day's entries are taken this long after it ends
};

struct ScoreRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as the request line carries them
  std::string body;    // bytes, as received
  int64_t now = 0;     // seconds since 1970: the time kept with what the request adds
  std::string client;  // who sent it: an address, or an IPv6 /64 (ClientKeyText), for the seed limits
};

// The health check's path.
constexpr const char* SCORED_HEALTH_PATH = "/health";

// Decodes a query ("k=v&k=v", values percent-encoded; "+" is a plain plus)
// and checks every field. On failure returns false with a short reason in
// *reason (ASCII, no marker) and leaves *record unspecified.
bool ParseScoreQuery(const std::string& query, ScoreRecord* record, std::string* reason);

// Serves one request:
// - GET /sendscores.php?QUERY: one line holding "[OK]" (stored), "[BAD_GOT]"
//   (already stored; followed by "[VERIFIED]" when its replay is verified)
//   or "[BAD]" and a reason;
// - GET /seed: a new seed token for the client, "[SEED] HEX SECONDS"
//   (protocol/score_check.h); 429 with "[BAD]", a reason and Retry-After
//   past the client's limits (policy.seeds);
// - POST /sendreplay.php?QUERY with the entry's replay as the body: "[OK]
//   [VERIFIED]" when the replay reproduces the stored entry of QUERY from
//   a seed this server issued, unexpired, whose one check it spends (the
//   game's play time no longer than the time since the seed's issue), and
//   is kept; "[BAD]" and a reason otherwise, storing nothing (with
//   "[VERIFIED]" after it when the entry is verified already);
// - GET /replay/ID.rpl: a verified entry's replay;
// - GET / (the page) and GET /scores.json (the same table as JSON);
// - POST /daily/entry?name=NAME with a replay of the day's game, GET
//   /daily and /daily/YYYY-MM-DD (?format=json): the day's tables
//   (daily_request.h);
// - GET /health: 200 "ok" when the store's database answers (Ping), 503
//   otherwise, for load balancers and service monitors.
// A store that fails gives 503 without a marker, so the game reports an
// error and the player retries later. Other methods get 405, other paths 404.
ScoreReply HandleScoreRequest(const ScoreRequest& request, ScoreStore& store, const ScoredPolicy& policy);

// True for the requests that play a replay (POST /sendreplay.php and
// POST /daily/entry): the
// ones a front end runs apart from the others.
bool ScoreRequestIsCheck(const ScoreRequest& request);
