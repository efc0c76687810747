/*
 * Finds the anchor cells where a formation fits by shifting the whole mask of empty cells once for
 * each egg and keeping the bits common to all.
 */
#include "game/play/fit_mask.h"

#include "game/play/game_state.h"

namespace {

CellMask BuildGridMask() {
  CellMask m = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) m |= CellMask(1) << MaskBit(u, v);
  return m;
}

const CellMask GRID = BuildGridMask();

}  // namespace

CellMask GridMask() { return GRID; }

CellMask EmptyCellMask() {
  const GameState& g = Game();
  CellMask m = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (g.cells[CellIndex(u, v)].state == CELL_EMPTY) m |= CellMask(1) << MaskBit(u, v);
  return m;
}

CellMask FitMask(CellMask empty, const Formation& f) {
  // Starting from the grid drops bits shifted in from outside it; a formation without eggs keeps
  // the whole grid.
  CellMask fits = GRID;
  for (int k = 0; k < FRAME_CELLS; ++k) {
    if (f.colour[k] == 0) continue;
    const int du = k / FRAME_SIZE - f.anchorU, dv = k % FRAME_SIZE - f.anchorV;
    const int shift = MASK_WIDTH * du + dv;
    // Bit p of the shifted mask tells whether p + shift is empty.
    if (shift >= 128 || shift <= -128) return 0;
    fits &= shift >= 0 ? empty >> shift : empty << -shift;
  }
  return fits;
}

int MaskCount(CellMask m) {
  // The builtin counts 64 bits, so each half is counted separately.
  return __builtin_popcountll(uint64_t(m)) + __builtin_popcountll(uint64_t(m >> 64));
}
