// Watching a replay on the play screen: the recorded game played again
// frame by frame through the rules (replay_player.h) and drawn as the game
// drew it, the pointer moving to each press as it comes, the pause screen
// and the game menu shown as panels when the player had them open.
//
// Keys while watching: Space pauses and goes on, + and - (or Right and
// Left) change the speed (x1, x2, x4, x8), Escape leaves; on a pad A
// pauses, right and left (or the shoulders) change the speed, B leaves.
// Leaving acts on the release of Escape or B, so no half of that key press
// reaches the screen the watch returns to. Watching changes
// no file and enters no score: the game, its random numbers and its saved
// game are put back as they were when it ends.
#pragma once

#include <cstddef>
#include <cstdint>

// Where leaving a replay goes: a screen id, or WATCH_LEAVE_CLOSES to close
// the program (a replay watched from the command line).
constexpr int WATCH_LEAVE_CLOSES = -1;
constexpr int WATCH_SPEED_MAX = 8;

// Checks the replay by playing it again and, when it plays, keeps a copy to
// watch (PlayScreenWatch, play_screen.h, then opens the play screen). False,
// with the reason (one line) in reason, when it cannot be watched; nothing
// changes then.
bool WatchPrepare(const uint8_t* bytes, size_t size, int leaveTo, char* reason, size_t capacity);
// Drops the copy WatchPrepare kept (the play screen did not open).
void WatchForget();

// Screen 0 in its watching mode: PlayScreenOpen(PLAY_OPEN_WATCH) calls
// WatchOpen, and PlayScreenFrame calls WatchFrame while Watching(). The
// watch plays on the thread's own game and look, keeping the game's and
// putting them back when it is left.
bool WatchOpen();
bool Watching();
void WatchFrame();

// What the watch shows, for tests: the speed (1, 2, 4, 8), whether it is
// paused, and whether the replay has reached its end.
int WatchSpeed();
bool WatchPaused();
bool WatchEnded();
