/*
 * Tests all anchor positions together: the empty-cell mask is shifted once per egg and the results
 * are intersected, so a bit survives only where every egg lands on an empty cell. EmptyCellMask
 * reads the board, and FitMask or FitMaskOfBits does the test. The egg-bit form lets turns be
 * tried without changing a Formation, through a table built once at start-up.
 */
#include "game/rules/fit_mask.h"

#include "game/rules/game_state.h"

namespace {

CellMask BuildGridMask() {
  CellMask m = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) m |= CellMask(1) << MaskBit(u, v);
  return m;
}

const CellMask GRID = BuildGridMask();

struct RotationTable {
  uint16_t bits[1 << FRAME_CELLS];
};

// Sends each bit through RotatedFrameIndex: bits 3 (indices 0 and 1) become 9 (indices 3 and 0).
RotationTable BuildRotationTable() {
  RotationTable t = {};
  for (int bits = 0; bits < (1 << FRAME_CELLS); ++bits)
    for (int k = 0; k < FRAME_CELLS; ++k)
      if (bits & (1 << k)) t.bits[bits] |= uint16_t(1 << RotatedFrameIndex(k));
  return t;
}

const RotationTable ROTATION = BuildRotationTable();

}  // namespace

CellMask EmptyCellMask() {
  const GameState& g = Game();
  CellMask m = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (g.cells[CellIndex(u, v)].state == CELL_EMPTY) m |= CellMask(1) << MaskBit(u, v);
  return m;
}

CellMask FitMask(CellMask empty, const Formation& f) {
  // Starting from GRID keeps padding positions out of the result.
  CellMask fits = GRID;
  for (int k = 0; k < FRAME_CELLS; ++k) {
    if (f.colour[k] == 0) continue;
    const int du = k / FRAME_SIZE - f.anchorU, dv = k % FRAME_SIZE - f.anchorV;
    // Offset (+1, -1) gives 11 - 1 = 10: anchor (4, 4) is bit 60, its egg's cell (5, 3) bit 70.
    const int shift = MASK_WIDTH * du + dv;
    // Bit p of the shifted mask tells whether p + shift is empty.
    if (shift >= 128 || shift <= -128) return 0;
    fits &= shift >= 0 ? empty >> shift : empty << -shift;
  }
  return fits;
}

// After RotateEggBits, anchorIndex must go through RotatedFrameIndex too, or the offsets are
// measured from the wrong position.
CellMask FitMaskOfBits(CellMask empty, uint16_t eggBits, int anchorIndex) {
  CellMask fits = GRID;
  const int au = anchorIndex / FRAME_SIZE, av = anchorIndex % FRAME_SIZE;
  for (int k = 0; k < FRAME_CELLS; ++k) {
    if ((eggBits & (1 << k)) == 0) continue;
    const int du = k / FRAME_SIZE - au, dv = k % FRAME_SIZE - av;
    const int shift = MASK_WIDTH * du + dv;
    // Bit p of the shifted mask tells whether p + shift is empty.
    if (shift >= 128 || shift <= -128) return 0;
    fits &= shift >= 0 ? empty >> shift : empty << -shift;
  }
  return fits;
}

uint16_t FormationEggBits(const Formation& f) {
  uint16_t bits = 0;
  for (int k = 0; k < FRAME_CELLS; ++k)
    if (f.colour[k] > 0) bits |= uint16_t(1 << k);
  return bits;
}

uint16_t RotateEggBits(uint16_t eggBits) { return ROTATION.bits[eggBits & ((1 << FRAME_CELLS) - 1)]; }

int MaskCount(CellMask m) {
  return __builtin_popcountll(uint64_t(m)) + __builtin_popcountll(uint64_t(m >> 64));
}
