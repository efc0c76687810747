// The player's actions as the rules see them: press a nest, press the board
// at a point, turn, undo, dismiss the instruction panel, the screens that
// open over a game and close again, saving and quitting.
//
// Whatever input makes an action (the mouse, keys, a game pad), it is the
// same action: the play screen applies it through ApplyInputAction and a
// replay records it as it is, so playing the replay again through the same
// functions reproduces the game. Only actions that did something are
// recorded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/rules/text_mark.h"

enum PlayActionKind : uint8_t {
  PLAY_ACTION_NEST = 1,     // a left press on nest `value` (0 to 2): pick up, put back, swap, hurry
  PLAY_ACTION_BOARD,        // a left press (or a release away from the nests) on the board at (x, y)
  PLAY_ACTION_TURN,         // the formation in hand turns `value` sixths clockwise (1; 5 = one the other way)
  PLAY_ACTION_DISMISS,      // the instruction panel goes (the play clock may run)
  PLAY_ACTION_UNDO,         // the last placement is undone
  PLAY_ACTION_PAUSE,        // the pause screen opens over the game
  PLAY_ACTION_MENU,         // the game menu opens over the game
  PLAY_ACTION_RESUME,       // back to play from either: the clock runs again after CLOCK_SETTLE_MS
  PLAY_ACTION_SAVE,         // the game is saved (a pairing value drawn) and ends "Exit Game|(Game Saved)"
  PLAY_ACTION_SAVE_FAILED,  // a save that could not be kept: pairing drawn, no undo point, play goes on
  PLAY_ACTION_QUIT,         // the game ends "Game Over|(Player Quit)"
};
constexpr uint8_t PLAY_ACTION_KIND_LAST = PLAY_ACTION_QUIT;

struct PlayAction {
  uint8_t kind;   // PlayActionKind
  uint8_t value;  // NEST: the nest, 0 to 2; TURN: sixths of a turn clockwise, 1 to 5; else 0
  int16_t x, y;   // BOARD: the point on the screen, logical pixels; else 0
};

// TRANSLATORS: the game-over box's text; "|" breaks the line.
constexpr const char* GAME_OVER_QUIT_TEXT = TrMark("Game Over|(Player Quit)");
constexpr const char* GAME_OVER_SAVED_TEXT = TrMark("Exit Game|(Game Saved)");

// The input actions (NEST, BOARD, TURN, UNDO) on the game at nowMs, the game
// clock: PressNest, PressBoard, TurnHand of play_rules.h, and the undo (not
// once the game is over or two refills came since the placement; the undo
// image through the saved game's hooks, used up once taken). False when it
// did nothing, and for every other kind.
bool ApplyInputAction(const PlayAction& action, uint32_t nowMs);
// The rule of going back to play: the clock start time becomes nowMs.
void ResumePlay(uint32_t nowMs);
// A short name of the action for messages: "press on nest 2", "press on the
// board at (420, 310)", "turn by 1", "undo", ... into text (capacity bytes).
void DescribePlayAction(const PlayAction& action, char* text, size_t capacity);
