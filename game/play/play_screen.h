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
// the frame's time so that play resumes 64 ms later.
//
// Every game is recorded as a replay (replay_record.h): each frame of the
// play screen and its two overlays, and every action of the player, which
// all go through PlayAct whatever made them. Screen 0 also plays replays
// back for watching (replay_watch.h).
//
// Keys and pads play as the mouse does, through the same actions: the arrows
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
#include "game/rules/play_actions.h"
#include "game/rules/play_rules.h"

// PlayScreenOpen's argument.
constexpr uint8_t PLAY_OPEN_NEW = 0;
constexpr uint8_t PLAY_OPEN_CONTINUE = 1;
constexpr uint8_t PLAY_OPEN_WATCH = 2;   // the replay handed to WatchReplay

// Screen 0's enter function: a new game of the chosen kind (0), the saved
// game (1; a new game when it cannot be loaded) or watching a replay (2).
// True, but for a replay that cannot be watched.
bool PlayScreenOpen(uint8_t argument);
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
// screen is current with a game of the player's, not over).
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
// The box of an ended game with the game-over text.
void DrawGameOverBox();

// --- the frame's time and the player's actions -------------------------------------
// The play frame and the two overlays read the clock once, as they begin:
// every rule step of the frame and every action taken in it happen at that
// time, which the game's replay records with the frame. A frame lasts as
// long as its PlayFrame record, declared first in the frame function.
struct PlayFrame {
  PlayFrame();
  ~PlayFrame();
  PlayFrame(const PlayFrame&) = delete;
  PlayFrame& operator=(const PlayFrame&) = delete;
};
// The time of the frame being run; ElapsedMs() outside frames.
uint32_t PlayFrameTime();
// The frame's rules have run: actions from here on come after them (the
// mouse's), those before (the keys') come before them.
void PlayFrameRulesDone();

// Every action the player takes in a game goes through here, whatever input
// made it (the mouse, keys, a pad): a press on a nest, on the board at a
// point, a turn, the undo and the dismissal of the instruction panel. It is
// applied by the rules (ApplyInputAction), shown (cursor, sound,
// cross-fade) and, when it did something, recorded. True then.
bool PlayAct(const PlayAction& action);
// Records an action that happened otherwise: the screens over the game
// opening and closing (PAUSE, MENU, RESUME), and the game menu's and the
// exit's save and quit, once they acted.
void PlayRecordAction(const PlayAction& action);

// Back to the state of program load: instructions showing, the cursor on the
// centre cell (tests only).
void PlayScreenResetForTest();
