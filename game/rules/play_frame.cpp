/*
 * Runs one frame's rule steps in a fixed order and gives the caller a turn after each; an overlay
 * frame leaves out the removals, the out-of-space test and the clock.
 */
#include "game/rules/play_frame.h"

#include "game/rules/game_state.h"
#include "game/rules/moves.h"
#include "game/rules/play_rules.h"

namespace {

void After(const PlayFrameCalls& calls, PlayFrameStep step) {
  if (calls.afterStep) calls.afterStep(calls.context, step);
}

}  // namespace

bool RunPlayFrame(PlayFrameKind kind, uint32_t nowMs, const PlayFrameCalls& calls) {
  const bool play = kind == PLAY_FRAME_PLAY;
  if (calls.actionsBeforeRules && !calls.actionsBeforeRules(calls.context)) return false;
  const bool shown = !calls.playShown || calls.playShown(calls.context);
  const bool instructions = calls.instructionsShowing && calls.instructionsShowing(calls.context);
  if (play) {
    // Comes first because it refreshes g.removing and, when cells have emptied, the placement
    // counts; CheckOutOfSpace depends on both later in the frame.
    AdvanceRemovals();
    After(calls, PLAY_STEP_REMOVALS);
  }
  NestChoiceStep();
  After(calls, PLAY_STEP_NESTS);
  PressureStep(nowMs, shown, instructions);
  After(calls, PLAY_STEP_PRESSURE);
  if (play) {
    CheckOutOfSpace(nowMs);
    After(calls, PLAY_STEP_OUT_OF_SPACE);
    PlayClockStep(nowMs, shown, instructions);
    After(calls, PLAY_STEP_CLOCK);
    // True, since no callback refused; the later actions are skipped.
    if (Game().gameOver) return true;
  }
  return !calls.actionsAfterRules || calls.actionsAfterRules(calls.context);
}
