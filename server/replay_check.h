// Checking a shared entry's replay: the recorded game played again through
// the game's own rules (yolkshaper_rules, no window, no sound), in the
// calling thread's own rule state, so request threads check replays side by
// side without a lock. The entry is verified only when the replay is a
// finished game of the entry's mode that ends with exactly its score, level
// and minutes.
//
// The work is bounded whatever the bytes: at most REPLAY_BYTES_LIMIT bytes
// and the player's limits on frames, sessions and seed draws (a ten-minute
// game takes about 3 ms, the longest replay the limits let through some
// 40 to 70 ms). The replay's claimed end is compared with the entry first,
// so a replay of another game costs a read, not a play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/rules/replay_format.h"
#include "protocol/score_check.h"
#include "server/score_store.h"

// Bytes a replay may have: the format's own cap (1 MB).
constexpr size_t SCORED_REPLAY_MAX = REPLAY_BYTES_LIMIT;
static_assert(SCORED_REPLAY_MAX == SCORE_REPLAY_BYTES_MAX, "the game sends what the format allows");

// True when bytes are a replay that reproduces entry (its mode "Easy" ..
// "Relaxed", score, level, minutes), with *game naming the game it plays;
// false with a reason (one line, ASCII, no marker) otherwise.
//
// The name holds the kind, score, level, placements and the digest of the
// game as it ended (its board, formations, shape queue): two real games
// never share it, while the same game recorded otherwise (longer pauses,
// more idle time) keeps it. So one game verifies one entry only.
bool CheckEntryReplay(const ScoreRecord& entry, const uint8_t* bytes, size_t size, std::string* game,
                      std::string* reason);
