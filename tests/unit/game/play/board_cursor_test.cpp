/*
 * Exercises the board cursor by feeding MoveBoardCursor one step at a time and comparing the
 * cursor it returns with a known cell or nest. A flood fill proves which places can be reached, a
 * table pins single steps, and two longer walks feed each result into the next step. The last test
 * turns cursors into screen points and checks that the picking functions lead back to the same
 * cell or nest.
 */
#include "game/play/board_cursor.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "game/rules/moves.h"
#include "game/rules/play_rules.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

// Leaves nest at its default, which is negative and so means the cursor is on a cell.
BoardCursor Cell(int u, int v) {
  BoardCursor c;
  c.u = int8_t(u);
  c.v = int8_t(v);
  return c;
}

// For a nest cursor, u and v hold the cell that a step right returns to: Nest(1, 2, 6) goes back
// to 2,6.
BoardCursor Nest(int n, int u = 4, int v = 4) {
  BoardCursor c = Cell(u, v);
  c.nest = int8_t(n);
  return c;
}

// A cursor as a number: 0-80 a cell's index, 100 + n a nest.
int Key(const BoardCursor& c) { return c.nest >= 0 ? 100 + c.nest : CellIndex(c.u, c.v); }

TEST(BoardCursor, EveryCellAndNestIsReachableAndNothingElse) {
  // The start is marked as seen up front, so a step that leads back to it doesn't queue it again.
  std::set<int> seen = {Key(BoardCursor())};
  std::vector<BoardCursor> open = {BoardCursor()};
  while (!open.empty()) {
    const BoardCursor c = open.back();
    open.pop_back();
    for (CursorStep step : {CURSOR_UP, CURSOR_DOWN, CURSOR_LEFT, CURSOR_RIGHT}) {
      const BoardCursor next = MoveBoardCursor(c, step);
      if (next.nest < 0) {
        // Stops the test before an off-board cell can be turned into a key or explored further.
        ASSERT_TRUE(InPlayArea(next.u, next.v)) << int(next.u) << "," << int(next.v);
      }
      // A nest's key leaves out its return cell, so each nest is explored once, with the first
      // return cell found.
      if (seen.insert(Key(next)).second) open.push_back(next);
    }
  }
  EXPECT_EQ(seen.size(), size_t(PLAY_AREA_CELLS + NEST_COUNT));
}

TEST(BoardCursor, StepsAlongRowsUpAndDownAndAtTheEdges) {
  // Left and right keep u + v and change u - v by 2. Up and down change u + v by 1, and the side
  // they lean to depends on whether u - v is even: 4,4 goes up to 3,4, whose u - v is -1, and from
  // there up to 3,3.
  struct Case {
    const char* name;
    BoardCursor from;
    CursorStep step;
    BoardCursor to;
  } static const cases[] = {
      {"right along the row", Cell(4, 4), CURSOR_RIGHT, Cell(5, 3)},
      {"left along the row", Cell(4, 4), CURSOR_LEFT, Cell(3, 5)},
      {"up from an even column: up-left", Cell(4, 4), CURSOR_UP, Cell(3, 4)},
      {"down from an even column: down-left", Cell(4, 4), CURSOR_DOWN, Cell(4, 5)},
      {"up from an odd column: up-right", Cell(3, 4), CURSOR_UP, Cell(3, 3)},
      {"down from an odd column: down-right", Cell(3, 4), CURSOR_DOWN, Cell(4, 4)},
      {"top corner: up stays", Cell(0, 0), CURSOR_UP, Cell(0, 0)},
      {"top corner: right stays", Cell(0, 0), CURSOR_RIGHT, Cell(0, 0)},
      {"bottom corner: down stays", Cell(8, 8), CURSOR_DOWN, Cell(8, 8)},
      {"bottom corner: left to the bottom nest", Cell(8, 8), CURSOR_LEFT, Nest(2, 8, 8)},
      {"right corner: right stays", Cell(8, 4), CURSOR_RIGHT, Cell(8, 4)},
      {"up from an odd column at the edge: the other side", Cell(3, 0), CURSOR_UP, Cell(2, 0)},
      {"down from an even column at the edge: the other side", Cell(0, 4), CURSOR_DOWN, Cell(1, 4)},
      {"left corner: left to the top nest", Cell(0, 4), CURSOR_LEFT, Nest(0, 0, 4)},
      {"top nest: up stays", Nest(0), CURSOR_UP, Nest(0)},
      {"top nest: down to the middle one", Nest(0), CURSOR_DOWN, Nest(1)},
      {"bottom nest: down stays", Nest(2), CURSOR_DOWN, Nest(2)},
      {"nest: left stays", Nest(1), CURSOR_LEFT, Nest(1)},
      {"nest: right back to the cell it left", Nest(1, 2, 6), CURSOR_RIGHT, Cell(2, 6)},
      {"a cell off the board counts as the centre", Cell(0, 8), CURSOR_RIGHT, Cell(5, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoardCursor to = MoveBoardCursor(c.from, c.step);
    EXPECT_TRUE(SameCursor(to, c.to)) << int(to.u) << "," << int(to.v) << " nest " << int(to.nest);
    EXPECT_EQ(to.nest >= 0, c.to.nest >= 0);
  }
}

TEST(BoardCursor, HeldUpRunsStraightAndDownComesBack) {
  BoardCursor c = Cell(8, 8);
  // The row number u + v falls from 16 at the bottom corner to 0 at the top, hence sixteen steps.
  for (int i = 0; i < 16; ++i) {
    const BoardCursor up = MoveBoardCursor(c, CURSOR_UP);
    ASSERT_EQ(up.u + up.v, c.u + c.v - 1);  // one row higher every step
    const int column = up.u - up.v;
    // The zigzag must stay within two neighbouring columns, or the cursor would drift sideways
    // while the key is held.
    ASSERT_TRUE(column == 0 || column == -1) << column;
    const BoardCursor back = MoveBoardCursor(up, CURSOR_DOWN);
    EXPECT_TRUE(SameCursor(back, c));
    c = up;
  }
  EXPECT_TRUE(SameCursor(c, Cell(0, 0)));
}

// Held at the board's left edge (U - V = -4, reached along the row), up and
// down run straight along it, one column in and back out, and return.
TEST(BoardCursor, HeldUpAndDownRunStraightAtTheLeftEdge) {
  // Each entry starts where the previous one ended, so their order matters. At 3,6 the usual
  // odd-column step down would give 4,6, but this walk expects 3,7, back on the edge.
  static const struct {
    const char* name;
    CursorStep step;
    int u, v;
  } path[] = {
      {"left along the row", CURSOR_LEFT, 3, 5},
      {"left to the edge", CURSOR_LEFT, 2, 6},
      {"down: the only way is in", CURSOR_DOWN, 3, 6},
      {"down: back out to the edge", CURSOR_DOWN, 3, 7},
      {"down: in", CURSOR_DOWN, 4, 7},
      {"down: the edge's last cell", CURSOR_DOWN, 4, 8},
      {"up: in", CURSOR_UP, 4, 7},
      {"up: out", CURSOR_UP, 3, 7},
      {"up: in", CURSOR_UP, 3, 6},
      {"up: where it came from", CURSOR_UP, 2, 6},
      {"up: in", CURSOR_UP, 2, 5},
      {"up: out", CURSOR_UP, 1, 5},
      {"up: in", CURSOR_UP, 1, 4},
      {"up: the edge's first cell", CURSOR_UP, 0, 4},
  };
  BoardCursor c;
  for (const auto& p : path) {
    SCOPED_TRACE(p.name);
    // The returned cursor is passed on whole instead of being rebuilt with Cell, which would keep
    // only u and v.
    c = MoveBoardCursor(c, p.step);
    EXPECT_TRUE(SameCursor(c, Cell(p.u, p.v))) << int(c.u) << "," << int(c.v);
  }
}

// A cell's point is its pick point: a one-egg formation aimed there lands
// on it, and no nest is under it, so a press there is a press on the board.
TEST_F(PlayTest, EveryCellsPointPicksThatCell) {
  const Formation egg = MakeFormation(0);
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) {
      // The square of u and v has corners outside the play area, such as 0,8.
      if (!InPlayArea(u, v)) continue;
      SCOPED_TRACE(testing::Message() << u << "," << v);
      const ScreenPoint p = BoardCursorPoint(Cell(u, v));
      const GridPos t = FindTargetCell(p.x, p.y, egg);
      EXPECT_EQ(t.u, u);
      EXPECT_EQ(t.v, v);
      EXPECT_EQ(NestUnderPoint(p.x, p.y), -1);
    }
  for (int n = 0; n < NEST_COUNT; ++n) {
    const ScreenPoint p = BoardCursorPoint(Nest(n));
    EXPECT_EQ(NestUnderPoint(p.x, p.y), n);
  }
}

}  // namespace
