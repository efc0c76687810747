/*
 * Moves formations between nests, hand and board, lets pending points flow into the score and ends
 * the game. Player actions and frame steps meet in the shared game state: an action changes the
 * refill timer, the next nest or the pending score, and a later frame step acts on it.
 * PressureStep and PressNest read the placement counts stored in the formations, so these must be
 * recounted whenever cells fill or empty.
 */
#include "game/rules/play_rules.h"

#include "engine/core/text.h"
#include "game/rules/board_geometry.h"
#include "game/rules/moves.h"
#include "game/rules/supply.h"
#include "game/rules/text_mark.h"

namespace {

// Scores saturate rather than wrap.
int32_t AddScores(int32_t a, int32_t b) {
  const int64_t sum = int64_t(a) + b;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}

// Chooses the next nest when none is chosen.
void PrepareNextNest() {
  GameState& g = Game();
  // Any other value stands, NEXT_NEST_NONE_FREE included, until PressNest or PlacementStep sets it
  // back to unchosen.
  if (g.nextNest == NEXT_NEST_UNCHOSEN) g.nextNest = ChooseNextNest();
}

// Counts free nests (stored) and returns the movable formations.
int CountFreeNests() {
  GameState& g = Game();
  int free = NEST_COUNT, movable = 0;
  for (const Formation& f : g.nest) {
    if (!f.present) continue;
    --free;
    if (f.placements > 0) ++movable;
  }
  // A formation in hand still counts as taking up a nest: two full nests and a full hand leave 0
  // free, not 1.
  if (g.hand.present) {
    --free;
    if (g.hand.placements > 0) ++movable;
  }
  g.freeNests = uint8_t(free > 0 ? free : 0);
  return movable;
}

// The pressure rule (see PressureStep).
void ApplyPressure(int movable, uint32_t nowMs, bool playScreenCurrent, bool instructionsShowing) {
  GameState& g = Game();
  if (instructionsShowing || (movable != 0 && g.freeNests <= 1)) return;
  // With another screen current or the game over the timer gains nothing, but RefillStep still
  // runs.
  if (playScreenCurrent && !g.gameOver) g.refillTimer = int16_t(g.refillTimer + 2);
  RefillStep(nowMs);
}

// outOfSpace: the rules ended the game (the game-over sound plays).
void FinishGame(const char* text, uint8_t mode, uint32_t nowMs, bool outOfSpace) {
  GameState& g = Game();
  TextCopy(g.gameOverText, sizeof g.gameOverText, text);
  // Pays out all pending points at once, so the final score does not wait for PlayClockStep.
  g.score = AddScores(g.score, g.pendingScore);
  g.pendingScore = 0;
  g.gameOver = 1;
  g.gameOverMode = mode;
  g.gameOverTime = nowMs;
  AddPlayEvent(PLAY_EVENT_GAME_OVER, -1, -1, mode, outOfSpace ? 1 : 0);
}

}  // namespace

void PlayClockStep(uint32_t nowMs, bool playScreenCurrent, bool instructionsShowing) {
  GameState& g = Game();
  // Signed difference: a clock start a little in the future means "not yet".
  if (int32_t(nowMs - g.clockStartTime) <= int32_t(CLOCK_SETTLE_MS)) return;
  if (playScreenCurrent && !g.gameOver && !instructionsShowing) {
    ++g.ticks;
    TickRefillTimer();
    RefillStep(nowMs);
  }
  if (g.pendingScore != 0) {
    // Division truncates: 57 gives up 5 and leaves 52, while 9 would give 0 and never drain, so
    // the next line moves all 9.
    int32_t d = g.pendingScore / 10;
    if (d == 0) d = g.pendingScore;
    g.pendingScore -= d;
    const int32_t score = AddScores(g.score, d);
    g.score = score > 0 ? score : 0;
  }
}

bool CheckOutOfSpace(uint32_t nowMs) {
  if (!IsOutOfSpace()) return false;
  // TRANSLATORS: the game-over box's text; "|" breaks the line.
  FinishGame(TrMark("Game Over|(Out of Space)"), 0, nowMs, true);
  return true;
}

void EndGame(const char* text, uint8_t mode, uint32_t nowMs) { FinishGame(text, mode, nowMs, false); }

bool GameOverShown(uint32_t nowMs) {
  const GameState& g = Game();
  // The unsigned difference stays right when the millisecond clock wraps past zero.
  return g.gameOver && nowMs - g.gameOverTime > GAME_OVER_SHOW_MS;
}

void NestChoiceStep() { PrepareNextNest(); }

void PressureStep(uint32_t nowMs, bool playScreenCurrent, bool instructionsShowing) {
  // Must come first: it stores g.freeNests, which ApplyPressure tests.
  const int movable = CountFreeNests();
  ApplyPressure(movable, nowMs, playScreenCurrent, instructionsShowing);
}

int NestUnderPoint(int32_t x, int32_t y) {
  uint32_t best = NEST_REACH;
  int nest = -1;
  for (int i = 0; i < NEST_COUNT; ++i) {
    const uint32_t d = ApproxDistance(x, y, NestPoint[i].x, NestPoint[i].y);
    if (d < best) {
      best = d;
      nest = i;
    }
  }
  return nest;
}

NestAction PressNest(int n) {
  GameState& g = Game();
  if (n < 0 || n >= NEST_COUNT) return NEST_NOTHING;
  Formation& nest = g.nest[n];
  if (g.hand.present) {
    if (!nest.present) {
      nest = g.hand;
      ClearFormation(g.hand);
      LayoutFormation(nest, false);
      if (g.nextNest == n) g.nextNest = NEXT_NEST_UNCHOSEN;
      return NEST_PUT_BACK;
    }
    const int source = g.hand.sourceNest;
    // If the source were this same nest, the hand would be written into it and then wiped by the
    // ClearFormation below, losing a formation.
    if (nest.placements <= 0 || source >= NEST_COUNT || source == n) return NEST_NOTHING;
    const Formation taken = nest;
    g.nest[source] = g.hand;
    g.hand = taken;
    g.hand.sourceNest = uint8_t(n);
    ClearFormation(nest);
    LayoutFormation(g.hand, false);
    return NEST_SWAPPED;
  }
  if (nest.present) {
    if (nest.placements <= 0) return NEST_NOTHING;
    g.hand = nest;
    g.hand.sourceNest = uint8_t(n);
    ClearFormation(nest);
    LayoutFormation(g.hand, false);
    return NEST_PICKED_UP;
  }
  if (g.nextNest == n) {
    // Only the timer changes here; the frame steps that call RefillStep act on it.
    g.refillTimer = REFILL_TIMER_FULL;
    return NEST_HURRIED;
  }
  return NEST_NOTHING;
}

bool TurnHand(int times) {
  GameState& g = Game();
  if (!g.hand.present) return false;
  // No recount is needed after turning, because placements are summed over all six orientations.
  for (int i = 0; i < times; ++i) RotateFormation(g.hand);
  LayoutFormation(g.hand, true);
  AddPlayEvent(PLAY_EVENT_TURNED, -1, -1, int16_t(times), 0);
  return true;
}

bool PlacementStep(int u, int v, uint32_t nowMs) {
  GameState& g = Game();
  PlayHooks& hooks = GamePlayHooks();
  // The undo point holds the generator too, as it was before the step
  // (before the image's own draw), so that undoing and placing again draws
  // the very same numbers: an undo cannot draw the next formations anew.
  const RulesRandom before = RandomRulesSave();
  if (hooks.buildSaveImage && hooks.buildSaveImage()) {
    if (g.chainKept) g.undoRandom = before;
    AddPlayEvent(PLAY_EVENT_UNDO_POINT, -1, -1, 0, 0);
  }
  if (!PlaceFormation(u, v, g.hand)) return false;
  g.placedInGame = CountOn(g.placedInGame, 1);
  ++g.placedInLevel;
  g.refillsSincePlacement = 0;
  if (g.placedInLevel >= g.level + LEVEL_EXTRA_PLACEMENTS) LevelUp(nowMs);
  // Lines come before ageing: a cracked egg does not fill a row, so ageing first could break a
  // line this placement completed. Eggs scored here have removal set, and AgeEggs skips them.
  FindAndScoreLines();
  AgeEggs();
  ClearFormation(g.hand);
  RecountAll();
  // The placement emptied the hand, which counted as a taken nest, so NestChoiceStep has to choose
  // again.
  if (g.nextNest == NEXT_NEST_NONE_FREE) g.nextNest = NEXT_NEST_UNCHOSEN;
  g.lastRefillTime = nowMs;
  return true;
}

bool PressBoard(int32_t x, int32_t y, uint32_t nowMs) {
  GameState& g = Game();
  if (!g.hand.present) return false;
  const GridPos target = FindTargetCell(x, y, g.hand);
  // A target found here already fits, so PlacementStep does not build an undo image for a
  // placement that is then refused.
  if (target.u < 0) return false;
  return PlacementStep(target.u, target.v, nowMs);
}
