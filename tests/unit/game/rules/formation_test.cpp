/*
 * Checks the play area and the board's reset, then a formation's anchor, pixel layout, clearing
 * and turning. These build on each other: the anchor is the zero point of the target positions,
 * and a turn moves eggs and anchor to other frame cells, after which LayoutFormation gives them
 * new targets. The reset test works on the shared Game(), the formation tests on local records.
 */
#include "game/rules/formation.h"

#include <gtest/gtest.h>

#include "tests/unit/game/rules/formation_equal.h"
#include "tests/unit/game/rules/play_fixture.h"

TEST(Board, PlayAreaIsTheHexagonOf61Cells) {
  int inside = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) inside += InPlayArea(u, v);
  // U and V differ by at most 4 inside the hexagon, which cuts two corners of 10 cells each off
  // the 9 by 9 grid: 81 - 20 = 61.
  EXPECT_EQ(inside, PLAY_AREA_CELLS);
  static const struct {
    const char* name;
    int u, v;
    bool inside;
    int x, y;  // origin
  } cases[] = {
      {"top", 0, 0, true, 477, 0},          {"bottom", 8, 8, true, 477, 448},
      {"leftmost", 0, 4, true, 241, 112},   {"rightmost", 4, 0, true, 713, 112},
      {"past the left", 0, 5, false, 182, 140}, {"past the right", 5, 0, false, 772, 140},
      {"off the grid", 9, 9, false, 477, 504}, {"negative", -1, 0, false, 418, -28},
  };
  // CellOrigin does not clamp: (-1,0) gives x = 477 - 59 = 418 and y = -28, so a valid-looking
  // point does not prove that the cell exists.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InPlayArea(c.u, c.v), c.inside);
    EXPECT_EQ(CellOrigin(c.u, c.v).x, c.x);
    EXPECT_EQ(CellOrigin(c.u, c.v).y, c.y);
  }
}

TEST(Board, NewBoardEmptiesThePlayAreaAndTheNests) {
  GameStateResetToLoad();
  EXPECT_EQ(Game().cells[0].state, CELL_INVALID);
  EXPECT_EQ(Game().level, 1);
  // Leftovers are planted first, so that the checks below can tell a field that was reset from one
  // that was already clear.
  Game().nest[1] = MakeFormation(3);
  Game().cells[CellIndex(2, 2)].crack = 3;
  Game().cells[CellIndex(2, 2)].patternTint = 7;
  ResetBoard();
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      const PlayCell& c = CellAt(u, v);
      EXPECT_EQ(c.state, InPlayArea(u, v) ? CELL_EMPTY : CELL_OUTSIDE);
      EXPECT_EQ(c.crack, 0);
      EXPECT_EQ(c.preview, PREVIEW_NONE);
    }
  }
  EXPECT_EQ(CellAt(2, 2).patternTint, 7);  // looks of an empty cell are not reset
  EXPECT_EQ(Game().nest[1].present, 0);
  EXPECT_EQ(Game().nest[1].shape, -1);
  EXPECT_EQ(Game().nextNest, NEXT_NEST_UNCHOSEN);
  EXPECT_EQ(Game().lastShape, -1);
  EXPECT_EQ(Game().freeNests, 3);
  // Game() is shared by the tests of this process, so it goes back to its load state for the next
  // one.
  GameStateResetToLoad();
}

TEST(Formation, AnchorIsTheFirstEggOfTheSearchOrder) {
  static const struct {
    int shape;
    int u, v;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}, {3, 1, 0}, {4, 2, 2}, {15, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    const Formation f = MakeFormation(c.shape);
    EXPECT_EQ(f.anchorU, c.u);
    EXPECT_EQ(f.anchorV, c.v);
  }
  Formation none = {};
  ClearFormation(none);
  // Without an egg the anchor falls back to (0,0), the same as for shape 0, so it cannot show
  // whether a formation is empty.
  ChooseAnchor(none);
  EXPECT_EQ(none.anchorU, 0);
  EXPECT_EQ(none.anchorV, 0);
}

TEST(Formation, LayoutOfOneEggAndOfTheVerticalRow) {
  const Formation one = MakeFormation(0);
  EXPECT_EQ(one.targetX[0], 0);
  EXPECT_EQ(one.targetY[0], 0);
  for (int k = 1; k < FRAME_CELLS; ++k) EXPECT_EQ(one.targetX[k], NO_TARGET);
  EXPECT_EQ(one.boxWidth, 78);
  EXPECT_EQ(one.boxHeight, 93);
  EXPECT_EQ(one.anchorOffsetX, 0);
  EXPECT_EQ(one.anchorOffsetY, 0);

  // Targets are measured from the anchor egg at (2,2): frame (0,0) lies two rows up, at y = -28 *
  // 4 = -112. The box grows by the same 112, from 93 to 205, and anchorOffsetY leads from its top
  // down to the anchor.
  const Formation row = MakeFormation(4);
  static const struct {
    int k, x, y;
  } eggs[] = {{0, 0, -112}, {4, 0, -56}, {8, 0, 0}};
  for (const auto& e : eggs) {
    SCOPED_TRACE(e.k);
    EXPECT_EQ(row.targetX[e.k], e.x);
    EXPECT_EQ(row.targetY[e.k], e.y);
    EXPECT_EQ(row.drawnY[e.k], e.y);  // no glide: drawn = target
  }
  EXPECT_EQ(row.targetY[1], NO_TARGET);
  EXPECT_EQ(row.boxWidth, 78);
  EXPECT_EQ(row.boxHeight, 205);
  EXPECT_EQ(row.anchorOffsetX, 0);
  EXPECT_EQ(row.anchorOffsetY, 112);
  EXPECT_EQ(row.moving, 1);
}

TEST(Formation, GlideStartsFromTheOldTargets) {
  Formation f = MakeFormation(1);  // eggs (0,0) and (0,1), anchor (0,1)
  RotateFormation(f);              // eggs (1,0) and (0,0), anchor (0,0)
  // Read before LayoutFormation overwrites the targets. The egg now in slot 3, frame (1,0), came
  // from (0,0), whose target was (59,-28), so it glides down 56 pixels to (59,28).
  const int16_t oldX = f.targetX[3], oldY = f.targetY[3];  // carried over by the turn
  LayoutFormation(f, true);
  EXPECT_EQ(f.drawnX[3], oldX);
  EXPECT_EQ(f.drawnY[3], oldY);
  EXPECT_EQ(f.targetX[3], 59);
  EXPECT_EQ(f.targetY[3], 28);
}

TEST(Formation, ClearKeepsThePatternLayers) {
  Formation f = MakeFormation(5);
  f.pattern[3] = 9;
  f.patternTint[3] = 4;
  f.sourceNest = 2;
  ClearFormation(f);
  EXPECT_EQ(f.pattern[3], 9);
  EXPECT_EQ(f.patternTint[3], 4);
  // Colour 0 marks a frame cell without an egg; the pattern layers kept above mean nothing there.
  EXPECT_EQ(f.colour[3], 0);
  EXPECT_EQ(f.shape, -1);
  EXPECT_EQ(f.present, 0);
  EXPECT_EQ(f.anchorU, 1);
  EXPECT_EQ(f.anchorV, 1);
  EXPECT_EQ(f.sourceNest, 0);
  EXPECT_EQ(f.moving, 1);
}

TEST(Formation, RotationTurnsAroundTheCentreAndSixTurnsRestoreIt) {
  Formation f = MakeFormation(0);  // one egg at (0,0)
  RotateFormation(f);
  EXPECT_EQ(f.colour[FrameIndex(1, 0)], 1);
  EXPECT_EQ(f.colour[FrameIndex(0, 0)], 0);
  EXPECT_EQ(f.anchorU, 1);
  EXPECT_EQ(f.anchorV, 0);

  RandomSeed(5);
  for (int shape = 0; shape < SHAPE_COUNT; ++shape) {
    SCOPED_TRACE(shape);
    Formation a = MakeFormation(shape);
    // Every frame cell gets random contents, also those the shape leaves empty. The anchor still
    // stems from the shape's own eggs, so it survives six turns only if RotateFormation turns it
    // as a cell instead of choosing it again from the colours.
    for (int k = 0; k < FRAME_CELLS; ++k) {
      a.colour[k] = uint8_t(RandomRange(0, 12));
      a.pattern[k] = uint8_t(RandomRange(0, 16));
      a.patternOpacity[k] = uint8_t(RandomRange(50, 100));
      a.patternTint[k] = uint8_t(RandomRange(0, 12));
      a.drawnX[k] = int16_t(RandomRange(-200, 200));
      a.drawnY[k] = int16_t(RandomRange(-200, 200));
    }
    Formation b = a;
    for (int i = 0; i < 6; ++i) RotateFormation(b);
    EXPECT_TRUE(SameFormation(a, b));
  }
  Formation centre = MakeFormation(2);  // anchor at the centre stays there
  RotateFormation(centre);
  EXPECT_EQ(centre.anchorU, 1);
  EXPECT_EQ(centre.anchorV, 1);
}
