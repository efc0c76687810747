// Checking a shared entry's replay: the recorded game played again through
// the game's own rules (yolkshaper_rules, no window, no sound), in the
// calling thread's own rule state, so threads check replays side by side
// without a lock. The entry is verified only when the replay is a finished
// game of the entry's mode, started from a seed token (the server's, which
// the request handling checks: score_request.h), played at a person's
// pace, written exactly as the game writes it, that ends with exactly the
// entry's score, level and minutes.
//
// Two steps, the cheap one first: ReadEntryReplay reads the bytes without
// playing them (at most SCORED_REPLAY_MAX, a read of each record) and
// compares what the replay claims with the entry; PlayEntryReplay plays
// the game, within the verifier's limits (VerifyLimits, replay_player.h:
// at most REPLAY_VERIFY_WORK units, some 35 ms of one core, whatever the
// bytes), so no replay costs more than that to check or to refuse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/rules/replay_format.h"
#include "protocol/score_check.h"
#include "server/score_store.h"
#include "server/seed_token.h"

// Bytes a replay may have: the format's own cap (1 MB).
constexpr size_t SCORED_REPLAY_MAX = REPLAY_BYTES_LIMIT;
static_assert(SCORED_REPLAY_MAX == SCORE_REPLAY_BYTES_MAX, "the game sends what the format allows");

// What an upload's replay claims, read without playing it.
struct EntryReplay {
  std::string token;    // the seed token it starts from, 32 lower-case hex digits
  uint64_t playMs = 0;  // its play time: the frames' time steps added up, every session
  uint32_t digest = 0;  // of the game as its end record says it ended
};

// True when bytes are a whole replay of a finished game, of a version that
// keeps its chain of play, started from a seed token, whose end record
// claims the entry's mode ("Easy" .. "Relaxed"), score, level and minutes;
// false with a reason (one line, ASCII, no marker) otherwise.
bool ReadEntryReplay(const ScoreRecord& entry, const uint8_t* bytes, size_t size, EntryReplay* replay,
                     std::string* reason);

// True when bytes, which ReadEntryReplay took as claimed, play again within
// the verifier's limits to exactly what they claim, with *game naming the
// game it plays and *playMs its play time; false with a reason otherwise.
//
// The name holds the kind, score, level, placements and the digest of the
// game as it ended (its board, formations, shape queue): two real games
// never share it, while the same game recorded otherwise keeps it. So one
// game verifies one entry only (besides its seed, which verifies one).
bool PlayEntryReplay(const ScoreRecord& entry, const uint8_t* bytes, size_t size, const EntryReplay& claimed,
                     std::string* game, uint64_t* playMs, std::string* reason);
