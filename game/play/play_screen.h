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
//
// Keys and pads play as the mouse does, through the same calls: the arrows
// (the D-pad, the left stick) move the board cursor (board_cursor.h), and
// while they moved last the formation in hand follows the cursor as it
// follows the mouse; Return, Space or A press where it points, as a left
// press there would; 1, 2 and 3 press the top, middle and bottom nest; Q and
// E (X and Y, the shoulder buttons) turn the formation as the wheel forward
// and the right button do; the pad's B puts it back into its nest, Back
// undoes like Backspace, Start opens the game menu like Escape; a pad that
// goes away during play pauses the game. Presses act; the game keys, as
// ever, act on their release.
#pragma once

#include <cstdint>

#include "game/play/board_cursor.h"
#include "game/play/play_rules.h"

// Screen 0's enter function: a new game of the chosen kind (0) or the saved
// game (1; a new game when it cannot be loaded). Always true.
bool PlayScreenOpen(uint8_t continueSaved);
// Screen 0's frame function: one frame of the game, drawn into sprite 0.
void PlayScreenFrame();
// Reads every queued key and pad event; releases act: Backspace or U (the
// pad's Back) undoes the last placement, Pause or P opens the pause screen,
// Escape, Help or F1 (Start) the game menu. Also called by the pause and
// game menu screens, where the other keys and buttons move the menu's focus
// (game menu) or resume the game (pause: Return, Space, A, B). On the play
// screen the arrows move the board cursor at once; the other controls wait
// for the frame's input step, after the mouse event.
void HandleGameKeys();

// The point the formation in hand follows and that Return drops it on: the
// board cursor's while the keys moved last, else the mouse's.
void PlayPointer(int16_t* x, int16_t* y);
// The board cursor, and whether it shows (the keys moved last, the play
// screen is current and the game is not over).
const BoardCursor& PlayCursor();
bool PlayCursorShown();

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

// Back to the state of program load: instructions showing, the cursor on the
// centre cell (tests only).
void PlayScreenResetForTest();
