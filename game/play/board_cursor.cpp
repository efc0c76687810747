#include "game/play/board_cursor.h"

#include "game/rules/moves.h"
#include "game/rules/play_rules.h"

namespace {

constexpr int8_t CENTRE = 4;

bool OnBoard(int u, int v) { return InPlayArea(u, v); }

BoardCursor AtCell(int u, int v) {
  BoardCursor c;
  c.u = int8_t(u);
  c.v = int8_t(v);
  return c;
}

// The nest nearest to a cell's pick point, ties to the lower nest.
int NearestNest(const BoardCursor& cell) {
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
  if (!OnBoard(c.u, c.v)) c.u = c.v = CENTRE;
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
      const bool up = step == CURSOR_UP;
      const int leftU = up ? u - 1 : u, leftV = up ? v : v + 1;
      const int rightU = up ? u : u + 1, rightV = up ? v - 1 : v;
      const bool even = ((u - v) % 2) == 0;
      const int firstU = even ? leftU : rightU, firstV = even ? leftV : rightV;
      const int otherU = even ? rightU : leftU, otherV = even ? rightV : leftV;
      if (OnBoard(firstU, firstV)) return AtCell(firstU, firstV);
      if (OnBoard(otherU, otherV)) return AtCell(otherU, otherV);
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
  if (a.nest >= 0 || b.nest >= 0) return a.nest == b.nest;
  return a.u == b.u && a.v == b.v;
}
