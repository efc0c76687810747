// The costliest replays a score server is sent, made by the bot (tools/sim)
// for the benchmark and the load tool: what an attacker who knows the
// verifier's limits would send.
//
// - WorstUndoCycles: every placement undone and made again at the pace
//   limits (a placement and an undo every 12 frames), for frames frames,
//   then quit: 122000 frames just within the work bound, 244000 past it.
// - WorstIdle: a Relaxed game left alone (its timer cracks nothing, so it
//   never ends) for frames frames of 0 ms each, then quit: no play time at
//   all, so even a seed issued a moment ago passes the time check, and its
//   end record names the game its own seed gives, which no other seed's
//   game reaches: with another token it is refused at its end, after all
//   its frames' work.
// - WorstFrantic: undo cycles on every frame up to the format's frame
//   limit (or as many as fit into its byte limit): refused at once by the
//   pace limits, the costliest replay for a verifier without them.
// - WorstPadded: bytes with records that change nothing (a base step set
//   to what it is) before the end record, up to size bytes.
// Each starts from token (16 bytes; null: its start clock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

std::string WorstUndoCycles(uint32_t frames, const uint8_t* token);
std::string WorstIdle(uint32_t frames, const uint8_t* token);
std::string WorstFrantic(const uint8_t* token);
std::string WorstPadded(const std::string& replay, size_t size);

// replay with its header's token replaced (a replay of the second version).
std::string WithToken(const std::string& replay, const uint8_t* token);

// The query of an entry (id, name) that the replay's end record claims;
// "" when it is no whole replay.
std::string WorstEntryQuery(const std::string& replay, int id, const std::string& name);
