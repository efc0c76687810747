// The rules of a move: where a formation lands, whether it fits, what a
// placement writes, full lines and their points, the removal animation,
// ageing and cracking, and how many ways each waiting formation still fits.
#pragma once

#include <cstdint>

#include "game/rules/formation.h"
#include "game/rules/game_state.h"

constexpr int PLACEMENTS_MAX = 125;       // placements are counted up to this
constexpr int32_t TARGET_DISTANCE = 51;   // a target cell's pick point lies closer than this
constexpr int LINE_MARK_BITS = 16;        // line numbers a placement can mark

struct GridPos {
  int8_t u, v;                            // (-1, -1) = none
};

// Cheap distance: with big and small the larger and smaller of |dx| and
// |dy|, m = small + small / 2, big - big / 32 - big / 128 + m / 4 + m / 64.
// (3, 4) gives 5, (100, 100) gives 136.
uint32_t ApproxDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// True when every egg of f, with the anchor on (U, V), lies on an empty
// play-area cell. A formation without eggs fits anywhere.
bool FormationFits(int u, int v, const Formation& f);
// The fitting cell whose pick point (origin + (30, 35)) is nearest to the
// screen point and closer than TARGET_DISTANCE; scan order V outer, U inner,
// ties to the earlier. (-1, -1) when none.
GridPos FindTargetCell(int32_t x, int32_t y, const Formation& f);
// Writes f's eggs with the anchor on (U, V) (random starting ages by
// difficulty), reports the placement with its placing sound
// (PLAY_EVENT_PLACED; the line hint goes), records the last shape and
// clears f.
// False, and nothing changes, when f does not fit.
bool PlaceFormation(int u, int v, Formation& f);

// Sets f.placements: the (rotation, cell) pairs where f fits, at most 125.
// f ends in the orientation it started in.
void CountPlacements(Formation& f);
// Counts the hand and the three nests; sets placement total and formation
// count.
void RecountAll();
// Three formations wait, none fits anywhere, no removal runs, and the game
// is not over yet.
bool IsOutOfSpace();

// Marks the full rows, scores them (pending score, level score, line credit)
// and starts their removal; PLAY_EVENT_ROW_FULL for every full row found and
// one PLAY_EVENT_LINE_SCORED per line that scored, with where its eggs lie.
void FindAndScoreLines();
// One frame of every removal animation; cells that finish become empty and
// trigger a recount. Sets removing.
void AdvanceRemovals();
// Every intact egg not in a pending line ages by one; those reaching
// CRACK_AGE crack.
void AgeEggs();
// Cracks the egg at (U, V): crack image from the crack counter, age 0, and
// PLAY_EVENT_EGG_CRACKED (its sounds and sparkles).
void CrackEgg(int u, int v);
// Adds points to the pending score (which flows into the shown score) and
// the level's score, each stopping at the 32-bit limits instead of wrapping.
void AddPoints(int32_t points);
