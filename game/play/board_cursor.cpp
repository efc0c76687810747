#include "game/play/board_cursor.h"

#include "game/rules/moves.h"
#include "game/rules/play_rules.h"

namespace {

constexpr int8_t CENTRE = 4;

bool OnBoard(int u, int v) { return InPlayArea(u, v); }

// The cursor on a cell after a step along its row: the column is that cell's.
BoardCursor AtCell(int u, int v) {
  BoardCursor c;
  c.u = int8_t(u);
  c.v = int8_t(v);
  c.column = int8_t(u - v);
  return c;
}

// The cursor on a cell after a step up or down: it keeps its column.
BoardCursor AtCellInColumn(int u, int v, int column) {
  BoardCursor c = AtCell(u, v);
  c.column = int8_t(column);
  return c;
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

// The nest nearest to a cell's pick point, ties to the lower nest.
int NearestNest(const BoardCursor& cell) {
  // The cell comes in with nest -1; with a nest set this would be that nest's point.
  const ScreenPoint p = BoardCursorPoint(cell);
  int best = 0;
  uint32_t bestDistance = 0;
  for (int n = 0; n < NEST_COUNT; ++n) {
    const uint32_t d = ApproxDistance(p.x, p.y, NestPoint[n].x, NestPoint[n].y);
    if (n == 0 || d < bestDistance) {
      best = n;
      bestDistance = d;
    }
  }
  return best;
}

BoardCursor StepOnNest(BoardCursor c, CursorStep step) {
  switch (step) {
    case CURSOR_UP:
      if (c.nest > 0) --c.nest;
      break;
    case CURSOR_DOWN:
      if (c.nest < NEST_COUNT - 1) ++c.nest;
      break;
    case CURSOR_RIGHT:
      c.nest = -1;
      break;
    default:
      break;
  }
  return c;
}

}  // namespace

BoardCursor MoveBoardCursor(BoardCursor c, CursorStep step) {
  if (c.nest >= 0 && c.nest < NEST_COUNT) {
    if (!OnBoard(c.u, c.v)) c.u = c.v = CENTRE;
    return StepOnNest(c, step);
  }
  c.nest = -1;
  if (!OnBoard(c.u, c.v)) {
    c.u = c.v = CENTRE;
    c.column = 0;
  }
  const int u = c.u, v = c.v;
  switch (step) {
    case CURSOR_LEFT:
      if (OnBoard(u - 1, v + 1)) return AtCell(u - 1, v + 1);
      c.nest = int8_t(NearestNest(c));
      return c;
    case CURSOR_RIGHT:
      return OnBoard(u + 1, v - 1) ? AtCell(u + 1, v - 1) : c;
    case CURSOR_UP:
    case CURSOR_DOWN: {
      // The two diagonal neighbours that way: (U - 1, V) up-left and
      // (U, V - 1) up-right; (U, V + 1) down-left and (U + 1, V) down-right.
      // The left one lies one column left (U - V - 1), the right one one
      // column right: the one nearer the cursor's column goes first; in
      // that column itself, the left one from an even column.
      const bool up = step == CURSOR_UP;
      const int leftU = up ? u - 1 : u, leftV = up ? v : v + 1;
      const int rightU = up ? u : u + 1, rightV = up ? v - 1 : v;
      const int column = u - v;
      const int toLeft = Distance(column - 1, c.column), toRight = Distance(column + 1, c.column);
      const bool leftFirst = toLeft != toRight ? toLeft < toRight : (column % 2) == 0;
      const int firstU = leftFirst ? leftU : rightU, firstV = leftFirst ? leftV : rightV;
      const int otherU = leftFirst ? rightU : leftU, otherV = leftFirst ? rightV : leftV;
      if (OnBoard(firstU, firstV)) return AtCellInColumn(firstU, firstV, c.column);
      if (OnBoard(otherU, otherV)) return AtCellInColumn(otherU, otherV, c.column);
      return c;
    }
  }
  return c;
}

ScreenPoint BoardCursorPoint(const BoardCursor& c) {
  if (c.nest >= 0 && c.nest < NEST_COUNT) return NestPoint[c.nest];
  const ScreenPoint o = OnBoard(c.u, c.v) ? CellOrigin(c.u, c.v) : CellOrigin(CENTRE, CENTRE);
  return {o.x + 30, o.y + 35};
}

bool SameCursor(const BoardCursor& a, const BoardCursor& b) {
  // The kept cells don't count here: one nest reached from two cells is the same place.
  if (a.nest >= 0 || b.nest >= 0) return a.nest == b.nest;
  return a.u == b.u && a.v == b.v;
}
