// The rule steps of a play frame and of the player's actions, as plain
// functions. A frame runs its steps through RunPlayFrame (play_frame.h), in
// their one order, wherever it runs (the play screen, a replay, the
// simulator); the player's actions (play_actions.h) come through the
// functions at the end. Times are milliseconds of the game clock, passed in.
//
// The rule files call downward only: these steps use supply.h (levels and
// the supply of formations), which uses moves.h (the board's rules), which
// uses the game state; none of them calls back up.
#pragma once

#include <cstdint>

#include "game/rules/game_state.h"

constexpr int32_t NEST_REACH = 75;   // a nest is under a point closer than this (board_geometry.h: NestPoint)

// --- the frame -----------------------------------------------------------------
// The clock-driven step of a play frame. Runs only once more than
// CLOCK_SETTLE_MS have passed since the clock start time. Then, when the play
// screen is current, the game is not over and the instructions are not
// showing: ticks + 1, TickRefillTimer, RefillStep. In any case the pending
// score flows into the score (a tenth of it, at least all of a remainder
// below 10; the score never drops below 0).
void PlayClockStep(uint32_t nowMs, bool playScreenCurrent, bool instructionsShowing);
// The out-of-space test of a frame: when it holds, the game ends with
// "Game Over|(Out of Space)", reported with the game-over sound. True when
// it ended the game.
bool CheckOutOfSpace(uint32_t nowMs);
// Ends the game: text (cut to 31 bytes), the pending score added to the
// score, game over set, mode (0 lost or quit, 1 saved), time; reported as
// PLAY_EVENT_GAME_OVER without a sound.
void EndGame(const char* text, uint8_t mode, uint32_t nowMs);
// True once the game-over box has shown for GAME_OVER_SHOW_MS.
bool GameOverShown(uint32_t nowMs);

// --- the nests' rules of a frame ----------------------------------------------
// NestChoiceStep chooses the next nest when none is chosen; it runs before
// the frame's picture is drawn. PressureStep runs once the picture is: it
// counts the free nests (stored) and the movable formations (present, with
// placements above 0), then applies the pressure rule: when the instructions
// are not showing and no formation can move or at least two nests are free,
// the refill timer gains 2 (play screen current and game not over) and
// RefillStep runs.
void NestChoiceStep();
void PressureStep(uint32_t nowMs, bool playScreenCurrent, bool instructionsShowing);

// --- the player's actions ------------------------------------------------------
// The nest whose point is nearest (ties to the lower index) when closer than
// NEST_REACH; else -1.
int NestUnderPoint(int32_t x, int32_t y);

enum NestAction {
  NEST_NOTHING = 0,
  NEST_PUT_BACK,     // the hand went into the empty nest
  NEST_SWAPPED,      // hand back to its source, the nest's formation in hand
  NEST_PICKED_UP,    // the nest's formation in hand
  NEST_HURRIED,      // the empty next nest: the refill timer runs out now
};
// A left press on nest n (0 to 2). The caller shows the holding cursor when
// a formation ends up in hand, the pointer otherwise.
NestAction PressNest(int n);
// Turns the formation in hand: times sixths of a turn clockwise (wheel
// forward is 5), lays it out gliding and reports it (PLAY_EVENT_TURNED, the
// turning sound). False without a formation in hand.
bool TurnHand(int times);
// The whole step of dropping the formation in hand on (U, V): undo image
// (PLAY_EVENT_UNDO_POINT when the hook took one), placement, counters, level
// up, lines, ageing, recount, refill bookkeeping. The placement's event also
// stands for the pointer cursor (the hand is empty).
// nowMs: the game clock. False when the formation does not fit there.
bool PlacementStep(int u, int v, uint32_t nowMs);
// A left press on the play area at (x, y): the placement step on the target
// cell of the formation in hand. False when nothing was placed.
bool PressBoard(int32_t x, int32_t y, uint32_t nowMs);
