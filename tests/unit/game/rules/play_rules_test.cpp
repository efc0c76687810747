/*
 * Calls the single steps and input actions of the rules directly, without a frame around them
 * except in the last test. A test writes the fields a rule reads into Game(), calls the rule with
 * a time of its own choosing, and checks both the returned value and the state left behind. Tests
 * that put formations into nests by hand call RecountAll before the rules look at them. The last
 * test fills the state with random bytes and checks nothing but that the rules survive it.
 */
#include "game/rules/play_rules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "game/rules/moves.h"
#include "game/rules/play_frame.h"
#include "tests/unit/game/rules/play_fixture.h"

using FrameTest = PlayTest;

// The play clock starts 64 ms after clockStartTime: with a start of 1000, the call at 1063 changes
// nothing and the one at 1064 counts. Each call then moves a tenth of the pending score, rounded
// down: 25 gives 2, 19 gives 1. Below ten the whole rest moves at once, so 9 takes the score from
// 16 to 25.
TEST_F(FrameTest, ClockWaitsThenPendingScoreFlowsATenthAFrame) {
  Game().clockStartTime = 1000;
  Game().pendingScore = 25;
  Game().presentCount = 3;
  PlayClockStep(1063, true, false);
  EXPECT_EQ(Game().pendingScore, 25);
  EXPECT_EQ(Game().ticks, 0u);
  static const struct {
    int32_t score, pending;
  } flow[] = {{2, 23}, {4, 21}, {6, 19}, {7, 18}, {8, 17}, {9, 16}, {10, 15}, {11, 14}, {12, 13},
              {13, 12}, {14, 11}, {15, 10}, {16, 9}, {25, 0}, {25, 0}};
  uint32_t now = 1064;
  for (const auto& f : flow) {
    // Time advances by a single millisecond here, yet each call counts one tick, the last one too,
    // when no score is pending any more.
    PlayClockStep(now++, true, false);
    EXPECT_EQ(Game().score, f.score);
    EXPECT_EQ(Game().pendingScore, f.pending);
  }
  EXPECT_EQ(Game().ticks, 15u);
}

TEST_F(FrameTest, ClockStandsStillOffThePlayScreen) {
  static const struct {
    const char* name;
    bool current, instructions, over;
    uint32_t ticks;
  } cases[] = {{"playing", true, false, false, 1},
               {"another screen", false, false, false, 0},
               {"instructions showing", true, true, false, 0},
               {"game over", true, false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoard(GAME_HARD);
    Game().gameOver = c.over;
    Game().pendingScore = 100;
    Game().presentCount = 3;
    PlayClockStep(5000, c.current, c.instructions);
    EXPECT_EQ(Game().ticks, c.ticks);
    EXPECT_EQ(Game().score, 10);  // the score flows in every case
  }
}

TEST_F(FrameTest, OutOfSpaceEndsTheGame) {
  Game().formationCount = 3;
  Game().placementTotal = 0;
  Game().score = 400;
  Game().pendingScore = 35;
  // Three formations and no placement for any of them end the game. The pending 35 points are
  // added in one go, 400 to 435, rather than a tenth at a time.
  EXPECT_TRUE(CheckOutOfSpace(9000));
  EXPECT_STREQ(Game().gameOverText, "Game Over|(Out of Space)");
  EXPECT_EQ(Game().score, 435);
  EXPECT_EQ(Game().pendingScore, 0);
  EXPECT_EQ(Game().gameOverMode, 0);
  EXPECT_EQ(Game().gameOverTime, 9000u);
  EXPECT_FALSE(CheckOutOfSpace(9100));  // once
  // The game counts as shown over only after more than 5000 ms: ended at 9000, not yet at 14000,
  // but at 14001.
  EXPECT_FALSE(GameOverShown(14000));
  EXPECT_TRUE(GameOverShown(14001));

  // Ending a game that is already over replaces its text and mode. The text is cut so that its
  // terminating zero still fits into the capacity.
  EndGame("A text longer than the thirty-one bytes it may keep", 1, 0);
  EXPECT_EQ(std::strlen(Game().gameOverText), size_t(GAME_OVER_TEXT_CAPACITY - 1));
  EXPECT_EQ(Game().gameOverMode, 1);
}

TEST_F(FrameTest, PressureRaisesTheTimerWhenNothingCanMove) {
  static const struct {
    const char* name;
    // Despite its name, handFits set to false clears the placements of the formations in the
    // nests; the hand's own are left alone.
    bool nestFull[3], handFits, hand;
    bool current, instructions;
    int16_t timer;
  } cases[] = {
      {"two nests free", {true, false, false}, true, false, true, false, 2},
      {"one free, movable", {true, true, false}, true, false, true, false, 0},
      {"nothing movable", {true, true, true}, false, false, true, false, 2},
      {"instructions showing", {true, false, false}, true, false, true, true, 0},
      {"another screen", {true, false, false}, true, false, false, false, 0},
      {"hand counts as taking a nest", {true, false, false}, true, true, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewBoard(GAME_HARD);
    for (int n = 0; n < NEST_COUNT; ++n)
      if (c.nestFull[n]) Game().nest[n] = MakeFormation(n + 1);
    if (c.hand) {
      // Shape 6 in hand, taken from nest 2: with nest 0 full this leaves one nest free instead of
      // two, so the timer stays at 0.
      Game().hand = MakeFormation(6);
      Game().hand.sourceNest = 2;
    }
    // Must run before the placements are cleared below, since a recount afterwards would work them
    // out again and undo the case.
    RecountAll();
    if (!c.handFits)
      for (Formation& f : Game().nest) f.placements = 0;
    Game().refillTimer = 0;
    Game().lastRefillTime = 0;
    // The same order as in a frame: the nests' step comes before the pressure step.
    NestChoiceStep();
    PressureStep(100, c.current, c.instructions);
    EXPECT_EQ(Game().refillTimer, c.timer);
  }
}

// Gives the nearest nest within reach, or -1. The reach to the side ends between 74 and 80 pixels:
// (199, 310) still finds nest 0, (205, 310) finds none.
TEST_F(FrameTest, NestUnderPoint) {
  static const struct {
    const char* name;
    int32_t x, y;
    int nest;
  } cases[] = {{"on nest 0", 125, 310, 0},     {"on nest 2", 275, 495, 2},
               {"between 0 and 1, nearer 1", 140, 370, 1}, {"just in reach", 125 + 74, 310, 0},
               {"out of reach", 125 + 80, 310, -1}, {"play area", 500, 300, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NestUnderPoint(c.x, c.y), c.nest);
  }
}

// One long sequence: each press starts from the nests and hand that the presses before it left, so
// a line cannot be moved or dropped alone.
TEST_F(FrameTest, PressingNests) {
  Game().nest[0] = MakeFormation(1);
  Game().nest[1] = MakeFormation(2);
  RecountAll();
  // Makes the empty nest 2 the next one to fill, which is why pressing it hurries the refill
  // instead of doing nothing.
  Game().nextNest = 2;

  EXPECT_EQ(PressNest(2), NEST_HURRIED);  // empty next nest
  EXPECT_EQ(Game().refillTimer, REFILL_TIMER_FULL);
  EXPECT_EQ(PressNest(0), NEST_PICKED_UP);
  EXPECT_EQ(Game().hand.shape, 1);
  EXPECT_EQ(Game().hand.sourceNest, 0);
  EXPECT_EQ(Game().nest[0].present, 0);
  EXPECT_EQ(PressNest(1), NEST_SWAPPED);  // hand back to nest 0, nest 1 in hand
  EXPECT_EQ(Game().hand.shape, 2);
  EXPECT_EQ(Game().hand.sourceNest, 1);
  EXPECT_EQ(Game().nest[0].shape, 1);
  EXPECT_EQ(Game().nest[1].present, 0);
  EXPECT_EQ(PressNest(2), NEST_PUT_BACK);  // into another empty nest
  EXPECT_EQ(Game().nest[2].shape, 2);
  EXPECT_EQ(Game().hand.present, 0);
  EXPECT_EQ(Game().nextNest, NEXT_NEST_UNCHOSEN);
  EXPECT_EQ(PressNest(1), NEST_NOTHING);  // empty, not the next nest

  Game().nest[2].placements = 0;  // fits nowhere: stays in the nest
  EXPECT_EQ(PressNest(2), NEST_NOTHING);
  EXPECT_EQ(Game().nest[2].present, 1);
  EXPECT_EQ(PressNest(0), NEST_PICKED_UP);
  EXPECT_EQ(PressNest(2), NEST_NOTHING);  // no swap for a formation without placement
  // Numbers just outside 0 to 2 are accepted as input and change nothing.
  EXPECT_EQ(PressNest(-1), NEST_NOTHING);
  EXPECT_EQ(PressNest(3), NEST_NOTHING);
}

TEST_F(FrameTest, TurningTheHand) {
  EXPECT_FALSE(TurnHand(1));
  Game().hand = MakeFormation(7);
  const Formation start = Game().hand;
  // Six single turns make a full circle. The bytes are compared exactly, so neither the colours
  // nor the target positions may drift on the way round.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(TurnHand(1));
  EXPECT_EQ(0, std::memcmp(Game().hand.colour, start.colour, sizeof start.colour));
  EXPECT_EQ(0, std::memcmp(Game().hand.targetX, start.targetX, sizeof start.targetX));
  TurnHand(1);
  // Turns add up modulo six: one and five make six, which brings back the colours and the anchor.
  TurnHand(5);  // wheel forward: back the other way
  EXPECT_EQ(0, std::memcmp(Game().hand.colour, start.colour, sizeof start.colour));
  EXPECT_EQ(Game().hand.anchorU, start.anchorU);
  EXPECT_EQ(Game().hand.anchorV, start.anchorV);
  EXPECT_EQ(Game().hand.moving, 1);
}

TEST_F(FrameTest, PressingTheBoardPlacesTheHand) {
  // The point that later takes the formation is pressed first with an empty hand, so the refusal
  // can come only from the hand.
  EXPECT_FALSE(PressBoard(507, 35, 100));
  Game().hand = MakeFormation(0);
  Game().hand.sourceNest = 1;
  EXPECT_FALSE(PressBoard(20, 580, 100));  // nowhere near a cell
  EXPECT_EQ(Game().hand.present, 1);
  ASSERT_TRUE(PressBoard(507, 35, 100));
  EXPECT_GE(CellAt(0, 0).state, CELL_EGG);
  EXPECT_EQ(Game().hand.present, 0);
  EXPECT_EQ(Game().placedInGame, 1);
}

// A game state of arbitrary bytes (what a damaged image could restore)
// still runs frames and actions without reading outside its tables.
TEST(DamagedState, RulesStayInsideTheirTables) {
  RandomSeed(77);
  // A fixed seed above gives the same damaged states in every run, so a failing round can be
  // repeated.
  for (int round = 0; round < 300; ++round) {
    GameStateResetToLoad();
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&Game());
    // The filling stops at the event list, which keeps its reset state; fields declared before it
    // get arbitrary values.
    for (size_t i = 0; i < offsetof(GameState, events); ++i) bytes[i] = uint8_t(RandomRange(0, 255));
    // A random non-zero value here would mean an ended game, and the frames would leave out much
    // of the rules.
    Game().gameOver = 0;
    uint32_t now = uint32_t(RandomRange(0, 1 << 30));
    for (int frame = 0; frame < 20; ++frame) {
      now += 31;
      RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
      ClearPlayEvents();
      // The arguments reach one past the valid nests at both ends, and the turns include 0 and 6.
      PressNest(RandomRange(-1, 3));
      TurnHand(RandomRange(0, 6));
      PressBoard(RandomRange(0, 799), RandomRange(0, 599), now);
      FindAndScoreLines();
      AgeEggs();
    }
    SUCCEED();
  }
  GameStateResetToLoad();
}
