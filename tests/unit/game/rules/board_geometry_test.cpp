#include "game/rules/board_geometry.h"

#include <gtest/gtest.h>

#include "game/rules/game_state.h"

TEST(BoardGeometry, CellsLieOnTheHexagonsGrid) {
  static const struct {
    const char* name;
    int u, v;
    ScreenPoint origin;
  } cases[] = {{"top corner", 0, 0, {477, 0}}, {"centre", 4, 4, {477, 224}}, {"left corner", 0, 4, {241, 112}},
               {"right corner", 8, 4, {713, 336}}, {"bottom corner", 8, 8, {477, 448}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CellOrigin(c.u, c.v).x, c.origin.x);
    EXPECT_EQ(CellOrigin(c.u, c.v).y, c.origin.y);
    const ScreenPoint pick = CellPoint(c.u, c.v, CELL_PICK_OFFSET);
    EXPECT_EQ(pick.x, c.origin.x + 30);
    EXPECT_EQ(pick.y, c.origin.y + 35);
  }
  // A formation's frame positions step as the board's cells do.
  EXPECT_EQ(GridOffset(1, 0).x, 59);
  EXPECT_EQ(GridOffset(1, 0).y, 28);
  EXPECT_EQ(GridOffset(0, 1).x, -59);
  EXPECT_EQ(GridOffset(2, 2).x, 0);
  EXPECT_EQ(GridOffset(2, 2).y, 112);
}

// The mean from the sums of U - V and U + V is the integer mean of the
// cells' own origins, for every straight row of the play area and parts of
// it (a line's popup sits there).
TEST(BoardGeometry, MeanOriginOfARowFromItsSums) {
  for (int direction = 0; direction < 3; ++direction) {
    for (int line = -4; line <= 8; ++line) {
      for (int skip = -1; skip < BOARD_SIZE; ++skip) {
        int count = 0, sumDifference = 0, sumTotal = 0;
        ScreenPoint sum = {0, 0};
        for (int k = 0; k < BOARD_SIZE; ++k) {
          const int u = direction == 0 ? k : direction == 1 ? line : line + k;
          const int v = direction == 0 ? line : k;
          if (k == skip || !InPlayArea(u, v)) continue;
          ++count;
          sumDifference += u - v;
          sumTotal += u + v;
          sum.x += CellOrigin(u, v).x;
          sum.y += CellOrigin(u, v).y;
        }
        if (count == 0) continue;
        const ScreenPoint mean = MeanCellOrigin(count, sumDifference, sumTotal);
        ASSERT_EQ(mean.x, sum.x / count) << direction << " " << line << " " << skip;
        ASSERT_EQ(mean.y, sum.y / count) << direction << " " << line << " " << skip;
      }
    }
  }
  EXPECT_EQ(MeanCellOrigin(0, 5, 5).x, BOARD_ORIGIN.x);  // no cells
}

// The rim's pieces stand in front of the bottom edges' cells, one column
// (59 pixels) apart, down then up the two edges.
TEST(BoardGeometry, FrontPiecesAlongTheBottomEdges) {
  for (int i = 0; i < BOARD_FRONT_PIECES; ++i) {
    SCOPED_TRACE(i);
    const ScreenPoint p = BoardFrontPiecePoint(i);
    EXPECT_EQ(p.x, 240 + 59 * i);
    EXPECT_EQ(p.y, i <= 4 ? 388 + 28 * i : 612 - 28 * i);
    int u, v;
    BoardFrontPieceCell(i, &u, &v);
    EXPECT_TRUE(InPlayArea(u, v));
    EXPECT_TRUE(u == 8 || v == 8);
  }
}
