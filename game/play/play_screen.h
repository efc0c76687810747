// The play screen, screen 0 of the screen manager: opening a game, one
// play frame (RunPlayFrame, game/rules/play_frame.h, with the screen's keys
// before the rules, its picture drawn between them and its mouse after
// them), and the player's mouse, keys and pads.
//
// A play frame: game keys; removal animation; the next nest chosen and the
// picture drawn (the nests' drops advanced); the pressure rule, the events
// shown, sparkles and popups, the instruction panel while it shows; the
// out-of-space test, the game-over box and the hand-over to the name entry
// screen 5000 ms after the end; the play clock (ticks, refill timer, pending
// score flowing into the score); and finally one mouse event and the keys'
// controls unless the game is over. The game menu ends games with EndGame
// (play_rules.h) at the frame's time.
//
// The pause and game menu screens run their frames through PlayOverlayFrame
// (the board drawn with the nests' rules, the clock standing still) and on
// return set the game's clock start time to the frame's time so that play
// resumes 64 ms later.
//
// Every game is recorded as a replay (replay_record.h): each frame of the
// play screen and its two overlays (frame_clock.h), and every action of the
// player, which all go through PlayAct whatever made them. Screen 0 also
// plays replays back for watching (replay_watch.h).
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

#include <cstddef>
#include <cstdint>

#include "game/play/board_cursor.h"
#include "game/rules/game_state.h"
#include "game/rules/random.h"
#include "game/rules/play_actions.h"

// PlayScreenOpen's argument.
constexpr uint8_t PLAY_OPEN_NEW = 0;
constexpr uint8_t PLAY_OPEN_CONTINUE = 1;
constexpr uint8_t PLAY_OPEN_WATCH = 2;   // the replay handed to PlayScreenWatch

// Screen 0's enter function: a new game of the chosen kind (0), the saved
// game (1; a new game when it cannot be loaded) or watching a replay (2).
// True, but for a replay that cannot be watched.
bool PlayScreenOpen(uint8_t argument);
// Screen 0's frame function: one frame of the game, drawn into sprite 0.
// 5000 ms after a game ends it hands over to name entry, or, for a day's
// game (supply.h, ChooseDailyGame), to the daily screen.
void PlayScreenFrame();
// Hears of each game of the player's as it ends (out of space, quit,
// saved), once, on the frame its game-over box first shows, before the
// hand-over; null: nobody. The game connects the daily record here.
void SetGameOverListener(void (*listener)(const GameState& game));
// Where a new game (not a day's, not continued) gets the score server's
// seed from: take fills token and is true when one is held, which that game
// then starts from (ChooseGameSeed); null, or false: the game's clock seeds
// it as ever. The game connects its online side here.
void SetNewGameSeedSource(bool (*take)(uint8_t token[RANDOM_TOKEN_BYTES]));
// One frame of a screen over the game (pause, game menu): its game keys and
// the pointer cursor, the board drawn between the nests' rules, the events
// shown, sparkles and popups; then afterRules (the screen's own mouse and
// panel; may be null).
void PlayOverlayFrame(void (*afterRules)());
// Checks the replay by playing it again and, when it plays, opens the play
// screen to watch it (replay_watch.h; a cross-fade is the caller's). False,
// with the reason (one line) in reason, when it cannot be watched; nothing
// changes then. leaveTo: the screen leaving goes to, or WATCH_LEAVE_CLOSES.
bool PlayScreenWatch(const uint8_t* bytes, size_t size, int leaveTo, char* reason, size_t capacity);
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

// Every action the player takes in a game goes through here, whatever input
// made it (the mouse, keys, a pad): a press on a nest, on the board at a
// point, a turn, the undo and the dismissal of the instruction panel. It is
// applied by the rules (ApplyInputAction), shown (cursor, sound,
// cross-fade) and, when it did something, recorded. True then.
bool PlayAct(const PlayAction& action);

// 1 while the play screen shows a game of the player's (no replay) with a
// formation in hand, else 0. The browser page's touch layer asks it, so a
// tap on the formation in hand turns it rather than pressing there; the
// browser build exports it under this name.
extern "C" int PlayHandHeld();

// Back to the state of program load: instructions showing, the cursor on the
// centre cell (tests only).
void PlayScreenResetForTest();
