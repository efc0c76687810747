// The play screen, screen 0 of the screen manager: opening a game, the work
// of one play frame in its fixed order, and the player's mouse and keys.
//
// A play frame: game keys, removal animation, the play area (play_draw.h,
// which also applies the pressure rule), the instruction panel while it
// shows, the out-of-space test, the game-over box and the hand-over to the
// name entry screen 5000 ms after the end, the play clock (ticks, refill
// timer, pending score flowing into the score), and finally one mouse event
// unless the game is over. Rules are the plain functions of play_rules.h,
// moves.h and supply.h; the game menu ends games with EndGame (play_rules.h)
// at ElapsedMs().
//
// The pause and game menu screens draw the board with DrawPlayArea, read the
// keys with HandleGameKeys, and on return set the game's clock start time to
// ElapsedMs() so that play resumes 64 ms later.
#pragma once

#include <cstdint>

#include "game/play/play_rules.h"

// Screen 0's enter function: a new game of the chosen kind (0) or the saved
// game (1; a new game when it cannot be loaded). Always true.
bool PlayScreenOpen(uint8_t continueSaved);
// Screen 0's frame function: one frame of the game, drawn into sprite 0.
void PlayScreenFrame();
// Reads every queued key event; releases act: Backspace or U undoes the last
// placement, Pause or P opens the pause screen, Escape, Help or F1 the game
// menu. Also called by the pause and game menu screens.
void HandleGameKeys();

// The instruction panel shows from program start until the first left
// release on the play screen; it never shows again in the run. While it
// shows the play clock stands still.
bool InstructionsShowing();

// Shows what the rules reported since the last call (the game state's event
// list): their sounds, the pointer cursor after a placement, the cross-fade
// of a level-up, the emptied mouse queue of a game start; then empties the
// list. The play frame calls it after each rule step; the pause and game
// menu screens after drawing the board (whose pressure rule may refill a
// nest).
void DrainPlayEvents();

// Back to the state of program load: instructions showing (tests only).
void PlayScreenResetForTest();
