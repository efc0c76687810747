/*
 * Checks that a replay proves a score entry, in two steps. ReadEntryReplay compares what the file
 * claims with the entry without playing it, and hands out the seed token, play time and digest.
 * PlayEntryReplay then plays the game and needs that result as its claimed argument, so it must
 * come second. Both use Difference for the comparison, and on failure both return false with a
 * reason.
 */
#include "server/replay_check.h"

#include <cstdio>

#include "game/rules/replay_player.h"

namespace {

// "Easy" .. "Relaxed" for the rules' game kinds 1 to 4, "?" otherwise.
const char* ModeOfKind(int kind) { return kind >= 1 && kind <= SCORED_MODE_COUNT ? SCORED_MODES[kind - 1] : "?"; }

// Where a replay's game and the entry part: "" when they agree.
std::string Difference(const ScoreRecord& entry, int kind, int32_t score, int32_t level, int32_t minutes) {
  // The first difference found is the one reported, in the order mode, score, level, minutes. A
  // kind outside the known ones compares as "?".
  if (entry.mode != ModeOfKind(kind))
    return std::string("the replay is of a game of ") + ModeOfKind(kind) + ", the entry of " + entry.mode;
  if (score != entry.score)
    return "the replay's game scores " + std::to_string(score) + ", the entry " + std::to_string(entry.score);
  if (level != entry.level)
    return "the replay's game reaches level " + std::to_string(level) + ", the entry " + std::to_string(entry.level);
  if (minutes != entry.minutes)
    return "minutes played: " + std::to_string(minutes) + " in the replay's game, " +
           std::to_string(entry.minutes) + " in the entry";
  return std::string();
}

}  // namespace

bool ReadEntryReplay(const ScoreRecord& entry, const uint8_t* bytes, size_t size, EntryReplay* replay,
                     std::string* reason) {
  if (size == 0) {
    *reason = "no replay in the request body";
    return false;
  }
  if (size > SCORED_REPLAY_MAX) {
    *reason = "the replay is over the limit of " + std::to_string(SCORED_REPLAY_MAX) + " bytes";
    return false;
  }
  const ReplayLimits limits = VerifyLimits();
  char why[REPLAY_REASON_CAPACITY];
  ReplayReader header;
  if (!ReplayReaderOpen(header, bytes, size, limits.maxBytes, why, sizeof why)) {
    *reason = std::string("not a replay: ") + why;
    return false;
  }
  // Tested before the seed, so that a replay of the older version gets the reason that fits it and
  // not the one about its start clock.
  if (header.version < REPLAY_VERSION) {
    *reason = "a replay of the first version, from before games started from the server's seeds: it verifies no "
              "score";
    return false;
  }
  // Without a token there is nothing to tie the game to a seed of this server, so the rest of the
  // file is not read.
  if (!header.seededByToken) {
    *reason = "the game did not start from a seed this server issued (its start clock seeded it): its score "
              "stays unverified";
    return false;
  }
  ReplayInfo info;
  if (!ReplayInspect(bytes, size, limits, &info, why, sizeof why)) {
    *reason = std::string("not a replay: ") + why;
    return false;
  }
  if (!info.whole) {
    *reason = "the replay has no end: its game is not finished";
    return false;
  }
  if (info.end.mode != 0) {
    *reason = "the replay ends with a saved game, not a finished one";
    return false;
  }
  // These figures are the end record's own claims. Its length is in ticks and is turned into
  // minutes first, the unit the entry uses.
  const std::string differs =
      Difference(entry, info.kind, info.end.score, info.end.level, ReplayMinutes(info.end.ticks));
  if (!differs.empty()) {
    *reason = differs;
    return false;
  }
  // The result is filled in only after every check has passed; on false it stays as the caller
  // left it.
  replay->token = SeedTokenHex(header.token);
  replay->playMs = info.milliseconds;
  replay->digest = info.end.digest;
  return true;
}

bool PlayEntryReplay(const ScoreRecord& entry, const uint8_t* bytes, size_t size, const EntryReplay& claimed,
                     std::string* game, uint64_t* playMs, std::string* reason) {
  ReplayResult result;
  char why[REPLAY_REASON_CAPACITY];
  // The costly step: the game's figures now come from playing it and no longer from the file's
  // claims.
  if (!ReplayPlay(bytes, size, VerifyLimits(), &result, why, sizeof why)) {
    *reason = std::string("the replay does not play back: ") + why;
    return false;
  }
  // The player holds the game to the end the replay claims, which
  // ReadEntryReplay compared, so this only guards against the two ever
  // drifting apart.
  const std::string differs = result.mode != 0 ? "the replay ends with a saved game, not a finished one"
                              : !result.seededByToken || SeedTokenHex(result.token) != claimed.token
                                  ? "the replay's game starts from another seed than its header names"
                                  : Difference(entry, result.kind, result.score, result.level, result.minutes);
  // The seed is compared as well as the figures because the caller holds the token from the first
  // step: a game played from another seed must not count for that one.
  if (!differs.empty()) {
    *reason = differs;
    return false;
  }
  // The player refuses an end record other than the played game's, so the
  // claimed digest is the game's own.
  char name[96];
  // A game of kind 1 with score 1950, level 6 and 41 placements gives "Easy-1950-6-41-" and eight
  // hex digits. The placements come from the play, as Difference does not compare them.
  std::snprintf(name, sizeof name, "%s-%d-%d-%d-%08x", ModeOfKind(result.kind), int(result.score),
                int(result.level), int(result.placements), unsigned(claimed.digest));
  *game = name;
  *playMs = result.playMs;
  // Both outputs are set only on this path, so after false the caller must not use them.
  return true;
}
