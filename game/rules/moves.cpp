#include "game/rules/moves.h"

#include "game/rules/board_geometry.h"
#include "game/rules/fit_mask.h"
#include "game/rules/random.h"

namespace {

// Line numbers marked by one placement and their bits in PlayCell::lineMarks.
uint16_t LineBit(int n) { return uint16_t(1u << n); }

bool IsIntactEgg(const PlayCell& cell) {
  return cell.state >= CELL_EGG && cell.crack == 0 && cell.removal == 0;
}

// A cell that fills its row: anything but an empty play-area cell, unless
// cracked. Positions outside the play area fill the rows scanned over nine
// positions.
bool FillsRow(const PlayCell& cell) { return cell.state != CELL_EMPTY && cell.crack == 0; }

// Marks the row whose cells are given, as the lineNumber-th (from 1) full
// line: place in line from the position numbers, and the line's bit.
void MarkRow(const int (&index)[BOARD_SIZE], const int (&position)[BOARD_SIZE], int count,
             int lineNumber) {
  GameState& g = Game();
  for (int i = 0; i < count; ++i) {
    PlayCell& cell = g.cells[index[i]];
    if (cell.removal != 0 || cell.state < CELL_EGG || cell.crack != 0) continue;
    cell.placeInLine = int16_t(position[i] + 1);
    if (lineNumber <= LINE_MARK_BITS) cell.lineMarks = uint16_t(cell.lineMarks + LineBit(lineNumber - 1));
  }
}

bool OffsetsFit(const GameState& g, int u, int v, const EggOffsets& o) {
  for (int i = 0; i < o.count; ++i) {
    const int cu = u + o.du[i], cv = v + o.dv[i];
    if (cu < 0 || cu >= BOARD_SIZE || cv < 0 || cv >= BOARD_SIZE) return false;
    if (g.cells[CellIndex(cu, cv)].state != CELL_EMPTY) return false;
  }
  return true;
}

}  // namespace

uint32_t ApproxDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // In 64 bits so that points at opposite ends of the int32 range cannot wrap.
  const int64_t ax = int64_t(x1) - x2, ay = int64_t(y1) - y2;
  const uint64_t dx = uint64_t(ax < 0 ? -ax : ax), dy = uint64_t(ay < 0 ? -ay : ay);
  const uint64_t big = dx > dy ? dx : dy;
  const uint64_t small = dx > dy ? dy : dx;
  const uint64_t m = small + small / 2;
  return uint32_t(big - big / 32 - big / 128 + m / 4 + m / 64);
}

bool FormationFits(int u, int v, const Formation& f) { return OffsetsFit(Game(), u, v, FormationEggOffsets(f)); }

GridPos FindTargetCell(int32_t x, int32_t y, const Formation& f) {
  const GameState& g = Game();
  const EggOffsets o = FormationEggOffsets(f);
  uint32_t best = TARGET_DISTANCE;
  GridPos result = {-1, -1};
  for (int v = 0; v < BOARD_SIZE; ++v) {
    for (int u = 0; u < BOARD_SIZE; ++u) {
      if (g.cells[CellIndex(u, v)].state <= 0) continue;
      const ScreenPoint pick = CellPoint(u, v, CELL_PICK_OFFSET);
      const uint32_t d = ApproxDistance(x, y, pick.x, pick.y);
      if (d < best && OffsetsFit(g, u, v, o)) {
        result = {int8_t(u), int8_t(v)};
        best = d;
      }
    }
  }
  return result;
}

bool PlaceFormation(int u, int v, Formation& f) {
  if (!FormationFits(u, v, f)) return false;
  GameState& g = Game();
  int eggs = 0;
  for (int fv = 0; fv < FRAME_SIZE; ++fv) {
    for (int fu = 0; fu < FRAME_SIZE; ++fu) {
      const int k = FrameIndex(fu, fv);
      if (f.colour[k] == 0) continue;
      PlayCell& cell = CellAt(u + fu - f.anchorU, v + fv - f.anchorV);
      cell.state = int8_t(f.colour[k] + 1);
      cell.pattern = int8_t(f.pattern[k]);
      cell.patternOpacity = f.patternOpacity[k];
      cell.patternTint = f.patternTint[k];
      cell.age = int8_t(RandomRange(0, 3 * g.difficulty));
      cell.crack = 0;
      ++eggs;
    }
  }
  // The placing sound: 1 for small formations (with a random 0 to 2 added
  // to the egg count, up to 3), 2 for 4 or 5, 3 for bigger.
  uint8_t sound = 0;
  if (eggs > 0) {
    const int e = eggs + RandomRange(0, 2);
    sound = e <= 3 ? 1 : e <= 5 ? 2 : 3;
  }
  AddPlayEvent(PLAY_EVENT_PLACED, int8_t(u), int8_t(v), int16_t(eggs), sound);
  g.lastShape = f.shape;
  ClearFormation(f);
  return true;
}

namespace {

int CountOn(CellMask empty, const Formation& f) {
  // Turning the egg bits and the anchor six times visits the orientations
  // that turning f would, and leaves f where six turns would bring it back.
  int placements = 0;
  const bool anchorInFrame = f.anchorU >= 0 && f.anchorU < FRAME_SIZE && f.anchorV >= 0 && f.anchorV < FRAME_SIZE;
  if (!anchorInFrame) {
    // Only a damaged record: turn a copy, whose anchor stays put.
    Formation turned = f;
    for (int turn = 0; turn < 6; ++turn) {
      RotateFormation(turned);
      if (placements < PLACEMENTS_MAX) placements += MaskCount(FitMask(empty, turned));
    }
    return placements < PLACEMENTS_MAX ? placements : PLACEMENTS_MAX;
  }
  uint16_t bits = FormationEggBits(f);
  int anchor = FrameIndex(f.anchorU, f.anchorV);
  for (int turn = 0; turn < 6; ++turn) {
    bits = RotateEggBits(bits);
    anchor = RotatedFrameIndex(anchor);
    if (placements >= PLACEMENTS_MAX) continue;
    placements += MaskCount(FitMaskOfBits(empty, bits, anchor));
  }
  return placements < PLACEMENTS_MAX ? placements : PLACEMENTS_MAX;
}

}  // namespace

void CountPlacements(Formation& f) { f.placements = int8_t(CountOn(EmptyCellMask(), f)); }

void RecountAll() {
  GameState& g = Game();
  int total = 0, count = 0;
  const CellMask empty = EmptyCellMask();
  Formation* records[4] = {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]};
  for (Formation* f : records) {
    if (!f->present) continue;
    f->placements = int8_t(CountOn(empty, *f));
    total += f->placements;
    ++count;
  }
  g.placementTotal = int16_t(total);
  g.formationCount = uint8_t(count);
}

bool IsOutOfSpace() {
  const GameState& g = Game();
  return !g.gameOver && g.formationCount > 2 && g.placementTotal == 0 && g.removing == 0;
}

void FindAndScoreLines() {
  GameState& g = Game();
  int lines = 0;
  int index[BOARD_SIZE], position[BOARD_SIZE];

  for (int v = 0; v < BOARD_SIZE; ++v) {
    int filled = 0;
    for (int u = 0; u < BOARD_SIZE; ++u) {
      index[u] = CellIndex(u, v);
      position[u] = u;
      if (FillsRow(g.cells[index[u]])) ++filled;
    }
    if (filled < BOARD_SIZE) continue;
    ++lines;
    AddPlayEvent(PLAY_EVENT_ROW_FULL, -1, -1, 0, 0);
    MarkRow(index, position, BOARD_SIZE, lines);
  }
  for (int u = 0; u < BOARD_SIZE; ++u) {
    int filled = 0;
    for (int v = 0; v < BOARD_SIZE; ++v) {
      index[v] = CellIndex(u, v);
      position[v] = v;
      if (FillsRow(g.cells[index[v]])) ++filled;
    }
    if (filled < BOARD_SIZE) continue;
    ++lines;
    AddPlayEvent(PLAY_EVENT_ROW_FULL, -1, -1, 0, 1);
    MarkRow(index, position, BOARD_SIZE, lines);
  }
  for (int b = -4; b <= 4; ++b) {
    int count = 0;
    bool full = true;
    for (int k = 0; k < BOARD_SIZE; ++k) {
      if (b + k < 0 || b + k >= BOARD_SIZE) continue;
      index[count] = CellIndex(b + k, k);
      position[count] = k;
      if (!FillsRow(g.cells[index[count]])) full = false;
      ++count;
    }
    if (!full) continue;
    ++lines;
    AddPlayEvent(PLAY_EVENT_ROW_FULL, -1, -1, 0, 2);
    MarkRow(index, position, count, lines);
  }

  // Every marked line number is scored in this pass; a number whose eggs
  // were all taken by an earlier line (or that only re-found a row still
  // being removed) scores nothing and the pass goes on.
  const int numbers = lines < LINE_MARK_BITS ? lines : LINE_MARK_BITS;
  for (int n = 0; n < numbers; ++n) {
    int eggs = 0;
    int32_t sumDifference = 0, sumTotal = 0;
    for (int u = 0; u < BOARD_SIZE; ++u) {
      for (int v = 0; v < BOARD_SIZE; ++v) {
        PlayCell& cell = g.cells[CellIndex(u, v)];
        if ((cell.lineMarks & LineBit(n)) == 0) continue;
        cell.removal = 1;
        cell.lineMarks = 0;
        cell.age = 0;
        ++eggs;
        sumDifference += u - v;
        sumTotal += u + v;
      }
    }
    if (eggs == 0) continue;
    ++g.linesScored;
    g.lineCredit = CountOn(g.lineCredit, lines);
    int16_t points;
    if (g.gameKind == GAME_RELAXED)
      points = int16_t(float(5 * eggs * lines) * 0.75f);
    else
      points = int16_t(5 * eggs * lines + 5 * g.difficulty - 5);
    AddPoints(points);
    AddPlayEventRecord({PLAY_EVENT_LINE_SCORED, uint8_t(n), -1, -1, points, uint8_t(eggs), int16_t(sumDifference),
                        int16_t(sumTotal)});
  }
}

void AdvanceRemovals() {
  GameState& g = Game();
  g.removing = 0;
  bool emptied = false;
  for (PlayCell& cell : g.cells) {
    if (cell.removal <= 0) continue;
    g.removing = 1;
    const int32_t removal = int32_t(cell.removal) + cell.placeInLine + 6;
    if (removal < REMOVAL_END) {
      cell.removal = int16_t(removal);
      continue;
    }
    ResetCell(cell, CELL_EMPTY);
    emptied = true;
  }
  if (emptied) RecountAll();
}

void AgeEggs() {
  GameState& g = Game();
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      PlayCell& cell = g.cells[CellIndex(u, v)];
      if (!IsIntactEgg(cell) || cell.lineMarks != 0) continue;
      ++cell.age;
      if (cell.age >= CRACK_AGE) CrackEgg(u, v);
    }
  }
}

void CrackEgg(int u, int v) {
  GameState& g = Game();
  ++g.cracksInGame;
  ++g.crackCounter;
  if (g.crackCounter >= 6 || g.crackCounter < 0) g.crackCounter = 0;
  PlayCell& cell = CellAt(u, v);
  cell.crack = int8_t(g.crackCounter + 1);
  cell.age = 0;
  AddPlayEvent(PLAY_EVENT_EGG_CRACKED, int8_t(u), int8_t(v), 0, 0);
}

void AddPoints(int32_t points) {
  GameState& g = Game();
  // Saturating: the totals never wrap.
  const int64_t pending = int64_t(g.pendingScore) + points, level = int64_t(g.levelScore) + points;
  g.pendingScore = int32_t(pending > INT32_MAX ? INT32_MAX : pending < INT32_MIN ? INT32_MIN : pending);
  g.levelScore = int32_t(level > INT32_MAX ? INT32_MAX : level < INT32_MIN ? INT32_MIN : level);
}
