// One frame of play: the rules of a frame in their one order, and the
// points in it where the caller's actions and its drawing come in. The play
// screen and the screens over it, the replay player, the simulator, the
// driver and the tests all run frames through RunPlayFrame, so a change to
// the order is one change.
//
// A frame of the play screen (PLAY_FRAME_PLAY):
//   1. the actions that come before the rules (the keys', which act at once)
//   2. the removal animation                           PLAY_STEP_REMOVALS
//   3. the next nest is chosen                         PLAY_STEP_NESTS
//      (the frame's picture is drawn here, before the pressure rule)
//   4. the pressure rule: free nests, refills          PLAY_STEP_PRESSURE
//   5. the out-of-space test                           PLAY_STEP_OUT_OF_SPACE
//   6. the clock: ticks, refill timer, score flowing   PLAY_STEP_CLOCK
//   7. the actions that come after the rules (the mouse's and the controls
//      of the keys and pads), only while the game is not over
// A frame of a screen over the game (PLAY_FRAME_OVERLAY: pause, game menu)
// runs 1, 3, 4 and 7, the clock standing still; its actions after the rules
// run whether or not the game is over.
//
// After each step the caller gets its turn with what the step reported in
// the game state's event list; it shows the events and empties the list (a
// caller that shows nothing may leave them to the end of the frame).
#pragma once

#include <cstdint>

enum PlayFrameKind : uint8_t {
  PLAY_FRAME_PLAY = 0,
  PLAY_FRAME_OVERLAY,
};

enum PlayFrameStep : uint8_t {
  PLAY_STEP_REMOVALS = 0,
  PLAY_STEP_NESTS,
  PLAY_STEP_PRESSURE,
  PLAY_STEP_OUT_OF_SPACE,
  PLAY_STEP_CLOCK,
};

// What the caller adds to a frame. Every entry may be null: no actions, the
// play screen shown, no instructions, nothing shown.
struct PlayFrameCalls {
  void* context = nullptr;
  // The actions before and after the rules; false stops the frame there (a
  // replay refused an action).
  bool (*actionsBeforeRules)(void* context) = nullptr;
  bool (*actionsAfterRules)(void* context) = nullptr;
  // Read after the actions before the rules, which may open the pause
  // screen or take the instructions away: whether the play screen is
  // current, and whether its instruction panel shows (the clock and the
  // pressure rule stand still while it does).
  bool (*playShown)(void* context) = nullptr;
  bool (*instructionsShowing)(void* context) = nullptr;
  void (*afterStep)(void* context, PlayFrameStep step) = nullptr;
};

// Runs one frame on the calling thread's game at nowMs (the game clock).
// False when an action callback stopped it.
bool RunPlayFrame(PlayFrameKind kind, uint32_t nowMs, const PlayFrameCalls& calls);
