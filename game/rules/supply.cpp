/*
 * Decides what the player is given and when: starts games and levels, shuffles the shape queue,
 * fills nests, and cracks eggs when the refill timer runs out with three formations waiting.
 * StartGame puts the generators in place first, because the queue and the formations are drawn
 * from them. After that TickRefillTimer advances the timer, and RefillStep reads it and waits, has
 * NewFormation fill one nest, or cracks a cell. All of it works on the thread's GameState. The
 * number and order of random draws belong to the rules: change them and the same seed gives
 * another game.
 */
#include "game/rules/supply.h"

#include "game/rules/moves.h"
#include "game/rules/random.h"

namespace {

// NewFormation draws from a row: level 1 gives shapes 0 to 6, colours 1 to 2, patterns 0 to 1,
// opacity 50 to 64 and tints 0 to 1. The highest values must stay within the limits in
// save_image.cpp, or saved games are refused.
const LevelRow LEVELS[LEVEL_LAST] = {
    // shapes, colours, highest pattern, tints, highest pattern opacity
    {7, 2, 1, 2, 64},     {8, 3, 2, 2, 68},     {9, 4, 3, 2, 72},     {10, 4, 4, 3, 76},
    {11, 5, 5, 4, 80},    {12, 6, 6, 5, 84},    {13, 7, 7, 6, 88},    {14, 8, 8, 7, 92},
    {15, 8, 9, 8, 96},    {16, 9, 10, 9, 100},  {16, 9, 11, 10, 100}, {16, 10, 12, 11, 100},
    {16, 10, 13, 12, 100}, {16, 11, 14, 13, 100}, {16, 12, 15, 13, 100}, {16, 12, 16, 13, 100},
};

// Shapes left out of the queue at high levels: 4 from level 14, 5 from 15.
bool ShapeExcluded(int shape, int level) { return (shape == 4 && level >= 14) || (shape == 5 && level >= 15); }

// A nest whose formation is in the hand stays reserved until the hand no longer holds it, though
// it looks empty.
bool NestMayBeFilled(const GameState& g, int n) {
  if (g.nest[n].present) return false;
  return !(g.hand.present && g.hand.sourceNest == n);
}

// Nest n is the one being filled and is left out: NewFormation has already written the candidate
// into it, so it would match itself and the search would not end. A shape out of range counts as a
// repeat, which makes the caller draw on.
bool ShapeRepeats(const GameState& g, int shape, int n) {
  if (shape < 0 || shape >= SHAPE_COUNT) return true;
  // The day's game looks at the formations given before, never at play.
  if (g.daily) return g.madeShapes[0] == shape || g.madeShapes[1] == shape;
  if (g.hand.shape == shape || g.lastShape == shape) return true;
  for (int i = 0; i < NEST_COUNT; ++i)
    if (i != n && g.nest[i].shape == shape) return true;
  return false;
}

// Stops at 255, where a plain increment would wrap to 0.
uint8_t CountUp(uint8_t count) { return count < 255 ? uint8_t(count + 1) : count; }

// The cell the expired timer cracks: the oldest intact egg outside pending
// lines (first of equal ages); with no such egg, an empty cell, later empty
// cells replacing the choice one time in 21. -1 when neither exists.
int ChooseCrackCell() {
  const GameState& g = Game();
  int chosen = -1;
  int chosenAge = -1;
  bool eggChosen = false;
  for (int u = 0; u < BOARD_SIZE; ++u) {
    for (int v = 0; v < BOARD_SIZE; ++v) {
      const int i = CellIndex(u, v);
      const PlayCell& cell = g.cells[i];
      const bool intact = cell.state >= CELL_EGG && cell.crack == 0 && cell.removal == 0;
      if (intact && cell.lineMarks == 0) {
        // chosenAge is still -1 while only an empty cell is held, so even an egg of age 0
        // displaces it. The strict comparison keeps the first of equal ages.
        if (cell.age > chosenAge) {
          chosen = i;
          chosenAge = cell.age;
          eggChosen = true;
        }
      } else if (!eggChosen && cell.state == CELL_EMPTY) {
        // The first empty cell is taken without a draw, and none is drawn for once an egg is
        // chosen. The count of draws thus depends on the scan order, which a replay must repeat.
        if (chosen < 0 || RandomRange(0, 20) == 0) chosen = i;
      }
    }
  }
  return chosen;
}

}  // namespace

// Levels outside the table get its nearest row, so the index below stays valid.
const LevelRow& LevelTable(int level) {
  if (level < LEVEL_FIRST) level = LEVEL_FIRST;
  if (level > LEVEL_LAST) level = LEVEL_LAST;
  return LEVELS[level - 1];
}

// An unknown kind changes neither field. Relaxed shares difficulty 3 with Hard, so code that must
// tell them apart looks at gameKind.
void ChooseGameKind(int16_t kind) {
  GameState& g = Game();
  switch (kind) {
    case GAME_EASY: g.difficulty = 1; break;
    case GAME_MEDIUM: g.difficulty = 2; break;
    case GAME_HARD:
    case GAME_RELAXED: g.difficulty = 3; break;
    default: return;
  }
  g.gameKind = kind;
}

// Easy starts at 1, Medium at 3, Hard at 5.
int16_t StartingLevel() {
  const GameState& g = Game();
  return g.gameKind == GAME_RELAXED ? int16_t(1) : int16_t(2 * g.difficulty - 1);
}

// Splits YYYYMMDD by division: 20240229 gives 2024, 2, 29 and passes, while 21000229 fails because
// 2100 is no leap year. The month is checked before it indexes DAYS.
bool IsDailyDate(uint32_t date) {
  const uint32_t year = date / 10000, month = date / 100 % 100, day = date % 100;
  if (year < 2000 || year > 2199 || month < 1 || month > 12 || day < 1) return false;
  static const uint8_t DAYS[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && !leap ? 28u : DAYS[month - 1]);
}

// A date that is no day withdraws an earlier request and leaves the kind alone. StartGame uses the
// request up.
void ChooseDailyGame(uint32_t date) {
  GameState& g = Game();
  g.dailyForNextGame = IsDailyDate(date) ? date : 0;
  if (g.dailyForNextGame) ChooseGameKind(GAME_RELAXED);
}

// Hashes the ten characters of the date, such as 2024-02-29, with 64-bit FNV-1a, then mixes in the
// stream number, so streams 0 and 1 of one day get different seeds. No terminator is needed, as
// the loop counts to ten. The result depends on the date and stream alone, so every machine gets
// the same game.
RandomHistory DailySeeding(uint32_t date, int stream) {
  char text[11];
  const uint32_t year = date / 10000, month = date / 100 % 100, day = date % 100;
  const uint32_t digits[10] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, 0, month / 10, month % 10,
                               0, day / 10, day % 10};
  for (int i = 0; i < 10; ++i) text[i] = i == 4 || i == 7 ? '-' : char('0' + digits[i]);
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < 10; ++i) {
    h ^= uint8_t(text[i]);
    h *= 1099511628211ull;
  }
  uint64_t x = h + uint64_t(stream) + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return {int32_t(x % 31329u), int32_t((x >> 32) % 30082u), 0};
}

int16_t DailySupplyLevel(uint32_t index) {
  // All but the three formations that fill the nests at the start placed,
  // as a Relaxed game counts them: level L lasts L + 6 placements.
  uint32_t placed = index > 3 ? index - 3 : 0;
  // index counts from 0. Formations 0 to 9 give at most 6 placed and stay at level 1; index 10
  // gives 7 and reaches level 2, which lasts 8, so index 18 reaches level 3.
  int16_t level = LEVEL_FIRST;
  while (level < LEVEL_LAST && placed >= uint32_t(level + LEVEL_EXTRA_PLACEMENTS)) {
    placed -= uint32_t(level + LEVEL_EXTRA_PLACEMENTS);
    ++level;
  }
  return level;
}

// Null withdraws the token. It serves the next new game only, and a day's game started first drops
// it unused.
void ChooseGameSeed(const uint8_t* token) {
  GameState& g = Game();
  g.tokenForNextGame = token != nullptr;
  for (int i = 0; i < RANDOM_TOKEN_BYTES; ++i) g.nextToken[i] = token ? token[i] : 0;
}

void StartGame(bool continueSaved, uint32_t nowMs) {
  GameState& g = Game();
  PlayHooks& hooks = GamePlayHooks();
  // Cleared before the load hook runs, so a flag left by an earlier load is not taken for this
  // one.
  g.loadedChain = 0;
  // A missing hook or a failed load falls through to a new game.
  const bool continuing = continueSaved && hooks.loadSavedGame && hooks.loadSavedGame();
  if (hooks.invalidateSaveFile) hooks.invalidateSaveFile();
  if (continuing) {
    g.chainKept = g.loadedChain;
    if (g.chainKept) {
      // Drawing again is skipped when the generator already stands where the image was written.
      if (!RandomHistoriesEqual(RandomRulesHistory(), g.loadedRandom)) RandomReplayHistory(g.loadedRandom);
      if (!g.daily) {
        RandomSupplySeparate(false);
      } else if (!RandomSupplyIsSeparate() || !RandomHistoriesEqual(RandomSupplyHistory(), g.loadedSupply)) {
        RandomReplaySupplyHistory(g.loadedSupply);
      }
      g.clockStartTime = nowMs - CLOCK_SETTLE_MS - 1;
      // Sets the last refill REFILL_WAIT_MS + 1 back, just past the wait RefillStep tests, so a
      // continued game need not wait again. Unsigned subtraction keeps the difference right even
      // when nowMs is small.
      g.lastRefillTime = nowMs - REFILL_WAIT_MS - 1;
      // Must follow the restoring above, or it would keep the generator's position from before the
      // load.
      g.undoRandom = RandomRulesSave();
    }
  } else {
    g.score = 0;
    g.pendingScore = 0;
    g.level = StartingLevel();
    g.chainKept = 1;
    // The cracks of a new game are numbered from the first crack picture, not
    // on from the run's game before, so the game depends on nothing before it.
    g.crackCounter = 0;
    g.daily = g.dailyForNextGame != 0;
    g.dailyDate = g.dailyForNextGame;
    g.dailyForNextGame = 0;
    g.seededByToken = !g.daily && g.tokenForNextGame;
    for (int i = 0; i < RANDOM_TOKEN_BYTES; ++i) g.seedToken[i] = g.seededByToken ? g.nextToken[i] : 0;
    g.tokenForNextGame = 0;
    g.formationsMade = 0;
    g.madeShapes[0] = g.madeShapes[1] = -1;
    if (g.daily) {
      // The kind may have been changed since ChooseDailyGame, so it is set again and the level
      // worked out anew.
      ChooseGameKind(GAME_RELAXED);
      g.level = StartingLevel();
      const RandomHistory rules = DailySeeding(g.dailyDate, 0), supply = DailySeeding(g.dailyDate, 1);
      RandomSeedPair(rules.ij, rules.kl);
      RandomSupplySeparate(true, supply.ij, supply.kl);
      g.dailyQueueLevel = uint8_t(DailySupplyLevel(0));  // the queue is filled below
    } else if (g.seededByToken) {
      const RandomHistory seeding = RandomHistoryOfToken(g.seedToken);
      RandomSeedPair(seeding.ij, seeding.kl);
      RandomSupplySeparate(false);
    } else {
      RandomSeed(int32_t(nowMs));
      RandomSupplySeparate(false);
    }
    // Comes after the seeding, because outside the day's game it shuffles a queue at once.
    StartLevel(g.level, nowMs);
    ResetBoard();
    g.lastRefillTime = nowMs;
    // A stale timer from the previous game would bring the first refill
    // early and show the refill bar over empty nests.
    g.refillTimer = 0;
    g.timerDivider = 0;
    g.presentCount = 0;
    g.placementTotal = 1;  // no out-of-space before the first formations arrive
    g.ticks = 0;
    g.formationCount = 0;
    g.placedInLevel = 0;
    g.placedInGame = 0;
    g.lineCredit = 0;
    g.linesScored = 0;
    g.cracksInGame = 0;
    // The day's queue is filled here for the first time. Other games had one from StartLevel
    // already, and the draws of both fills belong to the seed's sequence.
    FillShapeQueue();
  }
  g.gameOver = 0;
  AddPlayEvent(PLAY_EVENT_GAME_STARTED, -1, -1, continuing ? 1 : 0, 0);
  g.gameStartTime = nowMs;
}

void StartLevel(int level, uint32_t nowMs) {
  GameState& g = Game();
  if (level < LEVEL_FIRST) level = LEVEL_FIRST;
  if (level > LEVEL_LAST) level = LEVEL_LAST;
  g.level = int16_t(level);
  g.placedInLevel = 0;
  g.clockStartTime = nowMs;
  g.levelScore = 0;
  // The day's shape queue follows its formations' count instead.
  if (!g.daily) FillShapeQueue();
}

// StartLevel caps the level, so at the last level this begins the same one again, and the event
// carries the level reached.
void LevelUp(uint32_t nowMs) {
  StartLevel(Game().level + 1, nowMs);
  AddPlayEvent(PLAY_EVENT_LEVEL_UP, -1, -1, Game().level, 0);
}

void FillShapeQueue() { FillShapeQueueFor(Game().daily ? Game().dailyQueueLevel : Game().level); }

void FillShapeQueueFor(int level) {
  GameState& g = Game();
  if (level < LEVEL_FIRST) level = LEVEL_FIRST;
  if (level > LEVEL_LAST) level = LEVEL_LAST;
  g.dailyQueueLevel = uint8_t(level);
  int p = 0;
  // Shapes 0, 1 and 2 get one slot each until they drop out after levels 10, 11 and 12; the cycle
  // shares the rest. At level 1 that leaves 19 slots for 6, 5, 4, 3: five each for the first
  // three, four for shape 3.
  if (level <= 10) g.shapeQueue[p++] = 0;
  if (level <= 11) g.shapeQueue[p++] = 1;
  if (level <= 12) g.shapeQueue[p++] = 2;
  // The cycle runs from the top shape down to 3 and starts again. Shapes
  // left out at the level are skipped, so every slot gets an allowed shape.
  const int top = LevelTable(level).shapesInPlay - 1;
  int s = top;
  auto next = [top](int shape) { return shape - 1 <= 2 ? top : shape - 1; };
  for (int slot = p; slot < SHAPE_QUEUE_LENGTH; ++slot) {
    while (ShapeExcluded(s, level)) s = next(s);
    g.shapeQueue[slot] = int16_t(s);
    s = next(s);
  }
  // Each slot swaps with a drawn one, possibly itself, so every fill costs 44 draws.
  for (int pass = 0; pass < 2; ++pass) {
    for (int slot = 0; slot < SHAPE_QUEUE_LENGTH; ++slot) {
      const int other = SupplyRandomRange(0, SHAPE_QUEUE_LENGTH - 1);
      const int16_t held = g.shapeQueue[slot];
      g.shapeQueue[slot] = g.shapeQueue[other];
      g.shapeQueue[other] = held;
    }
  }
  g.queuePosition = 0;
}

void NewFormation(Formation& f, int n) {
  GameState& g = Game();
  ClearFormation(f);
  // The day's formations follow their own count, not the game's level.
  const int level = g.daily ? DailySupplyLevel(g.formationsMade) : g.level;
  // Rebuilt before a shape is picked, so the first formation of a new level comes from that
  // level's queue.
  if (g.daily && level != g.dailyQueueLevel) FillShapeQueueFor(level);
  int shape;
  // Rejected shapes are used up, not put back. At most four are barred (the hand's, the last, two
  // other nests'), and level 1 has seven, so a refilled queue holds one that passes.
  do {
    if (g.queuePosition < 0 || g.queuePosition >= SHAPE_QUEUE_LENGTH) FillShapeQueue();
    shape = g.shapeQueue[g.queuePosition];
    // Refills as soon as the last slot is taken, so the position stays a valid index between
    // calls, as the save image demands.
    if (++g.queuePosition >= SHAPE_QUEUE_LENGTH) FillShapeQueue();
    f.shape = int8_t(shape);
  } while (ShapeRepeats(g, shape, n));

  const LevelRow& row = LevelTable(level);
  for (int v = 0; v < FRAME_SIZE; ++v) {
    for (int u = 0; u < FRAME_SIZE; ++u) {
      const int k = FrameIndex(u, v);
      // Positions without an egg cost no draws; each egg costs four, in the order below.
      if (!ShapeTable[shape][k]) continue;
      f.colour[k] = uint8_t(SupplyRandomRange(1, row.colours));
      f.pattern[k] = uint8_t(SupplyRandomRange(0, row.highestPattern));
      f.patternOpacity[k] = uint8_t(SupplyRandomRange(50, row.highestPatternOpacity));
      f.patternTint[k] = uint8_t(SupplyRandomRange(0, row.tints - 1));
    }
  }
  // Stops at 65535, the most its two bytes in the save image hold.
  if (g.formationsMade < UINT16_MAX) ++g.formationsMade;
  g.madeShapes[1] = g.madeShapes[0];
  g.madeShapes[0] = int8_t(shape);
  f.present = 1;
  ChooseAnchor(f);
  LayoutFormation(f, false);
  CountPlacements(f);
  RecountAll();
  g.refillTimer = 0;
  g.timerDivider = 0;
}

// Keeps a nest chosen earlier if it can still be filled; otherwise the highest number wins, nest 2
// before 1 before 0.
int16_t ChooseNextNest() {
  const GameState& g = Game();
  if (g.nextNest >= 0 && g.nextNest < NEST_COUNT && NestMayBeFilled(g, g.nextNest)) return g.nextNest;
  for (int n = NEST_COUNT - 1; n >= 0; --n)
    if (NestMayBeFilled(g, n)) return int16_t(n);
  return NEXT_NEST_NONE_FREE;
}

void TickRefillTimer() {
  GameState& g = Game();
  if (g.gameKind == GAME_RELAXED) return;
  ++g.timerDivider;
  // Below three formations the timer advances on each call. With three, a lineCredit of 0 advances
  // it every sixth call (6 > 5), 20 every second (2 > 1), and 21 or more every call.
  if (g.presentCount < 3 || g.timerDivider > (25 - g.lineCredit) / 5) {
    ++g.refillTimer;
    g.timerDivider = 0;
    if (g.level >= 15) ++g.refillTimer;
  }
}

void RefillStep(uint32_t nowMs) {
  GameState& g = Game();
  const bool relaxed = g.gameKind == GAME_RELAXED;
  // The formation in the hand counts, so picking one up does not open room for a refill.
  int present = g.hand.present + g.nest[2].present + g.nest[1].present + g.nest[0].present;
  g.presentCount = uint8_t(present);

  if (g.refillTimer < REFILL_TIMER_FULL && present >= 1 && !relaxed) {
    // waiting
  } else if (present < 3) {
    // A full timer overrides the wait between refills.
    if (nowMs - g.lastRefillTime <= REFILL_WAIT_MS && g.refillTimer < REFILL_TIMER_FULL) return;
    const int16_t n = ChooseNextNest();
    g.nextNest = n;
    if (n >= 0 && n < NEST_COUNT) {
      NewFormation(g.nest[n], n);
      // The draw comes from the supply generator, so it shifts the formations that follow. Shape 7
      // gives 3 or 4; shape 15 gives 7 either way because of the cap.
      const int s = (SupplyRandomRange(0, 1) + g.nest[n].shape) / 2;
      AddPlayEvent(PLAY_EVENT_NEST_FILLED, int8_t(n), -1, g.nest[n].shape, uint8_t(s < 7 ? s : 7));
      g.refillsSincePlacement = CountUp(g.refillsSincePlacement);
      g.nextNest = NEXT_NEST_UNCHOSEN;
      g.presentCount = uint8_t(present + 1);
      g.lastRefillTime = nowMs;
    }
  } else if (!relaxed) {
    // Reached with three formations and a full timer. Finding no cell still restarts the timer
    // below.
    const int i = ChooseCrackCell();
    if (i >= 0) {
      PlayCell& cell = g.cells[i];
      const bool intact = cell.state >= CELL_EGG && cell.crack == 0 && cell.removal == 0;
      if (!intact) ResetCell(cell, CELL_EGG);  // a plain egg of colour 1, to be cracked
      CrackEgg(i / BOARD_SIZE, i % BOARD_SIZE);
      AgeEggs();
      RecountAll();
    }
    g.refillsSincePlacement = CountUp(g.refillsSincePlacement);
    g.refillTimer = 0;
    return;
  }
  // Reached in a Relaxed game, or when no nest was filled; a timer left full would act again at
  // the next step.
  if (g.refillTimer >= REFILL_TIMER_FULL) g.refillTimer = 0;
}
