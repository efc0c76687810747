#include "game/rules/moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/unit/game/rules/formation_equal.h"
#include "game/rules/play_rules.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

// Eggs on every play-area cell of the row except the skipped one.
void FillRowU(int u, int skipV) {
  for (int v = 0; v < BOARD_SIZE; ++v)
    if (InPlayArea(u, v) && v != skipV) PutEgg(u, v);
}
void FillRowV(int v, int skipU) {
  for (int u = 0; u < BOARD_SIZE; ++u)
    if (InPlayArea(u, v) && u != skipU) PutEgg(u, v);
}

// Drops a single egg on (U, V) through the whole placement step.
bool DropOneEgg(int u, int v) {
  Game().hand = MakeFormation(0);
  return PlacementStep(u, v, 1000);
}

int CountRemoving() {
  int n = 0;
  for (const PlayCell& c : Game().cells) n += c.removal > 0;
  return n;
}

}  // namespace

using MoveTest = PlayTest;

TEST(Moves, ApproxDistance) {
  static const struct {
    const char* name;
    int32_t x1, y1, x2, y2;
    uint32_t d;
  } cases[] = {
      {"3-4-5", 0, 0, 3, 4, 5},
      {"diagonal", 0, 0, 100, 100, 136},
      {"same point", 7, 7, 7, 7, 0},
      {"symmetric", 3, 4, 0, 0, 5},
      {"straight", 0, 0, 0, 128, 123},
      {"int32 extremes do not wrap", INT32_MIN, 0, INT32_MAX, 0, 4127195137u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ApproxDistance(c.x1, c.y1, c.x2, c.y2), c.d);
  }
}

TEST_F(MoveTest, FitNeedsEmptyPlayAreaCellsUnderEveryEgg) {
  PutEgg(4, 4);
  CellAt(2, 6).state = CELL_EGG;
  CellAt(2, 6).crack = 2;
  const Formation pair = MakeFormation(1);  // eggs (0,0) and (0,1), anchor (0,1): second egg at V - 1
  static const struct {
    const char* name;
    int u, v;
    bool fits;
  } cases[] = {
      {"open ground", 2, 2, true},
      {"egg off the grid", 0, 0, false},
      {"egg outside the play area", 5, 1, false},
      {"anchor outside the play area", 0, 6, false},
      {"occupied", 4, 5, false},
      {"cracked", 2, 7, false},
      {"anchor off the grid", 9, 4, false},
      {"bottom corner", 8, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormationFits(c.u, c.v, pair), c.fits);
  }
  int singles = 0;
  const Formation one = MakeFormation(0);
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) singles += FormationFits(u, v, one);
  EXPECT_EQ(singles, PLAY_AREA_CELLS - 2);
  Formation none = {};
  ClearFormation(none);
  EXPECT_TRUE(FormationFits(-5, 40, none));
}

TEST_F(MoveTest, TargetCellIsTheNearestFittingPickPoint) {
  const Formation one = MakeFormation(0);
  const GridPos exact = FindTargetCell(507 + 59 * (3 - 1), 35 + 28 * (3 + 1), one);
  EXPECT_EQ(exact.u, 3);
  EXPECT_EQ(exact.v, 1);
  // Halfway between (3,1) and (4,2), 28 from both: the earlier in the scan
  // (V outer) wins, the other once the first is taken.
  const int32_t midX = 507 + 59 * 2, midY = 35 + 28 * 4 + 28;
  EXPECT_EQ(FindTargetCell(midX, midY, one).v, 1);
  PutEgg(3, 1);
  const GridPos next = FindTargetCell(midX, midY, one);
  EXPECT_EQ(next.u, 4);
  EXPECT_EQ(next.v, 2);
  // Taken and no other cell in reach.
  EXPECT_EQ(FindTargetCell(507 + 59 * 2, 35 + 28 * 4, one).u, -1);
  const GridPos far = FindTargetCell(20, 580, one);
  EXPECT_EQ(far.u, -1);
  EXPECT_EQ(far.v, -1);
  // 50 away fits, 51 away does not.
  EXPECT_EQ(FindTargetCell(507, 35 - 50, one).u, 0);
  EXPECT_EQ(FindTargetCell(507, 35 - 53, one).u, -1);  // ApproxDistance(0, 53) is 51
}

TEST_F(MoveTest, PlacingWritesTheEggsAndEmptiesTheFormation) {
  Formation ring = MakeFormation(15);
  ring.pattern[1] = 7;
  ring.patternTint[1] = 3;
  ring.colour[1] = 5;
  Game().difficulty = 3;
  ASSERT_TRUE(PlaceFormation(4, 4, ring));  // anchor (2,2) on (4,4): centre (1,1) on (3,3)
  EXPECT_EQ(CellAt(3, 3).state, CELL_EMPTY);
  EXPECT_EQ(CellAt(2, 3).state, CELL_EGG + 4);  // frame (0,1): colour 5
  EXPECT_EQ(CellAt(2, 3).pattern, 7);
  EXPECT_EQ(CellAt(2, 3).patternTint, 3);
  int eggs = 0;
  for (const PlayCell& c : Game().cells) {
    if (c.state < CELL_EGG) continue;
    ++eggs;
    EXPECT_GE(c.age, 0);
    EXPECT_LE(c.age, 9);
  }
  EXPECT_EQ(eggs, 6);
  EXPECT_EQ(Game().lastShape, 15);
  EXPECT_EQ(ring.present, 0);
  EXPECT_EQ(ring.shape, -1);
  Formation again = MakeFormation(15);
  EXPECT_FALSE(PlaceFormation(4, 4, again));
  EXPECT_EQ(again.present, 1);
}

TEST_F(MoveTest, PlacementStepCountsAndLevelsUp) {
  Game().level = 16;
  Game().placedInLevel = 21;
  Game().refillsSincePlacement = 1;
  Game().nextNest = NEXT_NEST_NONE_FREE;
  int built = 0;
  static int* counter;
  counter = &built;
  GamePlayHooks().buildSaveImage = [] { return ++*counter > 0; };
  ASSERT_TRUE(DropOneEgg(2, 2));
  GamePlayHooks().buildSaveImage = nullptr;
  EXPECT_EQ(built, 1);
  EXPECT_EQ(Game().level, 16);
  EXPECT_EQ(Game().placedInLevel, 0);  // level 16 starts again after 22 placements
  EXPECT_EQ(Game().placedInGame, 1);
  EXPECT_EQ(Game().refillsSincePlacement, 0);
  EXPECT_EQ(Game().nextNest, NEXT_NEST_UNCHOSEN);
  EXPECT_EQ(Game().lastRefillTime, 1000u);
  EXPECT_EQ(Game().hand.present, 0);
  EXPECT_GE(CellAt(2, 2).age, 1);  // a starting age of 0 to 3, aged once after the placement
  EXPECT_LE(CellAt(2, 2).age, 4);
}

TEST_F(MoveTest, LoneEdgeRowScoresByKind) {
  static const struct {
    const char* name;
    int16_t kind;
    int32_t points;
  } cases[] = {{"easy", GAME_EASY, 25}, {"medium", GAME_MEDIUM, 30}, {"hard", GAME_HARD, 35}, {"relaxed", GAME_RELAXED, 18}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoard(c.kind);
    FillRowU(0, 4);
    ASSERT_TRUE(DropOneEgg(0, 4));
    EXPECT_EQ(Game().pendingScore, c.points);
    EXPECT_EQ(Game().levelScore, c.points);
    EXPECT_EQ(Game().lineCredit, 1);
    EXPECT_EQ(CountRemoving(), 5);
    // One full row of constant U, one line scored over its five eggs.
    const std::vector<PlayEvent> rows = EventsOf(PLAY_EVENT_ROW_FULL);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].variant, 1);
    const std::vector<PlayEvent> lines = EventsOf(PLAY_EVENT_LINE_SCORED);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value, c.points);
    EXPECT_EQ(lines[0].eggs, 5);
    EXPECT_EQ(lines[0].sumDifference, -(0 + 1 + 2 + 3 + 4));  // U = 0, V = 0 to 4
    EXPECT_EQ(lines[0].sumTotal, 0 + 1 + 2 + 3 + 4);
  }
}

TEST_F(MoveTest, TwoLinesSharingAnEggOnMedium) {
  NewBoard(GAME_MEDIUM);
  FillRowV(4, 3);
  FillRowU(3, 4);
  ASSERT_TRUE(DropOneEgg(3, 4));
  const std::vector<PlayEvent> lines = EventsOf(PLAY_EVENT_LINE_SCORED);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].value, 95);  // V = 4 is found first: 9 eggs, two lines
  EXPECT_EQ(lines[0].eggs, 9);
  EXPECT_EQ(lines[1].value, 75);  // U = 3 keeps the 7 eggs not taken already
  EXPECT_EQ(lines[1].eggs, 7);
  EXPECT_EQ(Game().pendingScore, 170);
  EXPECT_EQ(Game().lineCredit, 4);
  EXPECT_EQ(CountRemoving(), 16);
  for (const PlayCell& c : Game().cells) EXPECT_EQ(c.lineMarks, 0);
}

TEST_F(MoveTest, CrackedEggKeepsTheRowFromFilling) {
  FillRowV(8, 6);
  CellAt(6, 8).state = CELL_EGG;
  CellAt(6, 8).crack = 1;
  FindAndScoreLines();
  EXPECT_EQ(CountRemoving(), 0);
  EXPECT_EQ(Game().pendingScore, 0);
  // Any other row through it is just as blocked.
  FillRowU(6, 8);
  FindAndScoreLines();
  EXPECT_EQ(CountRemoving(), 0);
}

TEST_F(MoveTest, RowStillBeingRemovedCountsAgainButIsNotMarkedAgain) {
  FillRowU(0, 4);
  ASSERT_TRUE(DropOneEgg(0, 4));  // U = 0 removing, 25 points
  FillRowU(8, 4);
  ASSERT_TRUE(DropOneEgg(8, 4));  // U = 8 full, U = 0 found again: two lines
  EXPECT_EQ(Game().pendingScore, 25 + 5 * 5 * 2);
  EXPECT_EQ(Game().lineCredit, 1 + 2);
  EXPECT_EQ(CountRemoving(), 10);
}

TEST_F(MoveTest, RemovalSpeedFollowsThePlaceInLine) {
  FillRowV(4, -1);
  FindAndScoreLines();
  EXPECT_EQ(CellAt(0, 4).placeInLine, 1);
  EXPECT_EQ(CellAt(8, 4).placeInLine, 9);
  int frames = 0, goneFirst = 0, goneLast = 0;
  while (CountRemoving() > 0 && frames < 200) {
    AdvanceRemovals();
    ++frames;
    EXPECT_EQ(Game().removing, 1);
    if (!goneLast && CellAt(8, 4).state == CELL_EMPTY) goneLast = frames;
    if (!goneFirst && CellAt(0, 4).state == CELL_EMPTY) goneFirst = frames;
  }
  EXPECT_EQ(goneLast, 40);
  EXPECT_EQ(goneFirst, 86);
  AdvanceRemovals();
  EXPECT_EQ(Game().removing, 0);
  EXPECT_EQ(CellAt(0, 4).preview, PREVIEW_NONE);
}

TEST_F(MoveTest, EggsAgeAndCrackAtSixtyOne) {
  PutEgg(1, 1, 59);
  PutEgg(1, 2, 60);
  PutEgg(1, 3, 10);
  CellAt(1, 3).lineMarks = 1;  // in a pending line: does not age
  PutEgg(1, 4, 5);
  CellAt(1, 4).removal = 30;   // being removed: does not age
  Game().crackCounter = 5;
  AgeEggs();
  EXPECT_EQ(CellAt(1, 1).age, 60);
  EXPECT_EQ(CellAt(1, 1).crack, 0);
  EXPECT_EQ(CellAt(1, 2).crack, 1);  // counter 5 wraps to 0: crack image 1
  EXPECT_EQ(CellAt(1, 2).age, 0);
  EXPECT_EQ(CellAt(1, 3).age, 10);
  EXPECT_EQ(CellAt(1, 4).age, 5);
  AgeEggs();
  EXPECT_EQ(CellAt(1, 1).crack, 2);
  AgeEggs();
  EXPECT_EQ(CellAt(1, 2).age, 0);  // cracked eggs never age again
  // Each crack is reported with its cell, for its sounds and sparkles.
  const std::vector<PlayEvent> cracks = EventsOf(PLAY_EVENT_EGG_CRACKED);
  ASSERT_EQ(cracks.size(), 2u);
  EXPECT_EQ(cracks[0].u, 1);
  EXPECT_EQ(cracks[0].v, 2);
  EXPECT_EQ(cracks[1].v, 1);
}

TEST_F(MoveTest, PointsStopAtTheLimitsInsteadOfWrapping) {
  for (int i = 0; i < 40; ++i) AddPoints(10);
  EXPECT_EQ(Game().pendingScore, 400);
  EXPECT_EQ(Game().levelScore, 400);
  Game().pendingScore = INT32_MAX - 5;
  Game().levelScore = INT32_MAX;
  AddPoints(10);
  EXPECT_EQ(Game().pendingScore, INT32_MAX);
  EXPECT_EQ(Game().levelScore, INT32_MAX);
}

TEST_F(MoveTest, PlacementsAreCountedUpTo125) {
  Formation one = MakeFormation(0);
  CountPlacements(one);
  EXPECT_EQ(one.placements, 125);  // 61 cells in six turns
  PutEgg(4, 4);
  Formation ring = MakeFormation(15);
  const Formation before = ring;
  CountPlacements(ring);
  // The ring fits wherever its six cells are empty, in all six turns alike.
  int fits = 0;
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v) fits += FormationFits(u, v, ring);
  EXPECT_EQ(ring.placements, std::min(125, 6 * fits));
  ring.placements = before.placements;
  EXPECT_TRUE(SameFormation(ring, before));  // orientation kept

  // Only the seven cells around (4,4) open: the ring fits once per turn.
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v)) PutEgg(u, v);
  static const int OPEN[7][2] = {{4, 4}, {5, 4}, {3, 4}, {4, 5}, {4, 3}, {5, 5}, {3, 3}};
  for (const auto& o : OPEN) CellAt(o[0], o[1]).state = CELL_EMPTY;
  CountPlacements(ring);
  EXPECT_EQ(ring.placements, 6);
  ResetBoard();

  // Full board but one cell: only single eggs fit.
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v) && !(u == 2 && v == 5)) PutEgg(u, v);
  Game().hand = MakeFormation(0);
  Game().nest[0] = MakeFormation(1);
  Game().nest[2] = MakeFormation(4);
  RecountAll();
  EXPECT_EQ(Game().hand.placements, 6);
  EXPECT_EQ(Game().nest[0].placements, 0);
  EXPECT_EQ(Game().placementTotal, 6);
  EXPECT_EQ(Game().formationCount, 3);
}

TEST_F(MoveTest, OutOfSpaceWaitsForTheLastRemoval) {
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v)) PutEgg(u, v);
  CellAt(0, 0).state = CELL_EMPTY;
  CellAt(4, 4).crack = 1;  // no row through it is full
  for (int v = 1; v < 5; ++v) CellAt(0, v).crack = 1;
  Game().nest[0] = MakeFormation(1);
  Game().nest[1] = MakeFormation(2);
  Game().nest[2] = MakeFormation(3);
  CellAt(8, 8).removal = 590;
  CellAt(8, 8).placeInLine = 9;
  Game().removing = 1;
  RecountAll();
  EXPECT_EQ(Game().placementTotal, 0);
  EXPECT_FALSE(IsOutOfSpace());
  AdvanceRemovals();  // the egg goes, (8,8) and (0,0) are two lone holes
  EXPECT_EQ(Game().removing, 1);
  EXPECT_FALSE(IsOutOfSpace());
  AdvanceRemovals();
  EXPECT_EQ(Game().removing, 0);
  EXPECT_TRUE(IsOutOfSpace());
  Game().gameOver = 1;
  EXPECT_FALSE(IsOutOfSpace());
}
