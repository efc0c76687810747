// Watching a replay on the play screen: the recorded game played again
// frame by frame through the rules (replay_player.h) and drawn as the game
// drew it.
#pragma once

#include <cstddef>
#include <cstdint>

// Screen 0 in its watching mode: PlayScreenOpen(PLAY_OPEN_WATCH) calls
// WatchOpen, and PlayScreenFrame calls WatchFrame while Watching().
bool WatchOpen();
bool Watching();
void WatchFrame();
