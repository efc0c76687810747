// The seeds the score server issues: a token of 128 random bits for each
// game that is to be verified, so the player cannot choose the game's
// numbers, and how many one client may ask for. The token is drawn from
// the system's secure source; its 32 hex digits are what the store keeps
// and the replay header carries (as bytes).
#pragma once

#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>

#include "game/rules/random.h"
#include "protocol/score_check.h"

constexpr int SCORED_SEED_BYTES = SCORE_SEED_BYTES;
static_assert(SCORED_SEED_BYTES == RANDOM_TOKEN_BYTES, "the token the rules seed a game from");
constexpr size_t SCORED_SEED_HEX = 2 * SCORED_SEED_BYTES;

// How many seeds one client (an address, or an IPv6 /64) may have issued:
// at most perMinute in any 60 s and perHour in any 3600 s (0: no cap in
// that window), and for how long a seed verifies a game (from its issue).
//
// A person starts a game every few minutes, a few in a row after bad
// starts: 4 a minute and 30 an hour leave room for that. A program that
// searches seeds for a lucky game plays each one it is issued in memory
// and keeps the best, so the caps are what it can try: 30 games an hour
// instead of every start. A seed stays good for 48 hours, for a game
// played tonight and shared at the next run tomorrow; a saved game must be
// finished and shared within them. Its one check is spent by the first
// upload that reaches playing it (seed_token.h's users: score_request.h).
constexpr int SCORED_SEEDS_PER_MINUTE_DEFAULT = 4;
constexpr int SCORED_SEEDS_PER_HOUR_DEFAULT = 30;
constexpr int SCORED_SEED_HOURS_DEFAULT = 48;
constexpr int SCORED_SEED_HOURS_MAX = 8760;  // a year
struct SeedLimits {
  int perMinute = SCORED_SEEDS_PER_MINUTE_DEFAULT;
  int perHour = SCORED_SEEDS_PER_HOUR_DEFAULT;
  int64_t validSeconds = int64_t(SCORED_SEED_HOURS_DEFAULT) * 3600;
};
// Seeds that verified nothing are dropped once past their validity (and
// the hour the limits count), by a store at most once in this many seconds.
constexpr int64_t SCORED_SEED_PURGE_EVERY = 60;

// What a store counts of one client's seeds: those issued in the 3600 s
// and in the 60 s before now, and the oldest of each (seconds since 1970;
// 0 when there is none).
struct SeedWindows {
  int64_t lastHour = 0, lastMinute = 0;
  int64_t oldestOfHour = 0, oldestOfMinute = 0;
};
// True when one more seed keeps within limits; otherwise false with the
// seconds until one does in *retryAfter (at least 1).
inline bool SeedWindowsAllow(const SeedWindows& w, int64_t now, const SeedLimits& limits, int64_t* retryAfter) {
  int64_t wait = 0;
  if (limits.perMinute > 0 && w.lastMinute >= limits.perMinute) wait = w.oldestOfMinute + 60 - now;
  if (limits.perHour > 0 && w.lastHour >= limits.perHour && w.oldestOfHour + 3600 - now > wait)
    wait = w.oldestOfHour + 3600 - now;
  const bool limited = (limits.perMinute > 0 && w.lastMinute >= limits.perMinute) ||
                       (limits.perHour > 0 && w.lastHour >= limits.perHour);
  if (limited) *retryAfter = wait < 1 ? 1 : wait;
  return !limited;
}
// Seeds issued before this time that verified nothing may be dropped.
inline int64_t SeedPurgeBefore(int64_t now, const SeedLimits& limits) {
  return now - (limits.validSeconds > 3600 ? limits.validSeconds : 3600);
}

// The clients a store found past their limits and until when, so that
// their next requests are refused without asking the database: the
// windows only fill until then (seeds are issued by no one to them), so
// the answer is the database's. Safe from any thread; holds at most
// SCORED_SEED_REFUSALS_MAX clients (the oldest answers are dropped first,
// then all: it is only a shortcut).
constexpr size_t SCORED_SEED_REFUSALS_MAX = 65536;
class SeedRefusals {
 public:
  // True, with the seconds to wait, while client is known to be limited.
  bool Limited(const std::string& client, int64_t now, int64_t* retryAfter) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto at = until_.find(client);
    if (at == until_.end() || at->second <= now) return false;
    *retryAfter = at->second - now;
    return true;
  }
  // client is limited until now + retryAfter.
  void Note(const std::string& client, int64_t now, int64_t retryAfter) {
    std::lock_guard<std::mutex> hold(lock_);
    if (until_.size() >= SCORED_SEED_REFUSALS_MAX) {
      for (auto at = until_.begin(); at != until_.end();) at = at->second <= now ? until_.erase(at) : std::next(at);
      if (until_.size() >= SCORED_SEED_REFUSALS_MAX) until_.clear();
    }
    until_[client] = now + retryAfter;
  }

 private:
  std::mutex lock_;
  std::unordered_map<std::string, int64_t> until_;
};

// Seconds of slack when a game's play time is set against the whole
// seconds between its seed's issue and its upload (both counted in whole
// seconds, the game's clock and the server's apart by a little).
constexpr int64_t SCORED_SEED_CLOCK_SLACK = 2;

// 16 bytes from the system's secure random source (getrandom); false when
// it has none to give.
bool SeedTokenDraw(uint8_t token[SCORED_SEED_BYTES]);
// The token as 32 lower-case hex digits.
std::string SeedTokenHex(const uint8_t token[SCORED_SEED_BYTES]);
