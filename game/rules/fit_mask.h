// Where a formation fits, for all 81 anchor positions at once.
//
// The board is held as a bit mask over a padded 11 x 11 grid: grid position
// (U, V) is bit 11 * (U + 1) + (V + 1), so the rows and columns -1 and 9 are
// padding that is never set. Egg offsets within a formation's frame are at
// most 2 in U and V; a shift by such an offset lands on padding, or beyond
// the mask, whenever the true position lies off the 9 x 9 grid, so shifted
// masks never wrap onto a real cell.
#pragma once

#include <cstdint>

#include "game/rules/formation.h"

using CellMask = unsigned __int128;

constexpr int MASK_WIDTH = 11;

inline int MaskBit(int u, int v) { return MASK_WIDTH * (u + 1) + (v + 1); }

// The empty play-area cells of the game state.
CellMask EmptyCellMask();
// Anchor positions (within the grid) at which f fits on a board whose empty
// cells are empty; every grid position when f has no egg.
CellMask FitMask(CellMask empty, const Formation& f);
// The same from a formation's egg bits (bit k set when frame index k holds
// an egg) and its anchor frame index.
CellMask FitMaskOfBits(CellMask empty, uint16_t eggBits, int anchorIndex);
// Egg bits of f, and both after one turn.
uint16_t FormationEggBits(const Formation& f);
uint16_t RotateEggBits(uint16_t eggBits);
// Number of positions in a mask.
int MaskCount(CellMask m);
