/*
 * Dispatches a player's action by its kind: nest, board and turn presses go to the functions of
 * play_rules.h, while undo is done here through the saved game's hooks. The result says whether
 * the action did something, and a kind that is not an input action is refused. Describing an
 * action writes text and leaves the game alone.
 */
#include "game/rules/play_actions.h"

#include <cstddef>

#include "engine/core/text.h"
#include "game/rules/game_state.h"
#include "game/rules/play_rules.h"

namespace {

bool Undo() {
  GameState& g = Game();
  if (g.gameOver || g.refillsSincePlacement >= 2) return false;
  const PlayHooks& hooks = GamePlayHooks();
  if (!hooks.restoreUndoImage || !hooks.restoreUndoImage()) return false;
  if (hooks.dropUndoImage) hooks.dropUndoImage();
  // Puts back the generator state PlacementStep stored from before its undo image was built, so
  // repeating the placement draws the same numbers.
  if (g.chainKept) RandomRulesRestore(g.undoRandom);
  AddPlayEvent(PLAY_EVENT_UNDONE, -1, -1, 0, 0);
  return true;
}

}  // namespace

bool ApplyInputAction(const PlayAction& action, uint32_t nowMs) {
  switch (action.kind) {
    case PLAY_ACTION_NEST:
      return PressNest(action.value) != NEST_NOTHING;
    case PLAY_ACTION_BOARD:
      return PressBoard(action.x, action.y, nowMs);
    case PLAY_ACTION_TURN:
      return action.value >= 1 && action.value <= 5 && TurnHand(action.value);
    case PLAY_ACTION_UNDO:
      return Undo();
    default:
      return false;
  }
}

void ResumePlay(uint32_t nowMs) { Game().clockStartTime = nowMs; }

void DescribePlayAction(const PlayAction& action, char* text, size_t capacity) {
  switch (action.kind) {
    case PLAY_ACTION_NEST:
      TextFormat(text, capacity, "press on nest %d", int(action.value));
      break;
    case PLAY_ACTION_BOARD:
      TextFormat(text, capacity, "press on the board at (%d, %d)", int(action.x), int(action.y));
      break;
    case PLAY_ACTION_TURN:
      TextFormat(text, capacity, "turn by %d", int(action.value));
      break;
    default: {
      static const char* const names[] = {"dismiss", "undo", "pause", "game menu", "resume", "save", "failed save",
                                          "quit"};
      // The names follow the enum from PLAY_ACTION_DISMISS (4) on: kind 5 gives index 1, "undo",
      // and kind 0 gives -4, an unknown action.
      const int i = action.kind - PLAY_ACTION_DISMISS;
      TextCopy(text, capacity, i >= 0 && i < int(sizeof names / sizeof names[0]) ? names[i] : "unknown action");
      break;
    }
  }
}
