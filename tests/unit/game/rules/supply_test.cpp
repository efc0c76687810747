#include "game/rules/supply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/rules/moves.h"
#include "game/rules/play_actions.h"
#include "game/rules/play_frame.h"
#include "game/rules/play_rules.h"
#include "game/rules/save_image.h"
#include "tests/unit/game/rules/play_fixture.h"

namespace {

std::array<int, SHAPE_COUNT> QueueCounts() {
  std::array<int, SHAPE_COUNT> counts = {};
  for (int16_t s : Game().shapeQueue) {
    EXPECT_GE(s, 0);
    EXPECT_LT(s, SHAPE_COUNT);
    if (s >= 0 && s < SHAPE_COUNT) ++counts[s];
  }
  return counts;
}

int Present() {
  const GameState& g = Game();
  return g.hand.present + g.nest[0].present + g.nest[1].present + g.nest[2].present;
}

// Three formations waiting: two in nests, one in hand.
void ThreeWaiting() {
  Game().nest[0] = MakeFormation(1);
  Game().nest[1] = MakeFormation(2);
  Game().hand = MakeFormation(3);
  Game().hand.sourceNest = 2;
  RecountAll();
}

}  // namespace

using SupplyTest = PlayTest;

TEST_F(SupplyTest, KindsStartAtTheirLevels) {
  static const struct {
    const char* name;
    int16_t kind, difficulty, level;
  } cases[] = {{"easy", GAME_EASY, 1, 1},
               {"medium", GAME_MEDIUM, 2, 3},
               {"hard", GAME_HARD, 3, 5},
               {"relaxed", GAME_RELAXED, 3, 1},
               {"unknown kind keeps the last", 9, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChooseGameKind(c.kind);
    StartGame(false, 5000);
    EXPECT_EQ(Game().difficulty, c.difficulty);
    EXPECT_EQ(Game().level, c.level);
    EXPECT_EQ(Game().placementTotal, 1);
    EXPECT_EQ(Present(), 0);
    EXPECT_EQ(Game().gameOver, 0);
    EXPECT_EQ(Game().clockStartTime, 5000u);
  }
}

TEST_F(SupplyTest, QueueAtLevelOneAndAtTheMediumStart) {
  ChooseGameKind(GAME_EASY);
  StartGame(false, 100);
  const std::array<int, SHAPE_COUNT> easy = QueueCounts();
  const std::array<int, SHAPE_COUNT> levelOne = {1, 1, 1, 4, 5, 5, 5};
  EXPECT_EQ(easy, levelOne);

  ChooseGameKind(GAME_MEDIUM);
  StartGame(false, 100);
  EXPECT_EQ(Game().queuePosition, 0);
  const LevelRow& row = LevelTable(Game().level);
  EXPECT_EQ(row.colours, 4);
  EXPECT_EQ(row.highestPattern, 3);
  EXPECT_EQ(row.shapesInPlay, 9);
  const std::array<int, SHAPE_COUNT> medium = QueueCounts();
  EXPECT_EQ(medium[0], 1);
  EXPECT_EQ(medium[1], 1);
  EXPECT_EQ(medium[2], 1);
  for (int s = 9; s < SHAPE_COUNT; ++s) EXPECT_EQ(medium[s], 0);
}

TEST_F(SupplyTest, HighLevelsLeaveSmallShapesOut) {
  static const struct {
    int level;
    std::array<bool, 6> absent;  // shapes 0 to 5
  } cases[] = {
      {10, {false, false, false, false, false, false}},
      {11, {true, false, false, false, false, false}},
      {12, {true, true, false, false, false, false}},
      {13, {true, true, true, false, false, false}},
      {14, {true, true, true, false, true, false}},
      {15, {true, true, true, false, true, true}},
      {16, {true, true, true, false, true, true}},
      {40, {true, true, true, false, true, true}},  // clamped to 16
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    StartLevel(c.level - 1, 0);  // the previous queue holds shapes 4 and 5
    StartLevel(c.level, 0);
    const std::array<int, SHAPE_COUNT> counts = QueueCounts();
    for (int s = 0; s < 6; ++s) EXPECT_EQ(counts[s] == 0, c.absent[s]) << "shape " << s;
    EXPECT_GT(counts[15], 0);
  }
  EXPECT_EQ(Game().level, 16);
}

TEST_F(SupplyTest, NewFormationsNeverRepeatTheShapesInPlay) {
  StartLevel(5, 0);
  RandomSeed(11);
  for (int round = 0; round < 300; ++round) {
    Game().hand = MakeFormation(3 + round % 4);
    Game().lastShape = int8_t(7 + round % 3);
    Game().nest[0] = MakeFormation(round % 3);
    ClearFormation(Game().nest[1]);
    Game().nest[2] = MakeFormation(10 - round % 2 * 6);
    NewFormation(Game().nest[1], 1);
    const Formation& f = Game().nest[1];
    ASSERT_EQ(f.present, 1);
    EXPECT_NE(f.shape, Game().hand.shape);
    EXPECT_NE(f.shape, Game().lastShape);
    EXPECT_NE(f.shape, Game().nest[0].shape);
    EXPECT_NE(f.shape, Game().nest[2].shape);
    EXPECT_LT(f.shape, LevelTable(5).shapesInPlay);
    const LevelRow& row = LevelTable(5);
    for (int k = 0; k < FRAME_CELLS; ++k) {
      if (!ShapeTable[f.shape][k]) {
        EXPECT_EQ(f.colour[k], 0);
        continue;
      }
      EXPECT_GE(f.colour[k], 1);
      EXPECT_LE(f.colour[k], row.colours);
      EXPECT_LE(f.pattern[k], row.highestPattern);
      EXPECT_GE(f.patternOpacity[k], 50);
      EXPECT_LE(f.patternOpacity[k], row.highestPatternOpacity);
      EXPECT_LT(f.patternTint[k], row.tints);
    }
  }
  EXPECT_EQ(Game().refillTimer, 0);
  EXPECT_EQ(Game().formationCount, 4);
}

TEST_F(SupplyTest, NextNestRules) {
  static const struct {
    const char* name;
    std::array<bool, 3> full;
    int handFrom;  // -1: nothing in hand
    int16_t next, chosen;
  } cases[] = {
      {"all free: the last nest", {false, false, false}, -1, -1, 2},
      {"the chosen nest while free", {false, false, false}, -1, 0, 0},
      {"chosen nest filled meanwhile", {true, false, true}, -1, 0, 1},
      {"not the source of the hand", {false, false, false}, 2, -1, 1},
      {"source of the hand kept even when chosen", {true, false, false}, 2, 2, 1},
      {"none free", {true, true, true}, -1, -1, 3},
      {"only the source free", {true, true, false}, 2, -1, 3},
      {"out-of-range choice ignored", {false, false, false}, -1, 7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetBoard();
    for (int n = 0; n < NEST_COUNT; ++n)
      if (c.full[n]) Game().nest[n] = MakeFormation(n);
    if (c.handFrom >= 0) {
      Game().hand = MakeFormation(5);
      Game().hand.sourceNest = uint8_t(c.handFrom);
    }
    Game().nextNest = c.next;
    EXPECT_EQ(ChooseNextNest(), c.chosen);
  }
}

TEST_F(SupplyTest, TimerClimbsSlowerWhileThreeWait) {
  static const struct {
    const char* name;
    int16_t credit, level;
    bool three;
    int frames, expected;
  } cases[] = {
      {"nests free: every frame", 0, 1, false, 12, 12},
      {"three waiting: every sixth frame", 0, 1, true, 12, 2},
      {"credit 21: every frame", 21, 1, true, 12, 12},
      {"credit 10: every fourth frame", 10, 1, true, 12, 3},
      {"level 15: two at a time", 0, 15, false, 12, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game().refillTimer = 0;
    Game().timerDivider = 0;
    Game().lineCredit = c.credit;
    Game().level = c.level;
    Game().presentCount = c.three ? 3 : 1;
    for (int i = 0; i < c.frames; ++i) TickRefillTimer();
    EXPECT_EQ(Game().refillTimer, c.expected);
  }
  ChooseGameKind(GAME_RELAXED);
  Game().refillTimer = 0;
  TickRefillTimer();
  EXPECT_EQ(Game().refillTimer, 0);
}

TEST_F(SupplyTest, FirstFormationComes700MillisecondsAfterTheStart) {
  StartGame(false, 10000);
  RefillStep(10700);
  EXPECT_EQ(Present(), 0);
  RefillStep(10701);
  ASSERT_EQ(Present(), 1);
  EXPECT_EQ(Game().nest[2].present, 1);  // the last nest first
  EXPECT_EQ(Game().refillsSincePlacement, 1);
  EXPECT_EQ(Game().nextNest, NEXT_NEST_UNCHOSEN);
  EXPECT_EQ(Game().lastRefillTime, 10701u);
  // With a formation waiting, only the timer brings the next one.
  RefillStep(20000);
  EXPECT_EQ(Present(), 1);
  Game().refillTimer = REFILL_TIMER_FULL;
  RefillStep(20001);
  EXPECT_EQ(Present(), 2);
  EXPECT_EQ(Game().refillTimer, 0);
}

TEST_F(SupplyTest, ExpiredTimerCracksTheOldestFreeEggInAHardGame) {
  NewBoard(GAME_HARD);
  PutEgg(1, 1, 20);
  PutEgg(2, 2, 33);
  PutEgg(3, 3, 33);  // same age, later: not chosen
  PutEgg(4, 4, 50);
  CellAt(4, 4).lineMarks = 2;  // older but in a pending line
  PutEgg(5, 5, 58);
  CellAt(5, 5).removal = 10;   // being removed
  ThreeWaiting();
  Game().refillTimer = 449;
  Game().timerDivider = 5;
  Game().presentCount = 3;
  TickRefillTimer();
  EXPECT_EQ(Game().refillTimer, 450);
  RefillStep(1000);
  EXPECT_EQ(CellAt(2, 2).crack, 2);  // the counter moved from 0 to 1
  EXPECT_EQ(CellAt(3, 3).crack, 0);
  EXPECT_EQ(CellAt(4, 4).crack, 0);
  EXPECT_EQ(CellAt(3, 3).age, 34);  // the others aged once
  EXPECT_EQ(CellAt(1, 1).age, 21);
  EXPECT_EQ(Game().refillTimer, 0);
  EXPECT_EQ(Game().refillsSincePlacement, 1);
  EXPECT_EQ(Present(), 3);
}

TEST_F(SupplyTest, ExpiredTimerOnABoardWithoutFreeEggsLaysACrackedOne) {
  NewBoard(GAME_MEDIUM);
  ThreeWaiting();
  Game().refillTimer = REFILL_TIMER_FULL;
  RefillStep(1000);
  int cracked = 0;
  for (const PlayCell& c : Game().cells) {
    if (c.state < CELL_EGG) continue;
    ++cracked;
    EXPECT_EQ(c.state, CELL_EGG);  // colour 1
    EXPECT_GT(c.crack, 0);
    EXPECT_EQ(c.pattern, 0);
  }
  EXPECT_EQ(cracked, 1);
  // A full board of cracked eggs: nothing to choose, the timer still resets.
  for (PlayCell& c : Game().cells)
    if (c.state == CELL_EMPTY) {
      c.state = CELL_EGG;
      c.crack = 3;
    }
  Game().refillTimer = REFILL_TIMER_FULL;
  RefillStep(2000);
  EXPECT_EQ(Game().refillTimer, 0);
  EXPECT_EQ(Game().refillsSincePlacement, 2);
}

TEST_F(SupplyTest, RelaxedGamesRefillEvery700MillisecondsAndNeverTimerCrack) {
  NewBoard(GAME_RELAXED);
  StartGame(false, 0);
  uint32_t now = 0;
  uint32_t fills[3] = {};
  int filled = 0;
  for (int frame = 0; frame < 200 && filled < 3; ++frame) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
    if (Present() > filled) fills[filled++] = now;
  }
  ASSERT_EQ(filled, 3);
  EXPECT_GT(fills[0], 700u);
  EXPECT_LE(fills[0], 700u + 31);
  EXPECT_GT(fills[1] - fills[0], 700u);
  EXPECT_LE(fills[1] - fills[0], 700u + 31);
  EXPECT_GT(fills[2] - fills[1], 700u);
  EXPECT_LE(fills[2] - fills[1], 700u + 31);

  PutEgg(1, 1, 40);
  Game().refillTimer = 460;
  RefillStep(now + 5000);
  EXPECT_EQ(CellAt(1, 1).crack, 0);
  EXPECT_EQ(Game().refillTimer, 0);
}

TEST_F(SupplyTest, StartGameUsesTheSavedGameHooks) {
  static int loads, invalidations;
  loads = invalidations = 0;
  static bool loadWorks;
  GamePlayHooks().loadSavedGame = [] {
    ++loads;
    return loadWorks;
  };
  GamePlayHooks().invalidateSaveFile = [] { ++invalidations; };

  Game().score = 1234;
  Game().level = 9;
  Game().gameOver = 1;
  loadWorks = true;
  StartGame(true, 500);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(invalidations, 1);
  EXPECT_EQ(Game().score, 1234);  // continued: nothing reset
  EXPECT_EQ(Game().level, 9);
  EXPECT_EQ(Game().gameOver, 0);
  EXPECT_EQ(Game().gameStartTime, 500u);

  loadWorks = false;
  StartGame(true, 600);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(invalidations, 2);
  EXPECT_EQ(Game().score, 0);  // no saved game: a new one
  EXPECT_EQ(Game().level, 1);

  StartGame(false, 700);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(invalidations, 3);
  GamePlayHooks() = {};

  // A new game is seeded from the clock: the same start time, the same game.
  StartGame(false, 777);
  int16_t first[SHAPE_QUEUE_LENGTH];
  std::copy(std::begin(Game().shapeQueue), std::end(Game().shapeQueue), first);
  StartGame(false, 777);
  EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(Game().shapeQueue)));
}

TEST_F(SupplyTest, LevelUpStaysAtSixteenAndStartsATransition) {
  ClearPlayEvents();
  Game().level = 15;
  Game().placedInLevel = 21;
  LevelUp(300);
  EXPECT_EQ(Game().level, 16);
  EXPECT_EQ(Game().placedInLevel, 0);
  LevelUp(400);
  EXPECT_EQ(Game().level, 16);
  int levelUps = 0;  // each asks the play screen for the cross-fade
  for (int i = 0; i < Game().events.count; ++i) levelUps += Game().events.items[i].kind == PLAY_EVENT_LEVEL_UP;
  EXPECT_EQ(levelUps, 2);
  EXPECT_EQ(Game().clockStartTime, 400u);
}

namespace {

// A saved image kept in memory, loaded by the continuing game.
uint8_t g_saved[SAVE_IMAGE_BYTES];
bool g_savedHeld = false;

void FramesOf(uint32_t& now, int n) {
  for (int i = 0; i < n; ++i) {
    now += 31;
    RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
    ClearPlayEvents();
  }
}

// Places a formation where it first fits, picking one up first.
void PlaceFirst(uint32_t now) {
  GameState& g = Game();
  for (int n = 0; n < NEST_COUNT && !g.hand.present; ++n)
    if (g.nest[n].present && g.nest[n].placements > 0) PressNest(n);
  for (int u = 0; u < BOARD_SIZE; ++u)
    for (int v = 0; v < BOARD_SIZE; ++v)
      if (g.hand.present && FormationFits(u, v, g.hand)) {
        PlacementStep(u, v, now);
        return;
      }
}

// The game from a continued start on: a few placements and frames, as text.
std::string PlayOnFrom(uint32_t now) {
  for (int i = 0; i < 6; ++i) {
    FramesOf(now, 40);
    PlaceFirst(now);
  }
  const GameState& g = Game();
  std::string s;
  for (const PlayCell& c : g.cells) s += std::to_string(c.state) + "." + std::to_string(c.age) + "." +
                                        std::to_string(c.crack) + ",";
  for (const Formation* f : {&g.hand, &g.nest[0], &g.nest[1], &g.nest[2]})
    for (int k = 0; k < FRAME_CELLS; ++k) s += std::to_string(f->colour[k]) + ",";
  s += std::to_string(g.score) + " " + std::to_string(RandomRulesHistory().draws);
  return s;
}

}  // namespace

// One chain of play: a continued game goes on exactly where it was saved
// (its generator, its seed, its counters), whatever the run that continues
// it held before, so saving and continuing cannot draw a game anew.
TEST_F(SupplyTest, AContinuedGameGoesOnWhereItWasSaved) {
  static const uint8_t token[RANDOM_TOKEN_BYTES] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
  uint32_t now = 20000;
  ChooseGameKind(GAME_MEDIUM);
  ChooseGameSeed(token);
  StartGame(false, now);
  FramesOf(now, 150);
  for (int i = 0; i < 5; ++i) {
    PlaceFirst(now);
    FramesOf(now, 45);
  }
  // The save: a pairing value, then the image with the generator as it stands.
  DrawPairingValue();
  SaveImageWriteGame(Game(), nullptr, g_saved);
  g_savedHeld = true;
  const RandomHistory saved = RandomRulesHistory();
  const int16_t crackCounter = Game().crackCounter, timerDivider = Game().timerDivider;
  GamePlayHooks().loadSavedGame = [] { return g_savedHeld && SaveImageReadGame(g_saved, Game()); };
  GamePlayHooks().invalidateSaveFile = [] { g_savedHeld = false; };

  static const struct {
    const char* name;
    bool freshRun;  // a new run of the program: another generator, counters at load
    uint32_t at;    // the clock when it continues
  } runs[] = {{"the same run, at once", false, 0}, {"another run, an hour later", true, 3600000},
              {"another run, its clock just started", true, 250}};
  std::string first;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.name);
    g_savedHeld = true;
    if (r.freshRun) {
      GameStateResetToLoad();
      RandomSeed(31337);
      Game().crackCounter = 5;
    }
    const uint32_t start = r.at ? r.at : now;
    StartGame(true, start);
    ASSERT_TRUE(Game().chainKept);
    EXPECT_TRUE(RandomHistoriesEqual(RandomRulesHistory(), saved));
    EXPECT_EQ(Game().crackCounter, crackCounter);
    EXPECT_EQ(Game().timerDivider, timerDivider);
    EXPECT_TRUE(Game().seededByToken);
    EXPECT_EQ(Game().seedToken[0], 9);
    const std::string played = PlayOnFrom(start);
    if (first.empty()) first = played;
    EXPECT_EQ(played, first);
  }
  GamePlayHooks() = {};
}

// A new game starts from its seed and nothing of the run before it; a
// token seeds one game only.
TEST_F(SupplyTest, ANewGameStartsFromItsSeedAlone) {
  static const uint8_t token[RANDOM_TOKEN_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  Game().crackCounter = 4;
  ChooseGameSeed(token);
  StartGame(false, 1000);
  EXPECT_EQ(Game().crackCounter, 0);
  EXPECT_TRUE(Game().seededByToken);
  const RandomHistory seeding = RandomHistoryOfToken(token);
  EXPECT_EQ(RandomRulesHistory().ij, seeding.ij);
  EXPECT_EQ(RandomRulesHistory().kl, seeding.kl);
  StartGame(false, 1000);  // no token chosen again: the clock seeds it
  EXPECT_FALSE(Game().seededByToken);
  EXPECT_EQ(RandomRulesHistory().ij, 1000);
  // The token's words pick the seeding: (w0 xor w2) mod 31329, (w1 xor w3) mod 30082.
  const uint32_t w0 = 0x04030201, w1 = 0x08070605, w2 = 0x0C0B0A09, w3 = 0x100F0E0D;
  EXPECT_EQ(seeding.ij, int32_t((w0 ^ w2) % 31329u));
  EXPECT_EQ(seeding.kl, int32_t((w1 ^ w3) % 30082u));
}

namespace {

// A player of the day's game, as one of several ways of playing: which
// formation it picks, where it places it, whether it undoes, how long it
// waits. The formations it is given, in order, as text.
struct DailyPlayer {
  uint32_t date;
  int style;  // 0 first fit, 1 last fit, 2 first fit with undos and pauses

  std::vector<std::string> Play(int formations) {
    NewBoardForDay();
    static uint8_t image[SAVE_IMAGE_BYTES];
    static bool held;
    held = false;
    GamePlayHooks().buildSaveImage = [] {
      DrawPairingValue();
      SaveImageWriteGame(Game(), nullptr, image);
      held = true;
      return true;
    };
    GamePlayHooks().restoreUndoImage = [] { return held && SaveImageReadGame(image, Game()); };
    GamePlayHooks().dropUndoImage = [] { held = false; };
    ChooseDailyGame(date);
    uint32_t now = 100000 + 7919u * uint32_t(style);
    StartGame(false, now);
    std::vector<std::string> given;
    for (int frame = 0; frame < 200000 && int(given.size()) < formations && !Game().gameOver; ++frame) {
      now += 31;
      RunPlayFrame(PLAY_FRAME_PLAY, now, PlayFrameCalls());
      const PlayEventList& list = Game().events;
      for (int i = 0; i < list.count; ++i) {
        if (list.items[i].kind != PLAY_EVENT_NEST_FILLED) continue;
        // By its place in the day's order: an undo takes a refill back,
        // and the formation given again in its place must be the same.
        const size_t index = Game().formationsMade - 1u;
        const std::string text = Text(Game().nest[list.items[i].u]);
        if (index < given.size()) {
          EXPECT_EQ(given[index], text) << "formation " << index << " given again otherwise";
          given.resize(index + 1);
        } else {
          EXPECT_EQ(index, given.size());
          given.push_back(text);
        }
      }
      ClearPlayEvents();
      if (style == 2 && frame % 7 != 0) continue;  // a slower player
      Move(now);
      if (style == 2 && frame % 5 == 0) ApplyInputAction({PLAY_ACTION_UNDO, 0, 0, 0}, now);
    }
    GamePlayHooks() = {};
    return given;
  }

  void NewBoardForDay() {
    GameStateResetToLoad();
    ResetBoard();
  }

  void Move(uint32_t now) {
    GameState& g = Game();
    if (!g.hand.present) {
      for (int n = style == 1 ? NEST_COUNT - 1 : 0; n >= 0 && n < NEST_COUNT && !g.hand.present; n += style == 1 ? -1 : 1)
        if (g.nest[n].present && g.nest[n].placements > 0) PressNest(n);
      return;
    }
    for (int i = 0; i < BOARD_CELLS; ++i) {
      const int cell = style == 1 ? BOARD_CELLS - 1 - i : i;
      if (FormationFits(cell / BOARD_SIZE, cell % BOARD_SIZE, g.hand)) {
        PlacementStep(cell / BOARD_SIZE, cell % BOARD_SIZE, now);
        return;
      }
    }
  }

  // What a formation shows: its shape and each egg's looks (a place
  // without an egg keeps what an earlier formation left there).
  static std::string Text(const Formation& f) {
    std::string s = std::to_string(f.shape) + ":";
    for (int k = 0; k < FRAME_CELLS; ++k)
      if (f.colour[k] != 0)
        s += std::to_string(f.colour[k]) + "." + std::to_string(f.pattern[k]) + "." +
             std::to_string(f.patternOpacity[k]) + "." + std::to_string(f.patternTint[k]) + " ";
    return s;
  }
};

}  // namespace

// Every player of a day gets the same formations in the same order,
// whatever they do: placing elsewhere, undoing, waiting. Another day gives
// other formations, and the day's game is a Relaxed one.
TEST_F(SupplyTest, EveryPlayerOfADayGetsItsFormationsInOneOrder) {
  const int count = 40;
  std::vector<std::string> first;
  for (int style = 0; style < 3; ++style) {
    SCOPED_TRACE(style);
    DailyPlayer player = {20270102, style};
    const std::vector<std::string> given = player.Play(count);
    ASSERT_GE(given.size(), 20u);
    EXPECT_EQ(Game().gameKind, GAME_RELAXED);
    EXPECT_TRUE(Game().daily);
    if (first.empty()) first = given;
    const size_t common = std::min(first.size(), given.size());
    for (size_t i = 0; i < common; ++i) ASSERT_EQ(given[i], first[i]) << "formation " << i;
  }
  DailyPlayer otherDay = {20270103, 0};
  EXPECT_NE(otherDay.Play(count), first);
  // The seeding a score server checks: the documented function of the day.
  const RandomHistory a = DailySeeding(20270102, 0), b = DailySeeding(20270102, 1);
  EXPECT_FALSE(a.ij == b.ij && a.kl == b.kl);
  EXPECT_EQ(DailySeeding(20270102, 1).ij, b.ij);
  EXPECT_LE(a.ij, 31328);
  EXPECT_LE(a.kl, 30081);
}

TEST_F(SupplyTest, TheDaysOfTheDailyGame) {
  static const struct {
    uint32_t date;
    bool valid;
  } cases[] = {{20270102, true}, {20240229, true}, {20230229, false}, {21000229, false}, {20000229, true},
               {20271301, false}, {20270100, false}, {19991231, false}, {22000101, false}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(IsDailyDate(c.date), c.valid);
  }
  // A day that is none starts no day's game.
  ChooseDailyGame(20230229);
  ChooseGameKind(GAME_EASY);
  StartGame(false, 5);
  EXPECT_FALSE(Game().daily);
  // The formations' own count sets their level: the three that fill the
  // nests and seven placed at level 1, then eight at level 2.
  EXPECT_EQ(DailySupplyLevel(0), 1);
  EXPECT_EQ(DailySupplyLevel(9), 1);
  EXPECT_EQ(DailySupplyLevel(10), 2);
  EXPECT_EQ(DailySupplyLevel(17), 2);
  EXPECT_EQ(DailySupplyLevel(18), 3);
  EXPECT_EQ(DailySupplyLevel(100000), LEVEL_LAST);
}
