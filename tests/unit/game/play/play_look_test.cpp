#include "game/play/play_look.h"

#include <gtest/gtest.h>

#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/random.h"
#include "game/rules/supply.h"

namespace {

class LookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameStateResetToLoad();
    LookResetToLoad();
    EffectsRandomSeed(3);
  }
  void TearDown() override {
    GameStateResetToLoad();
    LookResetToLoad();
  }
  static PlayEvent Event(PlayEventKind kind, int8_t u = -1, int16_t value = 0, uint8_t variant = 0) {
    return {uint8_t(kind), variant, u, -1, value, 0, 0, 0};
  }
  static int LivePopups() {
    int n = 0;
    for (const ScorePopup& p : Look().popups) n += p.age >= 0;
    return n;
  }
  // The rules' events since the last call, taken by the look in order.
  static void TakeEvents() {
    const PlayEventList& list = Game().events;
    for (int i = 0; i < list.count; ++i) LookTakeEvent(list.items[i]);
    ClearPlayEvents();
  }
};

}  // namespace

TEST_F(LookTest, ANewFormationDropsIntoItsNest) {
  LookTakeEvent(Event(PLAY_EVENT_NEST_FILLED, 1));
  EXPECT_EQ(Look().drops.dropOffset[1], NEST_DROP_START);
  EXPECT_EQ(Look().drops.dropSpeed[1], 0);
  static const int16_t offsets[] = {-80, -78, -74, -68, -60, -50, -38, -24, -8, 0, 0};
  for (int16_t o : offsets) EXPECT_EQ(AdvanceNestDrop(1), o);
  EXPECT_EQ(AdvanceNestDrop(3), 0);
  EXPECT_EQ(AdvanceNestDrop(-1), 0);
  LookTakeEvent(Event(PLAY_EVENT_NEST_FILLED, 7));  // no such nest: nothing
  for (int n = 0; n < NEST_COUNT; ++n) EXPECT_EQ(Look().drops.dropOffset[n], 0);
  // The frame's drops: where each nest starts and how far it got.
  LookTakeEvent(Event(PLAY_EVENT_NEST_FILLED, 2));
  AdvanceNestDrop(2);
  const NestDrops d = AdvanceNestDrops();
  EXPECT_EQ(d.before[2], -80);
  EXPECT_EQ(d.after[2], -78);
  EXPECT_EQ(d.before[0], 0);
}

TEST_F(LookTest, TheUndoPutsTheDropsBackAsTheyWereAtItsPoint) {
  LookTakeEvent(Event(PLAY_EVENT_NEST_FILLED, 0));
  for (int i = 0; i < 3; ++i) AdvanceNestDrop(0);
  const SaveImageLook atPoint = Look().drops;
  LookTakeEvent(Event(PLAY_EVENT_UNDO_POINT));
  LookTakeEvent(Event(PLAY_EVENT_NEST_FILLED, 2));
  for (int i = 0; i < 5; ++i) AdvanceNestDrops();
  LookTakeEvent(Event(PLAY_EVENT_UNDONE));
  for (int n = 0; n < NEST_COUNT; ++n) {
    EXPECT_EQ(Look().drops.dropOffset[n], atPoint.dropOffset[n]);
    EXPECT_EQ(Look().drops.dropSpeed[n], atPoint.dropSpeed[n]);
  }
  // A continued game's undo point is where it was saved.
  Look().drops.dropOffset[1] = -12;
  LookTakeEvent(Event(PLAY_EVENT_GAME_STARTED, -1, 1));
  Look().drops.dropOffset[1] = 0;
  LookTakeEvent(Event(PLAY_EVENT_UNDONE));
  EXPECT_EQ(Look().drops.dropOffset[1], -12);
}

TEST_F(LookTest, ALinePopsUpOverItsEggsUntilTheSlotsRunOut) {
  // The five eggs of the row U = 0 (V = 0 to 4): their origins' mean.
  ScreenPoint sum = {0, 0};
  for (int v = 0; v <= 4; ++v) {
    sum.x += CellOrigin(0, v).x;
    sum.y += CellOrigin(0, v).y;
  }
  PlayEvent line = {PLAY_EVENT_LINE_SCORED, 0, -1, -1, 25, 5, -10, 10};
  LookTakeEvent(line);
  const ScorePopup& p = Look().popups[0];
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.points, 25);
  // Over the middle of the eggs, moved by a jitter of 0 to 4 each way.
  EXPECT_GE(p.x, sum.x / 5 + 19 - 13);
  EXPECT_LE(p.x, sum.x / 5 + 19 - 13 + 4);
  EXPECT_GE(p.y, sum.y / 5 + 25 - 24);
  EXPECT_LE(p.y, sum.y / 5 + 25 - 24 + 4);
  for (int i = 0; i < POPUP_SLOTS + 4; ++i) LookTakeEvent(line);
  EXPECT_EQ(LivePopups(), POPUP_SLOTS);
}

TEST_F(LookTest, PopupsGoAtANewLevelAndANewGameButNotAContinuedOne) {
  static const struct {
    const char* name;
    PlayEvent event;
    int left;
  } cases[] = {
      {"level up", {PLAY_EVENT_LEVEL_UP, 0, -1, -1, 5, 0, 0, 0}, 0},
      {"new game", {PLAY_EVENT_GAME_STARTED, 0, -1, -1, 0, 0, 0, 0}, 0},
      {"continued game", {PLAY_EVENT_GAME_STARTED, 0, -1, -1, 1, 0, 0, 0}, 3},
      {"a placement", {PLAY_EVENT_PLACED, 1, 4, 4, 3, 0, 0, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookResetToLoad();
    for (int i = 0; i < 3; ++i) AddScorePopup(300, 200, 10);
    LookTakeEvent(c.event);
    EXPECT_EQ(LivePopups(), c.left);
  }
}

TEST_F(LookTest, TheLevelBannerComesWithALevelUpAndGoesWithANewGameOrAnUndo) {
  static const struct {
    const char* name;
    PlayEvent event;
    bool stays;
  } cases[] = {
      {"a placement", {PLAY_EVENT_PLACED, 1, 4, 4, 3, 0, 0, 0}, true},
      {"a continued game", {PLAY_EVENT_GAME_STARTED, 0, -1, -1, 1, 0, 0, 0}, false},
      {"a new game", {PLAY_EVENT_GAME_STARTED, 0, -1, -1, 0, 0, 0, 0}, false},
      {"an undo", {PLAY_EVENT_UNDONE, 0, -1, -1, 0, 0, 0, 0}, false},
  };
  EXPECT_EQ(Look().banner.age, -1);  // none at program load
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookTakeEvent(Event(PLAY_EVENT_LEVEL_UP, -1, 7));
    EXPECT_EQ(Look().banner.age, 0);
    EXPECT_EQ(Look().banner.level, 7);
    LookTakeEvent(c.event);
    EXPECT_EQ(Look().banner.age >= 0, c.stays);
  }
}

TEST_F(LookTest, ACrackedEggSmokesGreyOverItsCell) {
  LookTakeEvent({PLAY_EVENT_EGG_CRACKED, 0, 2, 5, 0, 0, 0, 0});
  int grey = 0;
  const ScreenPoint top = CellPoint(2, 5, {9, 0});
  for (const Sparkle& s : Look().sparkles) {
    if (s.age < 0) continue;
    ++grey;
    EXPECT_EQ(s.kind, SPARKLE_GREY);
    // Minus 8 for the sparkle's own middle; up to 20 above and 5 either side.
    EXPECT_GE(s.x, top.x - 8 - 5);
    EXPECT_LE(s.x, top.x - 8 + 5);
    EXPECT_LE(s.y, top.y - 8);
    EXPECT_GE(s.y, top.y - 8 - 20);
  }
  EXPECT_EQ(grey, 3);
}

TEST_F(LookTest, TheHintFollowsPlacementsRowsAndEasyGames) {
  HintState& h = Look().hint;
  h.cellU = 3;
  LookTakeEvent({PLAY_EVENT_PLACED, 0, 4, 4, 0, 0, 0, 0});  // nothing written: the hint stays
  EXPECT_EQ(h.cellU, 3);
  LookTakeEvent({PLAY_EVENT_PLACED, 1, 4, 4, 2, 0, 0, 0});
  EXPECT_EQ(h.cellU, -1);
  for (int i = 0; i < BOARD_CELLS; ++i) EXPECT_EQ(h.arrowX[i], HINT_NO_ARROW);
  LookTakeEvent(Event(PLAY_EVENT_ROW_FULL, -1, 0, 2));
  EXPECT_EQ(h.directionSeen[2], 1);
  EXPECT_EQ(h.directionSeen[0], 0);
  LookTakeEvent(Event(PLAY_EVENT_ROW_FULL, -1, 0, 9));  // no such direction: nothing

  // A new Hard game leaves the hint as it is; a new Easy game shows it again.
  h.on = 0;
  ChooseGameKind(GAME_HARD);
  StartGame(false, 0);
  TakeEvents();
  EXPECT_EQ(h.on, 0);
  ChooseGameKind(GAME_EASY);
  StartGame(false, 0);
  TakeEvents();
  EXPECT_EQ(h.on, 1);
  EXPECT_EQ(h.directionSeen[2], 0);
}

namespace {

// Eggs of colour 1 + (u + v) % 12 on every play-area cell of the rows
// given: U = 0 (u0), V = 0 (v0), either or both.
void FillRows(bool u0, bool v0) {
  ResetBoard();
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (InPlayArea(u, v) && ((u0 && u == 0) || (v0 && v == 0)))
        CellAt(u, v).state = int8_t(CELL_EGG + (u + v) % 12);
}

int LiveParticles() {
  int n = 0;
  for (const ClearParticle& p : Look().clear.particles) n += p.age >= 0;
  return n;
}

int BurstCells(int lines) {
  int n = 0;
  for (uint8_t l : Look().clear.cellLines) n += l == lines;
  return n;
}

}  // namespace

// The rows of one placement burst together: each egg throws 7 pieces, a
// second row makes it the burst of several (7 more each, every popup of it
// large, the "x 2" badge); the next placement's row starts a burst of one.
TEST_F(LookTest, ClearedRowsBurstAndSeveralAtOnceBurstMore) {
  static const struct {
    const char* name;
    bool u0, v0;
    int lines, eggs;  // rows scored, eggs removed
  } cases[] = {
      {"one row", true, false, 1, 5},
      {"two rows crossing", true, true, 2, 9},  // 5 + 5, one egg shared
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookResetToLoad();
    FillRows(c.u0, c.v0);
    FindAndScoreLines();
    TakeEvents();
    const ClearBurst& b = Look().clear;
    EXPECT_EQ(b.lines, c.lines);
    EXPECT_EQ(BurstCells(c.lines), c.eggs);
    EXPECT_EQ(LiveParticles(), 7 * c.eggs * c.lines);
    EXPECT_EQ(LivePopups(), c.lines);
    for (const ScorePopup& p : Look().popups)
      if (p.age >= 0) EXPECT_EQ(p.lines, c.lines);
    EXPECT_EQ(b.badgeAge, c.lines >= 2 ? 0 : -1);
    // Another event ends the burst: the next row is one row again.
    LookTakeEvent(Event(PLAY_EVENT_PLACED, 4, 1));
    FillRows(false, true);
    FindAndScoreLines();
    TakeEvents();
    EXPECT_EQ(Look().clear.lines, 1);
  }
}

// The pieces scatter by a generator of their own: the effects' shared one
// gives the popups' jitter and nothing more, so every other effect draws
// the numbers it drew before rows burst.
TEST_F(LookTest, BurstsLeaveTheEffectsGeneratorAsThePopupsLeaveIt) {
  FillRows(true, true);
  EffectsRandomSeed(11);
  FindAndScoreLines();
  TakeEvents();
  ASSERT_GT(LiveParticles(), 0);
  const int32_t after = EffectsRandomRange(0, 1000000);
  EffectsRandomSeed(11);
  for (int i = 0; i < 2 * 2; ++i) EffectsRandomRange(0, 4);  // two popups, two jitters each
  EXPECT_EQ(EffectsRandomRange(0, 1000000), after);
}

TEST_F(LookTest, RemovalFramesCountFromTheRemovalValue) {
  static const struct {
    int16_t removal, placeInLine;
    int32_t frames;
  } cases[] = {{0, 3, -1}, {1, 3, 0}, {9, 3, 0}, {10, 3, 1}, {1 + 7 * 7, 1, 7}, {599, 9, 39}};
  for (const auto& c : cases) {
    PlayCell cell{};
    cell.removal = c.removal;
    cell.placeInLine = c.placeInLine;
    EXPECT_EQ(RemovalFrames(cell), c.frames) << c.removal << " " << c.placeInLine;
  }
}
